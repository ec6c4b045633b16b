// The home page's icons, drawn in code in one colour on a clear background (the tab bar
// takes each in its idle and its selected colour): smooth shapes from distance functions, so
// they stay crisp at any size the screen asks for.
#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/Texture.h"

#include <memory>

namespace ghostline::theme {

enum class Icon { Messenger, Forum, Memories, Map, Settings, Eye, Comment };

// Shared per icon, colour and size.
std::shared_ptr<plat::ui::Texture> IconTexture(Icon icon, const plat::Colour& colour,
                                               int size = 96);

// The forum's cover strip behind the list title, and the settings page's header picture:
// soft diagonal bands in the theme's header colours.
std::shared_ptr<plat::ui::Texture> BandsTexture(const plat::Colour& from, const plat::Colour& to,
                                                int width = 360, int height = 90);

// An on/off switch: a pill in the track colour with a white knob at its left (off) or its
// right (on).
std::shared_ptr<plat::ui::Texture> SwitchTexture(bool on, const plat::Colour& track,
                                                 int width = 112, int height = 60);

} // namespace ghostline::theme
