// Pictures kept as named files in one folder beside the save file ("ZAVPlayerPortrait.png",
// "bookShelf.jpg"). The name's extension chooses the encoding: ".png" for PNG, ".jpg" or
// ".jpeg" for JPEG.
//
// Names come from conversations and other data, so they are confined to the folder: an empty
// name, one holding '/', '\\' or "..", or one without an image extension is refused with an
// error line (this also keeps the image operations away from the save file itself).
#pragma once

#include "platform/image/Image.h"

#include <optional>
#include <string>

namespace plat {

class ImageStore {
public:
    explicit ImageStore(std::string dir) : dir(std::move(dir)) {}

    // Empty when the name is acceptable, otherwise why it is not.
    static std::string CheckName(const std::string& name);

    bool Exists(const std::string& name) const;
    bool Save(const Image& image, const std::string& name) const;
    std::optional<Image> Load(const std::string& name) const;
    bool Delete(const std::string& name) const;

    const std::string& Dir() const { return dir; }

private:
    // The file's path, or empty (and an error line naming the operation) for a refused name.
    std::string PathOf(const std::string& name, const char* operation) const;

    std::string dir;
};

} // namespace plat
