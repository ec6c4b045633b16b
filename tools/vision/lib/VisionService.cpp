/*
 * Answers an annotate request given as plain strings, without knowing about HTTP connections.
 * Handle checks path, method, key, size and JSON in that order, and the first failure refuses the
 * whole request. After that each picture gets its own entry, so one bad picture does not spoil the
 * others. The face and text engines are shared between calls and used only under the mutex.
 */
#include "tools/vision/lib/VisionService.h"

#include "platform/net/WireText.h"

#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>

namespace ghostline::vision {

namespace {

using nlohmann::json;

// Corners run clockwise from the top left: a box at 10,20 of size 30x40 gives 10,20, 40,20, 40,60
// and 10,60.
json Poly(const cv::Rect& r) {
    json vertices = json::array();
    for (cv::Point p :
         {r.tl(), cv::Point(r.x + r.width, r.y), r.br(), cv::Point(r.x, r.y + r.height)})
        vertices.push_back({{"x", p.x}, {"y", p.y}});
    return {{"vertices", vertices}};
}

// Gives the first member with this name, or an empty string when there is none, so a missing key
// and an empty one look the same to the caller.
std::string QueryValue(const std::string& query, const std::string& name) {
    size_t start = 0;
    // The bound includes size() because a query ending in & puts start exactly there, where substr
    // still gives an empty string.
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        std::string member = query.substr(start, end - start);
        // Matching only at position 0 keeps a member such as "monkey=" from passing for "key=".
        if (member.rfind(name + "=", 0) == 0) {
            std::string v = member.substr(name.size() + 1), out;
            for (size_t i = 0; i < v.size(); ++i) {
                if (v[i] == '%' && i + 2 < v.size()) {
                    out += char(std::stoi(v.substr(i + 1, 2), nullptr, 16));
                    i += 2;
                } else {
                    out += v[i] == '+' ? ' ' : v[i];
                }
            }
            return out;
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return "";
}

} // namespace

VisionService::VisionService(FaceDetector faces, TextReader texts, VisionOptions options)
    : faces(std::move(faces)), texts(std::move(texts)), options(std::move(options)) {}

VisionAnswer VisionService::Refusal(int code, const std::string& message, const char* status) {
    return {code,
            json{{"error", {{"code", code}, {"message", message}, {"status", status}}}}.dump()};
}

VisionAnswer VisionService::Handle(const std::string& method, const std::string& target,
                                   const std::string& body) {
    size_t q = target.find('?');
    // Without a question mark q is npos, and substr then takes the whole target.
    std::string path = target.substr(0, q);
    std::string query = q == std::string::npos ? "" : target.substr(q + 1);
    // The colon may arrive percent-encoded, and the path is compared undecoded, so both spellings
    // are listed.
    if (path != "/v1/images:annotate" && path != "/v1/images%3Aannotate")
        return Refusal(404, "Method not found.", "NOT_FOUND");
    if (method != "POST")
        return Refusal(405, "Only POST is answered here.", "INVALID_ARGUMENT");
    std::string key = QueryValue(query, "key");
    if (key.empty())
        return Refusal(403, "The request is missing a valid API key.", "PERMISSION_DENIED");
    // With no key configured, any non-empty key gets past this point.
    if (!options.key.empty() && key != options.key)
        return Refusal(400, "API key not valid. Please pass a valid API key.", "INVALID_ARGUMENT");
    // Applies the limit to callers that reach Handle without going through the HTTP server as
    // well.
    if (body.size() > options.maxBodyBytes)
        return Refusal(400,
                       "Request payload size exceeds the limit: " +
                           std::to_string(options.maxBodyBytes) + " bytes.",
                       "INVALID_ARGUMENT");
    // The false turns exceptions off: bad JSON comes back as a discarded value, tested next.
    json request = json::parse(body, nullptr, false);
    if (request.is_discarded() || !request.is_object() || !request.contains("requests") ||
        !request["requests"].is_array())
        return Refusal(400, "Invalid JSON payload received: no \"requests\" array.",
                       "INVALID_ARGUMENT");

    json responses = json::array();
    // Each request adds exactly one response, in order, since the client pairs them by position.
    for (const json& r : request["requests"]) {
        json response = json::object();
        std::string content;
        if (r.is_object() && r.contains("image") && r["image"].is_object() &&
            r["image"].contains("content") && r["image"]["content"].is_string())
            content = r["image"]["content"].get<std::string>();
        // Missing content, undecodable base64 and bytes that are no image all end as an empty
        // picture and share one answer below.
        auto bytes = plat::Base64Decode(content);
        cv::Mat picture;
        if (bytes && !bytes->empty())
            picture = cv::imdecode(*bytes, cv::IMREAD_COLOR);
        if (picture.empty()) {
            responses.push_back({{"error", {{"code", 3}, {"message", "Bad image data."}}}});
            continue;
        }
        const json features = r.is_object() && r.contains("features") && r["features"].is_array()
                                  ? r["features"]
                                  : json::array();
        // Taken per picture and released at the end of its turn, so parsing and decoding run
        // outside it and other calls can get in between pictures.
        std::lock_guard lock(busy);
        for (const json& f : features) {
            if (!f.is_object() || !f.contains("type") || !f["type"].is_string())
                continue;
            std::string type = f["type"].get<std::string>();
            // An absent or non-integer maxResults, such as 2.5, counts as 10.
            int maxResults = f.contains("maxResults") && f["maxResults"].is_number_integer()
                                 ? f["maxResults"].get<int>()
                                 : 10;
            if (type == "FACE_DETECTION") {
                json list = json::array();
                for (const Face& face : faces.Detect(picture)) {
                    // Detect sorts by confidence, so the cut drops the weakest faces. A maxResults
                    // of 0 or less still allows one.
                    if (int(list.size()) >= std::max(1, maxResults))
                        break;
                    list.push_back({{"boundingPoly", Poly(face.box)},
                                    {"fdBoundingPoly", Poly(face.box)},
                                    {"detectionConfidence", face.confidence}});
                }
                // With no faces the member is left out, not sent as an empty array.
                if (!list.empty())
                    response["faceAnnotations"] = list;
            } else if (type == "TEXT_DETECTION" || type == "DOCUMENT_TEXT_DETECTION") {
                std::vector<TextPiece> pieces = texts.Read(picture);
                // Goes on to the next feature; the picture's entry is still added after the loop.
                if (pieces.empty())
                    continue;
                json list = json::array();
                for (size_t i = 0; i < pieces.size(); ++i) {
                    json piece = {{"description", pieces[i].description},
                                  {"boundingPoly", Poly(pieces[i].box)}};
                    // Only the first piece, the whole text, carries a locale; "und" is the
                    // language tag for undetermined.
                    if (i == 0)
                        piece["locale"] = "und";
                    list.push_back(piece);
                }
                response["textAnnotations"] = list;
                response["fullTextAnnotation"] = {{"text", pieces[0].description}};
            }
        }
        responses.push_back(response);
    }
    // The status is 200 even when single pictures failed, as their errors are inside the entries.
    return {200, json{{"responses", responses}}.dump()};
}

} // namespace ghostline::vision
