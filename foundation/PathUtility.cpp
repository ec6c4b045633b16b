/*
 * Builds paths by plain joining, so "a.mp4" gives the content folder plus "/media/a.mp4", without
 * checking that the file exists.
 */
#include "foundation/PathUtility.h"

#include "platform/fs/Paths.h"

namespace ghostline {

std::string PathUtility::GetStreamingAssetPath(const std::string& fileName) {
    return plat::Paths::ContentDir() + "/" + StreamingAssetsFolder + "/" + fileName;
}

std::string PathUtility::GetStreamingAssetURL(const std::string& fileName) {
    return "file://" + GetStreamingAssetPath(fileName);
}

} // namespace ghostline
