// The interface texts of the phone's native-service pages (gallery, camera, crop view, date
// pickers), as localization terms.
#pragma once

#include <array>

namespace ghostline::NativeTerms {
// Holds the localization keys of the native pages' texts, not the texts themselves: each constant
// is a key under "NativeServices/" that the pages hand to their labels. All repeats the constants
// as one list for code that has to go through the whole set.
inline constexpr const char* GalleryTitle = "NativeServices/GalleryTitle";
inline constexpr const char* GalleryEmpty = "NativeServices/GalleryEmpty";
inline constexpr const char* CancelBtnLabel = "NativeServices/CancelBtnLabel";
inline constexpr const char* DoneBtnLabel = "NativeServices/DoneBtnLabel";
inline constexpr const char* CameraTitle = "NativeServices/CameraTitle";
inline constexpr const char* NoCameraMsg = "NativeServices/NoCameraMsg";
inline constexpr const char* OpenGalleryBtnLabel = "NativeServices/OpenGalleryBtnLabel";
inline constexpr const char* CameraStartingMsg = "NativeServices/CameraStartingMsg";
inline constexpr const char* CropTitle = "NativeServices/CropTitle";
inline constexpr const char* CropHint = "NativeServices/CropHint";
inline constexpr const char* DateTimeTitle = "NativeServices/DateTimeTitle";
inline constexpr const char* DateTitle = "NativeServices/DateTitle";
inline constexpr const char* YearLabel = "NativeServices/YearLabel";
inline constexpr const char* MonthLabel = "NativeServices/MonthLabel";
inline constexpr const char* DayLabel = "NativeServices/DayLabel";
inline constexpr const char* HourLabel = "NativeServices/HourLabel";
inline constexpr const char* MinuteLabel = "NativeServices/MinuteLabel";
// The element type and the length (17) are deduced from the list. A constant added above still
// compiles when it is left out here, so add it in both places. The elements are plain character
// pointers: compare their text, not the pointers.
inline constexpr std::array All = {
    GalleryTitle,  GalleryEmpty,        CancelBtnLabel,    DoneBtnLabel, CameraTitle,
    NoCameraMsg,   OpenGalleryBtnLabel, CameraStartingMsg, CropTitle,    CropHint,
    DateTimeTitle, DateTitle,           YearLabel,         MonthLabel,   DayLabel,
    HourLabel,     MinuteLabel};
} // namespace ghostline::NativeTerms
