/*
 * Passes the method and full target of each GET and POST to the service and copies its answer
 * back; the service is captured by reference and must outlive the server's handlers.
 */
#include "tools/places/lib/PlacesHttp.h"

#include <httplib.h>

namespace ghostline::places {

void MountPlaces(httplib::Server& server, const PlacesService& service) {
    auto handle = [&service](const httplib::Request& req, httplib::Response& res) {
        Answer a = service.Handle(req.method, req.target);
        res.status = a.status;
        res.set_content(a.body, "application/json; charset=utf-8");
    };
    server.Get(".*", handle);
    server.Post(".*", handle);
}

} // namespace ghostline::places
