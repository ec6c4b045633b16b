// The reply menu's parts as the scene holds them for the menu panel: the paging scroll view,
// its page indicator, the menu's element and the button that leaves the conversation.
#pragma once

#include "platform/engine/Component.h"

namespace plat::ui {
class PagedScrollView;
class UIElement;
class UIButton;
} // namespace plat::ui

namespace ghostline {

class PaginationCtrler;

class HSSHolder : public plat::Component {
public:
    plat::ui::PagedScrollView* hss = nullptr;
    PaginationCtrler* paginationCtrler = nullptr;
    plat::ui::UIElement* panelElem = nullptr;
    plat::ui::UIButton* exitConversationBtn = nullptr;
};

} // namespace ghostline
