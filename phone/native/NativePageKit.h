// The pieces the native-service pages are built from, in the phone's theme: a full page with
// a header (title and a cancel control), labels and buttons with localized texts.
#pragma once

#include "platform/render/RenderTypes.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/LayoutGroup.h"

#include <string>

namespace plat::ui {
class Node;
class Text;
class UIButton;
} // namespace plat::ui

namespace ghostline::native {

// A label; `term` is a localization term (followed across a change of language) or, when
// null, the text is set by the caller.
plat::ui::Text& Label(plat::ui::Node& parent, const std::string& name, const char* term,
                      float fontSize, plat::Colour colour,
                      plat::ui::TextAnchor anchor = plat::ui::TextAnchor::MiddleCenter);

// A button with a coloured background and a label, placed by the caller.
plat::ui::UIButton& TextButton(plat::ui::Node& parent, const std::string& name, const char* term,
                               plat::Colour background, plat::Colour ink);

// While a native page shows, the back key cancels it; when it closes, the control that had
// the key before gets it back (the page under it did not change meanwhile).
class BackKeyLease {
public:
    void Take(plat::ui::UIButton* cancel);
    void Release();

private:
    plat::ui::UIButton* mine = nullptr;
    plat::ui::UIButton* previous = nullptr;
    bool held = false;
};

struct PageParts {
    plat::ui::Node* page = nullptr;
    plat::ui::Node* body = nullptr; // below the header
    plat::ui::Text* title = nullptr;
    plat::ui::UIButton* cancel = nullptr;
    BackKeyLease backKey;
};

// A page over its whole parent (inactive until shown) with a header bar: the title in the
// middle, the cancel control on the left.
PageParts Page(plat::ui::Node& parent, const std::string& name, const char* titleTerm,
               plat::Colour background);

} // namespace ghostline::native
