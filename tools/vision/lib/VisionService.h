// The answers of ghostline-vision: Cloud Vision's v1 images:annotate request, in its shape.
//
//   POST /v1/images:annotate?key=KEY  {"requests":[{"image":{"content":BASE64},
//                                       "features":[{"type":T,"maxResults":N}]}]}
//   200 {"responses":[{"faceAnnotations":[...]} | {"textAnnotations":[...],
//        "fullTextAnnotation":{...}} | {} (nothing found) | {"error":{code,message}}]}
//
// FACE_DETECTION gives faces (boundingPoly, fdBoundingPoly, detectionConfidence), at most
// maxResults; TEXT_DETECTION and DOCUMENT_TEXT_DETECTION give the whole text and then each
// word. A picture that cannot be decoded is answered in its own entry with code 3 "Bad image
// data.", as Cloud Vision does. The request itself is refused with an error object
// {"error":{"code":..,"message":..,"status":..}}: 400 INVALID_ARGUMENT for a body over the
// limit, JSON that is no request, or a wrong key; 403 PERMISSION_DENIED without a key; 404 for
// another path.
#pragma once

#include "tools/vision/lib/FaceDetector.h"
#include "tools/vision/lib/TextReader.h"

#include <mutex>
#include <string>

namespace ghostline::vision {

struct VisionOptions {
    // Cloud Vision's limit for a JSON request.
    size_t maxBodyBytes = 10 * 1024 * 1024;
    // When set, requests must carry this key; otherwise any key is taken.
    std::string key;
};

struct VisionAnswer {
    int status = 200;
    std::string body; // JSON
};

class VisionService {
public:
    VisionService(FaceDetector faces, TextReader texts, VisionOptions options);

    // `target` is the request's path and query as sent.
    VisionAnswer Handle(const std::string& method, const std::string& target,
                        const std::string& body);

    // The error object of a refused request.
    static VisionAnswer Refusal(int code, const std::string& message, const char* status);
    const VisionOptions& Options() const { return options; }

private:
    std::mutex busy; // the cascade and Tesseract serve one picture at a time
    FaceDetector faces;
    TextReader texts;
    VisionOptions options;
};

} // namespace ghostline::vision
