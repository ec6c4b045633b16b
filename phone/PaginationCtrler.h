// The reply menu's page indicator: a picture of n page marks and a toggle that sits on the
// mark of the page in view.
#pragma once

#include "platform/ui/Texture.h"

#include <vector>

namespace plat::ui {
class Toggle;
class Node;
class Image;
} // namespace plat::ui

namespace ghostline {

class PaginationCtrler {
public:
    float spacing = 20;
    float initOffset = 0;
    plat::ui::Toggle* indicator = nullptr;
    plat::ui::Node* indicatorRectTrans = nullptr;
    plat::ui::Image* bg = nullptr;
    // Pictures of rows of 2, 3, ... maxNumPages marks.
    std::vector<plat::ui::Sprite> bgSprites;
    int maxNumPages = 5;
    int curNumPages = 0;

    // What is shown, also without UI.
    bool indicatorOn = false;
    bool bgEnabled = false;
    int bgSpriteIndex = -1;
    float indicatorX = 0;

    void SetNumPages(int n);
    void SetPageIndex(int i);
    void HidePagination();
};

} // namespace ghostline
