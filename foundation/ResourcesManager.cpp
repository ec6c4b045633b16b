/*
 * Turns a picture name from content into an image, or null. LoadImage cuts the name down with
 * BareName, tries it as .png and then .jpg in ImagesDir, and checks the real path before decoding.
 */
#include "foundation/ResourcesManager.h"

#include "platform/core/Log.h"
#include "platform/fs/Paths.h"

#include <filesystem>

namespace ghostline {

namespace fs = std::filesystem;

std::string ResourcesManager::BareName(const std::string& imgName) {
    // Both separators: names are written on any system.
    size_t start = imgName.find_last_of("/\\");
    std::string name = start == std::string::npos ? imgName : imgName.substr(start + 1);
    // Just the last extension goes: "Jay.v2.png" gives "Jay.v2", and ".png" stays whole as its dot
    // comes first.
    if (size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

std::string ResourcesManager::ImagesDir() {
    return (fs::path(plat::Paths::ContentDir()) / "pictures" / ImagesFolder).string();
}

std::shared_ptr<plat::Image> ResourcesManager::LoadImage(const std::string& imgName) {
    const std::string name = BareName(imgName);
    // BareName can still leave these: "pics/" gives an empty name and "..." gives "..".
    if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos)
        return nullptr;
    const fs::path dir = ImagesDir();
    std::error_code ec;
    for (const char* extension : {".png", ".jpg"}) {
        const fs::path file = dir / (name + extension);
        if (!fs::is_regular_file(file, ec))
            continue;
        // A link planted in the folder may not lead out of it either.
        const fs::path real = fs::canonical(file, ec);
        const fs::path root = fs::canonical(dir, ec);
        // If the first canonical fails and the second succeeds, ec is clear again, but real is
        // empty and the comparison still refuses.
        if (ec || real.parent_path() != root) {
            plat::Log::Error("picture \"" + imgName + "\" leads outside " + dir.string());
            return nullptr;
        }
        if (auto img = plat::LoadImageFile(real.string()))
            return std::make_shared<plat::Image>(std::move(*img));
        // A .png that does not load ends the search; the .jpg is not tried.
        return nullptr;
    }
    return nullptr;
}

} // namespace ghostline
