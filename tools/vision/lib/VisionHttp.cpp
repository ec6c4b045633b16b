/*
 * Connects an HTTP server to the vision service by passing method, target and body through and
 * copying status and JSON back. Every GET and POST path is routed to the service, so that it words
 * the refusals for wrong paths and methods itself. Call this before the server starts listening.
 */
#include "tools/vision/lib/VisionHttp.h"

#include <httplib.h>

namespace ghostline::vision {

void MountVision(httplib::Server& server, VisionService& service) {
    // The service is held by reference and must outlive the server's handlers.
    MountVision(
        server, [&service] { return &service; }, service.Options());
}

void MountVision(httplib::Server& server, std::function<VisionService*()> service,
                 const VisionOptions& options) {
    auto handle = [service](const httplib::Request& req, httplib::Response& res) {
        // May block until the service is made; a null result becomes the 503.
        VisionService* ready = service();
        VisionAnswer a = ready ? ready->Handle(req.method, req.target, req.body)
                               : VisionService::Refusal(503, "The photo analysis could not start.",
                                                        "UNAVAILABLE");
        res.status = a.status;
        res.set_content(a.body, "application/json; charset=UTF-8");
    };
    server.Post(".*", handle);
    server.Get(".*", handle);
    // A body over the limit is cut off by the server itself (413); it is answered in the
    // API's shape as well.
    server.set_payload_max_length(options.maxBodyBytes);
    size_t maxBody = options.maxBodyBytes;
    httplib::Server::HandlerWithResponse refuse = [maxBody](const httplib::Request&,
                                                            httplib::Response& res) {
        // The error handler also sees refusals the service has already written; leaving them
        // unhandled keeps their bodies.
        if (res.status != 413)
            return httplib::Server::HandlerResponse::Unhandled;
        VisionAnswer a = VisionService::Refusal(
            400, "Request payload size exceeds the limit: " + std::to_string(maxBody) + " bytes.",
            "INVALID_ARGUMENT");
        res.status = a.status;
        res.set_content(a.body, "application/json; charset=UTF-8");
        return httplib::Server::HandlerResponse::Handled;
    };
    server.set_error_handler(refuse);
}

} // namespace ghostline::vision
