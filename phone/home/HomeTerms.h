// The localization terms of the home page, the forum page and the settings page.
#pragma once

#include <array>

namespace ghostline::HomeTerms {

// These strings are localization keys, not text to show. The home page passes them on as the term
// of a label, so changing a value here also means changing the key in the localization data.
inline constexpr const char* TabMessenger = "ZAVForum/HomeTabMessenger";
inline constexpr const char* TabForum = "ZAVForum/HomeTabForum";
inline constexpr const char* TabMemories = "ZAVForum/HomeTabMemories";
inline constexpr const char* TabMap = "ZAVForum/HomeTabMap";
inline constexpr const char* TabSettings = "ZAVForum/HomeTabSettings";
// Names the camera view in the header only; the eye button that goes with that view is built
// without a caption.
inline constexpr const char* TabCamera = "ZAVForum/HomeTabCamera";
// The two placeholder lines stand under a faint icon in the map and camera views.
inline constexpr const char* MapPlaceholder = "ZAVForum/MapPlaceholder";
inline constexpr const char* CameraPlaceholder = "ZAVForum/CameraPlaceholder";
inline constexpr const char* ForumHeadline = "ZAVForum/ForumHeadline";
inline constexpr const char* PostNewMark = "ZAVForum/PostNewMark";
inline constexpr const char* PlayerPostHint = "ZAVForum/PlayerPostHint";
inline constexpr const char* PlayerPostBtnLabel = "ZAVForum/PlayerPostBtnLabel";
inline constexpr const char* SettingLanguage = "ZAVForum/SettingLanguage";
inline constexpr const char* SettingSoundEffects = "ZAVForum/SettingSoundEffects";
inline constexpr const char* SettingMusicVolume = "ZAVForum/SettingMusicVolume";
inline constexpr const char* SettingAutoScroll = "ZAVForum/SettingAutoScroll";
inline constexpr const char* SettingUpdateSchool = "ZAVForum/SettingUpdateSchool";
inline constexpr const char* SettingUpdateLibrary = "ZAVForum/SettingUpdateLibrary";
// Shared by the buttons of both update rows, whose own labels differ.
inline constexpr const char* SettingUpdateBtnLabel = "ZAVForum/SettingUpdateBtnLabel";
// Set in the forum's entries by the forum page itself (phone/ForumUICtrler.cpp).
inline constexpr const char* PostCommentCount = "ZAVForum/PostCommentCount";

// The array takes its size from the list, 20 entries for the 20 constants above. Nothing ties the
// two together, so a new constant has to be added here by hand, or code that walks All will miss
// it.
inline constexpr std::array All = {TabMessenger,          TabForum,
                                   TabMemories,           TabMap,
                                   TabSettings,           TabCamera,
                                   MapPlaceholder,        CameraPlaceholder,
                                   ForumHeadline,         PostNewMark,
                                   PlayerPostHint,        PlayerPostBtnLabel,
                                   SettingLanguage,       SettingSoundEffects,
                                   SettingMusicVolume,    SettingAutoScroll,
                                   SettingUpdateSchool,   SettingUpdateLibrary,
                                   SettingUpdateBtnLabel, PostCommentCount};

} // namespace ghostline::HomeTerms
