/*
 * Maps image names to paths in one folder and runs the existence check, save, load and delete on
 * them. PathOf comes first in these operations: it asks CheckName and answers an empty path for a
 * refused name, which stops the operation before it touches the disk. No list of files is kept, so
 * an accepted call works on the folder as it is at that moment.
 */
#include "platform/save/ImageStore.h"

#include "platform/core/Log.h"
#include "platform/fs/Paths.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace plat {

namespace {

bool HasImageExtension(const std::string& name) {
    std::string ext = std::filesystem::path(name).extension().string();
    // tolower is undefined for negative values, which a plain char can hold for bytes above 127,
    // as in UTF-8 names.
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg";
}

} // namespace

std::string ImageStore::CheckName(const std::string& name) {
    if (name.empty())
        return "the name is empty";
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos)
        return "the name holds a folder separator";
    if (name.find("..") != std::string::npos)
        return "the name holds \"..\"";
    // unlink takes a C string that ends at the first NUL, so "a.txt\0.png" would pass the
    // extension test yet name "a.txt".
    if (name.find('\0') != std::string::npos)
        return "the name holds a NUL character";
    if (!HasImageExtension(name))
        return "the name does not end in .png, .jpg or .jpeg";
    return {};
}

std::string ImageStore::PathOf(const std::string& name, const char* operation) const {
    if (std::string why = CheckName(name); !why.empty()) {
        Log::Error(std::string("image store: ") + operation + " refused for \"" + name +
                   "\": " + why);
        return {};
    }
    return (std::filesystem::path(dir) / name).string();
}

bool ImageStore::Exists(const std::string& name) const {
    std::string path = PathOf(name, "exists");
    std::error_code ec;
    // With ec given, a failed lookup answers false instead of throwing.
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

bool ImageStore::Save(const Image& image, const std::string& name) const {
    std::string path = PathOf(name, "save");
    if (path.empty() || !Paths::EnsureDir(dir))
        return false;
    return SaveImageFile(image, path);
}

std::optional<Image> ImageStore::Load(const std::string& name) const {
    std::string path = PathOf(name, "load");
    if (path.empty())
        return std::nullopt;
    return LoadImageFile(path);
}

bool ImageStore::Delete(const std::string& name) const {
    std::string path = PathOf(name, "delete");
    if (path.empty())
        return false;
    if (::unlink(path.c_str()) != 0) {
        // A file that is already gone answers false too, but without an error line.
        if (errno != ENOENT)
            Log::Error("image store: cannot delete " + path + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

} // namespace plat
