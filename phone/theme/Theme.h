// The messenger's look in one place: colours, sizes and font sizes of the phone's pages, and
// the simple pictures (discs, dot rows) the pages draw with, made in code.
#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/Texture.h"

#include <cstdint>
#include <memory>
#include <string>

namespace plat::ui {
class Node;
}

namespace ghostline::theme {

using plat::Colour;

// --- colours ---
inline constexpr Colour kPageBackground = Colour::Rgba8(238, 240, 245);
inline constexpr Colour kHeader = Colour::Rgba8(36, 41, 58);
inline constexpr Colour kHeaderText = Colour::White();
inline constexpr Colour kStatusBar = Colour::Rgba8(24, 27, 40);
inline constexpr Colour kInk = Colour::Rgba8(34, 34, 44);
inline constexpr Colour kSubtleInk = Colour::Rgba8(120, 124, 140);
inline constexpr Colour kAccent = Colour::Rgba8(46, 132, 230);
inline constexpr Colour kBubbleOthers = Colour::White();
inline constexpr Colour kBubblePlayer = Colour::Rgba8(160, 226, 132);
inline constexpr Colour kBadge = Colour::Rgba8(232, 62, 62);
inline constexpr Colour kDivider = Colour::Rgba8(222, 224, 232);
inline constexpr Colour kTabBar = Colour::White();
inline constexpr Colour kTabSelected = kAccent;
inline constexpr Colour kTabIdle = Colour::Rgba8(150, 154, 168);
inline constexpr Colour kOnline = Colour::Rgba8(76, 196, 96);
inline constexpr Colour kOffline = Colour::Rgba8(176, 178, 186);
inline constexpr Colour kMenuBackground = Colour::Rgba8(250, 250, 252);
inline constexpr Colour kReplyCard = Colour::Rgba8(228, 238, 252);
inline constexpr Colour kBackdrop = Colour(0, 0, 0, 0.55f);
inline constexpr Colour kSpecialBackdrop = Colour(0.25f, 0, 0, 0.75f);
inline constexpr Colour kWindow = Colour::White();
inline constexpr Colour kImportantWindow = Colour::Rgba8(255, 244, 232);
inline constexpr Colour kTypingText = Colour::Rgba8(154, 154, 154);

// --- sizes (canvas units of the 720x1280 reference) ---
inline constexpr float kStatusBarHeight = 44;
inline constexpr float kHeaderHeight = 104;
inline constexpr float kTabBarHeight = 120;
inline constexpr float kListPadding = 20;
inline constexpr float kBubbleSpacing = 22;
inline constexpr float kBubbleMaxWidth = 560;
inline constexpr float kBubblePaddingX = 22;
inline constexpr float kBubblePaddingY = 14;
inline constexpr float kPortraitSize = 76;
inline constexpr float kFriendRowHeight = 128;
inline constexpr float kNotificationRowHeight = 112;
inline constexpr float kBadgeSize = 40;
inline constexpr float kMenuHeight = 300;
inline constexpr float kSendButtonHeight = 84;

// --- font sizes ---
inline constexpr float kTitleFont = 38;
inline constexpr float kBodyFont = 29;
inline constexpr float kNameFont = 23;
inline constexpr float kListNameFont = 32;
inline constexpr float kSmallFont = 24;
inline constexpr float kBadgeFont = 22;
inline constexpr float kTabFont = 26;

// --- pictures ---
// A filled, anti-aliased disc of that colour on a clear background.
std::shared_ptr<plat::ui::Texture> DiscTexture(const Colour& c, int size = 64);
// A row of n hollow page marks, spaced `spacing` pixels apart and centred in a strip
// maxMarks * spacing wide (the reply menu's page indicator background).
std::shared_ptr<plat::ui::Texture> MarkRowTexture(int n, int maxMarks, int spacing);
// A portrait for a character without a picture: a coloured disc picked from the actor id.
std::shared_ptr<plat::ui::Texture> FallbackPortrait(int actorId);
// The first character (UTF-8) of a text, for a portrait without a picture.
std::string FirstChar(const std::string& text);
// Puts the initial on a portrait's "Initial" label, or clears it when a picture is shown.
void SetInitial(plat::ui::Node& portrait, const std::string& name, bool hasPicture);
// A plain picture as a UI texture (portraits and attached pictures).
std::shared_ptr<plat::ui::Texture> TextureFor(const std::shared_ptr<plat::Image>& image);

} // namespace ghostline::theme
