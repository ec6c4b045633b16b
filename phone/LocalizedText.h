// A label that shows a localization term in the current language and follows a change of
// language (the settings page can switch it while the pages are up).
#pragma once

#include "platform/ui/Widget.h"

#include <array>
#include <memory>
#include <string>

namespace plat {
struct Colour;
}
namespace plat::ui {
class Node;
class Text;
enum class TextAnchor;
} // namespace plat::ui

namespace ghostline {

// The terms of the phone's own interface texts (not the story's, not the message texts).
namespace InterfaceTerms {
inline constexpr const char* BackBtnLabel = "ZAVForum/BackBtnLabel";
inline constexpr const char* LoadOlderMsgLabel = "ZAVForum/LoadOlderMsgLabel";
inline constexpr const char* ReplyMenuHint = "ZAVForum/ReplyMenuHint";
inline constexpr const char* SendBtnLabel = "ZAVForum/SendBtnLabel";
inline constexpr const char* FriendListTitle = "ZAVForum/FriendListTitle";
inline constexpr const char* NotificationListTitle = "ZAVForum/NotificationListTitle";
inline constexpr const char* LoadingLabel = "ZAVForum/LoadingLabel";
inline constexpr const char* ConfirmBtnLabel = "WarningAndErrors/ConfirmBtnLabel";
inline constexpr const char* YesBtnLabel = "WarningAndErrors/YesBtnLabel";
inline constexpr const char* NoBtnLabel = "WarningAndErrors/NoBtnLabel";
inline constexpr std::array All = {
    BackBtnLabel,          LoadOlderMsgLabel, ReplyMenuHint,   SendBtnLabel, FriendListTitle,
    NotificationListTitle, LoadingLabel,      ConfirmBtnLabel, YesBtnLabel,  NoBtnLabel};
} // namespace InterfaceTerms

// Adds a LocalizedText for `term` to the node of `text` and shows the translation.
plat::ui::Text& Localize(plat::ui::Text& text, const char* term);

// A plain label (no rich text, not a tap target) filling a new child `name` of `parent`;
// localized when `term` is given, else empty for the caller to fill.
plat::ui::Text& StretchedLabel(plat::ui::Node& parent, const std::string& name, float size,
                               const plat::Colour& colour, plat::ui::TextAnchor align,
                               const char* term = nullptr);

class LocalizedText : public plat::ui::Widget {
public:
    explicit LocalizedText(std::string term = {});
    LocalizedText(const LocalizedText& other);
    ~LocalizedText() override;
    std::unique_ptr<Widget> Clone() const override { return CloneAs<LocalizedText>(); }

    const std::string& Term() const { return term; }
    // Shows another term (at once, when the widget is on a node with a Text).
    void SetTerm(std::string newTerm);
    // Puts the term's translation into the Text of this widget's node.
    void Refresh();

private:
    friend plat::ui::Text& Localize(plat::ui::Text& text, const char* term);
    void Listen();
    std::string term;
    int listener = 0;
    bool attached = false;
};

} // namespace ghostline
