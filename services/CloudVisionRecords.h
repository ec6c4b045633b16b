// Requests to and answers from the Cloud Vision image-annotation endpoint.
#pragma once

#include "platform/net/JsonValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ghostline {

// Serialised with its member names as keys, in member order:
// {"requests":[{"image":{"content":"..."},"features":[{"type":"...","maxResults":1}]}]}
struct AnnotateImageRequest {
    struct Image {
        std::string content; // the photo as JPEG in Base64
    };
    struct Feature {
        std::string type; // FACE_DETECTION, TEXT_DETECTION, ...
        int32_t maxResults = 0;
    };
    struct Request {
        Image image;
        std::vector<Feature> features;
    };
    std::vector<Request> requests;

    std::string ToJson() const;
    // A template from settings; empty when it has no request.
    static std::optional<AnnotateImageRequest> FromJson(const plat::JsonValue& v);
};

// Other keys are ignored. A body that is no JSON object, or has no "responses" array, or an
// annotation without its field (a face without a detectionConfidence from 0 to 1, a text
// without a description) reads as nothing, with `error` saying what was wrong.
struct AnnotateImageResponse {
    struct FaceAnnotation {
        float detectionConfidence = 0; // 0 to 1
    };
    struct TextAnnotation {
        std::string description;
    };
    struct Response {
        std::vector<FaceAnnotation> faceAnnotations;
        std::vector<TextAnnotation> textAnnotations;
    };
    std::vector<Response> responses;

    static std::optional<AnnotateImageResponse> FromJson(std::string_view body,
                                                         std::string* error = nullptr);
};

} // namespace ghostline
