// The map page's nodes: a title bar, the map's rectangle with the drawing surface and its
// labels, and the centre and zoom buttons. Built under `parent`, closed.
#pragma once

namespace plat::ui {
class Node;
}

namespace ghostline {

class GoogleMapViewCtrler;
class MapPageCtrler;

void BuildMapPage(plat::ui::Node& parent, MapPageCtrler& page, GoogleMapViewCtrler& map);

} // namespace ghostline
