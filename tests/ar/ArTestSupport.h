// The game's own card collection, loaded once for the tests of a binary (features in a
// temporary cache folder).
#pragma once

#include "platform/ar/ImageTracker.h"
#include "platform/ar/TargetCollection.h"
#include "platform/image/Image.h"

#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

namespace artest {

inline std::string CollectionPath() {
    return std::string(GHOSTLINE_SOURCE_DIR) + "/content/ar/StoryCards.targets";
}

inline const plat::ar::TargetCollection& Collection() {
    static const plat::ar::TargetCollection collection = [] {
        auto loaded = plat::ar::LoadTargetCollection(CollectionPath());
        return loaded ? *loaded : plat::ar::TargetCollection{};
    }();
    return collection;
}

// The card pictures by name, at their file size.
inline const std::map<std::string, plat::Image>& CardPictures() {
    static const std::map<std::string, plat::Image> pictures = [] {
        std::map<std::string, plat::Image> out;
        for (const auto& t : Collection().targets)
            if (auto img = plat::LoadImageFile(Collection().PicturePath(t)))
                out[t.name] = *img;
        return out;
    }();
    return pictures;
}

class TempDir {
public:
    TempDir() {
        path = std::filesystem::temp_directory_path() /
               ("ghostline-ar-" + std::to_string(::getpid()) + "-" + std::to_string(++count));
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;

private:
    static inline int count = 0;
};

} // namespace artest
