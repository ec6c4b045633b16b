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

using plat::ui::Color;

// --- colours ---
inline constexpr Color kPageBackground = Color::Rgb8(238, 240, 245);
inline constexpr Color kHeader = Color::Rgb8(36, 41, 58);
inline constexpr Color kHeaderText = Color::White();
inline constexpr Color kStatusBar = Color::Rgb8(24, 27, 40);
inline constexpr Color kInk = Color::Rgb8(34, 34, 44);
inline constexpr Color kSubtleInk = Color::Rgb8(120, 124, 140);
inline constexpr Color kAccent = Color::Rgb8(46, 132, 230);
inline constexpr Color kBubbleOthers = Color::White();
inline constexpr Color kBubblePlayer = Color::Rgb8(160, 226, 132);
inline constexpr Color kBadge = Color::Rgb8(232, 62, 62);
inline constexpr Color kDivider = Color::Rgb8(222, 224, 232);
inline constexpr Color kTabBar = Color::White();
inline constexpr Color kTabSelected = kAccent;
inline constexpr Color kTabIdle = Color::Rgb8(150, 154, 168);
inline constexpr Color kOnline = Color::Rgb8(76, 196, 96);
inline constexpr Color kOffline = Color::Rgb8(176, 178, 186);
inline constexpr Color kMenuBackground = Color::Rgb8(250, 250, 252);
inline constexpr Color kReplyCard = Color::Rgb8(228, 238, 252);
inline constexpr Color kBackdrop = Color(0, 0, 0, 0.55f);
inline constexpr Color kSpecialBackdrop = Color(0.25f, 0, 0, 0.75f);
inline constexpr Color kWindow = Color::White();
inline constexpr Color kImportantWindow = Color::Rgb8(255, 244, 232);
inline constexpr Color kTypingText = Color::Rgb8(154, 154, 154);

// 0xRRGGBBAA as the UI's colour.
Color FromRgba(uint32_t rgba);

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
std::shared_ptr<plat::ui::Texture> DiscTexture(const Color& c, int size = 64);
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
