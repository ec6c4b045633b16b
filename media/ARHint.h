// One row of the AR effect table: what recognising a card does.
#pragma once

#include <string>

namespace ghostline {

enum class HintType {
    Img = 0,         // the picture "Images/<target>_AR" fades in over the camera view
    Video = 1,       // "<target>_AR.mp4" plays full page on the memories page's player
    ARCardVideo = 2, // "<target>_AR.mp4" plays on the card itself
};

struct ARHint {
    HintType type = HintType::Img;
    std::string targetName;    // the image target's name, exact
    std::string dialogVarName; // set to true when the effect runs; may be empty
};

} // namespace ghostline
