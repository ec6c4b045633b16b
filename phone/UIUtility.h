// Small shared pieces of the phone's UI: the scroll-view geometry of the seen triggers and
// the entry points of the message windows.
#pragma once

#include "phone/DialogWindowCtrler.h"
#include "platform/ui/Geometry.h"

#include <functional>
#include <string>

namespace plat::ui {
class Node;
class ScrollRect;
} // namespace plat::ui

namespace ghostline {

class UIUtility {
public:
    enum class ErrorType { GPSError = 0, NetworkError = 1 };
    static constexpr const char* MessageCategory = "WarningAndErrors/";

    // The visible area of a scroll view in the viewport's own space (centre and size of the
    // viewport's rect, or of the scroll view's own rect without a viewport).
    static plat::ui::Rect GetViewBounds(const plat::ui::ScrollRect& scroll);
    // The item's corners in the viewport's space, enclosed in a box; empty without content.
    static plat::ui::Rect GetBounds4Item(const plat::ui::ScrollRect& scroll,
                                         const plat::ui::Node& item);
    // 0 at the view's lower edge, 1 at its upper edge.
    static float GetVerticalPosInViewPort(const plat::ui::Rect& view, const plat::ui::Rect& item);

    using Callback = std::function<void()>;
    using ButtonCallback = std::function<void(int)>;
    static void ShowMessage(DialogWindowCtrler::DialogType type, const std::string& message,
                            Callback cb);
    // The title is accepted and not shown.
    static void
    ShowLocalizedMsg(const std::string& titleKey, const std::string& messageKey, Callback cb,
                     DialogWindowCtrler::DialogType type = DialogWindowCtrler::DialogType::normal);
    // The callback gets 0 for yes, 1 for no.
    static void ShowYesNoDialog(const std::string& messageKey, ButtonCallback cb);
    // The GPS window shows errorText under the message; the network window shows the message
    // alone. While the same window is open, showing it again does nothing (its callback is
    // dropped).
    static void ShowErrorMessage(ErrorType type, const std::string& errorText, Callback cb);
};

} // namespace ghostline
