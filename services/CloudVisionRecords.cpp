#include "services/CloudVisionRecords.h"

#include "platform/net/WireText.h"
#include "services/BackendRecords.h"

#include <cmath>

namespace ghostline {

std::string AnnotateImageRequest::ToJson() const {
    std::string out = "{\"requests\":[";
    for (size_t r = 0; r < requests.size(); ++r) {
        const Request& req = requests[r];
        if (r)
            out += ',';
        out += "{\"image\":{\"content\":" + plat::JsonQuote(req.image.content) + "},\"features\":[";
        for (size_t f = 0; f < req.features.size(); ++f) {
            if (f)
                out += ',';
            out += "{\"type\":" + plat::JsonQuote(req.features[f].type) +
                   ",\"maxResults\":" + std::to_string(req.features[f].maxResults) + "}";
        }
        out += "]}";
    }
    out += "]}";
    return out;
}

std::optional<AnnotateImageRequest> AnnotateImageRequest::FromJson(const plat::JsonValue& v) {
    plat::JsonValue list = v["requests"];
    if (!list.IsArray() || list.Size() == 0)
        return std::nullopt;
    AnnotateImageRequest out;
    for (size_t r = 0; r < list.Size(); ++r) {
        Request req;
        req.image.content = list[r]["image"]["content"].String().value_or("");
        plat::JsonValue features = list[r]["features"];
        for (size_t f = 0; features.IsArray() && f < features.Size(); ++f) {
            Feature feature;
            feature.type = features[f]["type"].String().value_or("");
            double n = features[f]["maxResults"].Number().value_or(0);
            if (std::isfinite(n) && n >= -2147483648.0 && n <= 2147483647.0)
                feature.maxResults = int32_t(n);
            req.features.push_back(std::move(feature));
        }
        out.requests.push_back(std::move(req));
    }
    return out;
}

std::optional<AnnotateImageResponse> AnnotateImageResponse::FromJson(std::string_view body) {
    auto v = plat::JsonValue::Parse(body);
    if (!v || !v->IsObject())
        return std::nullopt;
    AnnotateImageResponse out;
    plat::JsonValue list = (*v)["responses"];
    for (size_t i = 0; list.IsArray() && i < list.Size(); ++i) {
        Response r;
        plat::JsonValue faces = list[i]["faceAnnotations"];
        for (size_t k = 0; faces.IsArray() && k < faces.Size(); ++k)
            r.faceAnnotations.push_back(
                FaceAnnotation{JsonFloat(faces[k]["detectionConfidence"], 0)});
        plat::JsonValue texts = list[i]["textAnnotations"];
        for (size_t k = 0; texts.IsArray() && k < texts.Size(); ++k)
            r.textAnnotations.push_back(
                TextAnnotation{texts[k]["description"].String().value_or("")});
        out.responses.push_back(std::move(r));
    }
    return out;
}

} // namespace ghostline
