// ghostline-places on HTTP: every GET and POST goes to the service, which knows its routes.
#pragma once

#include "tools/places/lib/PlacesService.h"

namespace httplib {
class Server;
}

namespace ghostline::places {

void MountPlaces(httplib::Server& server, const PlacesService& service);

} // namespace ghostline::places
