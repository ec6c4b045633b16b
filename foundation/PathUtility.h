// Where the app's read-only asset files are (videos, subtitles, AR media): the media folder of
// the content, addressed by path or by "file://" address.
#pragma once

#include <string>

namespace ghostline {

class PathUtility {
public:
    static constexpr const char* StreamingAssetsFolder = "media";

    // "file://" and the asset folder joined with the file name (not escaped).
    static std::string GetStreamingAssetURL(const std::string& fileName);
    // The same path without the scheme.
    static std::string GetStreamingAssetPath(const std::string& fileName);
};

} // namespace ghostline
