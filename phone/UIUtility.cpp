/*
 * Measures items against a scroll view's visible area and opens the phone's message windows. For
 * the geometry, an item's box is brought into the view's local space, where its centre can be
 * expressed as a fraction of the view's height. The message methods translate a key, look up the
 * window at the moment of the call and pass the callback on; without a window they log the text
 * instead.
 */
#include "phone/UIUtility.h"

#include "platform/core/Log.h"
#include "platform/localization/Localization.h"
#include "platform/ui/Node.h"
#include "platform/ui/ScrollRect.h"

#include <algorithm>

namespace ghostline {

using plat::ui::Rect;
using plat::ui::Vec2;

Rect UIUtility::GetViewBounds(const plat::ui::ScrollRect& scroll) {
    const plat::ui::Node& view = scroll.ViewNode();
    Rect r = view.LocalRect();
    return r;
}

Rect UIUtility::GetBounds4Item(const plat::ui::ScrollRect& scroll, const plat::ui::Node& item) {
    if (!scroll.content)
        return {};
    const plat::ui::Node& view = scroll.ViewNode();
    Rect w = item.WorldRect();
    // The four corners, reused for every item.
    static Vec2 corners[4];
    corners[0] = {w.x, w.y};
    corners[1] = {w.x, w.YMax()};
    corners[2] = {w.XMax(), w.YMax()};
    corners[3] = {w.XMax(), w.y};
    // Starting from a real corner instead of zero keeps the box from stretching to the view's
    // origin when the item lies wholly to one side.
    Vec2 mn = view.WorldToLocal(corners[0]), mx = mn;
    for (const Vec2& c : corners) {
        Vec2 p = view.WorldToLocal(c);
        mn = {std::min(mn.x, p.x), std::min(mn.y, p.y)};
        mx = {std::max(mx.x, p.x), std::max(mx.y, p.y)};
    }
    return Rect::MinMax(mn, mx);
}

float UIUtility::GetVerticalPosInViewPort(const Rect& view, const Rect& item) {
    float span = view.YMax() - view.y;
    // A view without height would divide by zero; such a view reports 0.
    if (span == 0)
        return 0;
    // The result is not clamped: in a view from -400 to 400, an item centred at 200 gives 0.75 and
    // one centred at 600 gives 1.25.
    return (item.Center().y - view.y) / span;
}

// Without a window, cb is dropped and never runs, so callers must not rely on it to continue.
void UIUtility::ShowMessage(DialogWindowCtrler::DialogType type, const std::string& message,
                            Callback cb) {
    if (DialogWindowCtrler* w = DialogWindowCtrler::GetInstanceDirectly())
        w->Show(type, message, false, std::move(cb));
    else
        plat::Log::Warning("no message window for: " + message);
}

void UIUtility::ShowLocalizedMsg(const std::string&, const std::string& messageKey, Callback cb,
                                 DialogWindowCtrler::DialogType type) {
    ShowMessage(type, plat::Localization::Shared().Translate(MessageCategory + messageKey),
                std::move(cb));
}

void UIUtility::ShowYesNoDialog(const std::string& messageKey, ButtonCallback cb) {
    std::string text = plat::Localization::Shared().Translate(MessageCategory + messageKey);
    if (DialogWindowCtrler* w = DialogWindowCtrler::GetInstanceDirectly())
        w->ShowBinaryAnsWin(text, std::move(cb));
    else
        plat::Log::Warning("no message window for: " + text);
}

void UIUtility::ShowErrorMessage(ErrorType type, const std::string& errorText, Callback cb) {
    const char* key = nullptr;
    switch (type) {
    case ErrorType::GPSError:
        key = "GPSErrorMsg";
        break;
    case ErrorType::NetworkError:
        key = "NetworkErrorMsg";
        break;
    }
    // A value outside the enum has no message key and shows nothing.
    if (!key)
        return;
    if (!cb)
        cb = [] {};
    // The full text is built before the comparison with the open window, so a GPS error with a new
    // reason counts as a different message and is shown.
    std::string message =
        plat::Localization::Shared().Translate(MessageCategory + std::string(key));
    // The location service's reason tells the player what to fix (location off, no fix).
    if (type == ErrorType::GPSError && !errorText.empty())
        message += "\n" + errorText;
    // Checks repeat every few seconds while a cause lasts: one window for it until closed.
    if (DialogWindowCtrler* w = DialogWindowCtrler::GetInstanceDirectly();
        w && w->IsShowing() && w->ShownText() == message)
        return;
    ShowMessage(DialogWindowCtrler::DialogType::normal, message, std::move(cb));
}

} // namespace ghostline
