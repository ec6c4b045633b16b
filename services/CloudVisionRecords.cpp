/*
 * Writes image-annotation requests as JSON text and reads requests and answers back into typed
 * records. A request is read leniently: a field that is absent or of another type falls back to an
 * empty or zero value. An answer is read strictly through one RecordFields object that holds the
 * caller's error pointer, and the first bad annotation discards the whole answer. Both readers
 * fill a local record and return it only at the end, so the caller gets a complete record or
 * nothing.
 */
#include "services/CloudVisionRecords.h"

#include "platform/core/JsonText.h"
#include "services/RecordFields.h"

#include <cmath>

namespace ghostline {

// Commas go before each element but the first, so empty lists still give valid JSON. With no
// requests the result is {"requests":[]}, which FromJson turns down.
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
        // A template may leave the photo out; the content is then an empty string and the request
        // is kept.
        req.image.content = list[r]["image"]["content"].String().value_or("");
        plat::JsonValue features = list[r]["features"];
        // The array test sits in the loop condition so that a request without features is kept
        // with an empty list.
        for (size_t f = 0; features.IsArray() && f < features.Size(); ++f) {
            Feature feature;
            feature.type = features[f]["type"].String().value_or("");
            double n = features[f]["maxResults"].Number().value_or(0);
            // The range is tested before the cast because converting a double that does not fit
            // int32_t is undefined. 2.9 becomes 2, while 1e10 leaves maxResults at 0.
            if (std::isfinite(n) && n >= -2147483648.0 && n <= 2147483647.0)
                feature.maxResults = int32_t(n);
            req.features.push_back(std::move(feature));
        }
        out.requests.push_back(std::move(req));
    }
    return out;
}

std::optional<AnnotateImageResponse> AnnotateImageResponse::FromJson(std::string_view body,
                                                                     std::string* error) {
    RecordFields f(error);
    auto v = f.Object(body);
    auto list = v ? f.Array(*v, "", "responses", true) : std::nullopt;
    if (!list)
        return std::nullopt;
    AnnotateImageResponse out;
    for (size_t i = 0; i < list->Size(); ++i) {
        const std::string at = RecordFields::Path("responses", i);
        plat::JsonValue item = (*list)[i];
        if (!item.IsObject()) {
            f.Fail(at + " is " + RecordFields::Describe(item) + ", not an object");
            return std::nullopt;
        }
        // A response that Cloud Vision marks as an error has no annotations: nothing found.
        Response r;
        if (auto faces = f.Array(item, at, "faceAnnotations", false)) {
            for (size_t k = 0; k < faces->Size(); ++k) {
                auto confidence =
                    f.Number((*faces)[k], RecordFields::Path(at + ".faceAnnotations", k),
                             "detectionConfidence", true, 0, 1);
                if (!confidence)
                    return std::nullopt;
                r.faceAnnotations.push_back(FaceAnnotation{float(*confidence)});
            }
        }
        if (auto texts = f.Array(item, at, "textAnnotations", false)) {
            for (size_t k = 0; k < texts->Size(); ++k) {
                auto description =
                    f.Text((*texts)[k], RecordFields::Path(at + ".textAnnotations", k),
                           "description", true);
                if (!description)
                    return std::nullopt;
                r.textAnnotations.push_back(TextAnnotation{std::move(*description)});
            }
        }
        // A missing optional list does not end the loop by itself; this check is what turns a
        // failure recorded during either lookup into an empty result.
        if (!f.Ok())
            return std::nullopt;
        out.responses.push_back(std::move(r));
    }
    return out;
}

} // namespace ghostline
