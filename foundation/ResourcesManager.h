// The app's own pictures: those content names (in a conversation entry's "Pictures", as an
// actor's portrait, in memories and AR effects) live in the content's pictures folder under
// "Images/". A name is looked up only by its bare name, without folder and extension, so a
// name like "../../outside.png" or "/etc/x.png" cannot reach a file outside that folder.
#pragma once

#include "foundation/SceneSingleton.h"
#include "platform/image/Image.h"

#include <memory>
#include <string>

namespace ghostline {

class ResourcesManager : public SceneSingleton<ResourcesManager> {
public:
    static constexpr const char* ImagesFolder = "Images";

    // The picture "Images/<bare name>" (a .png, else a .jpg) among the app's pictures; empty
    // when there is none.
    static std::shared_ptr<plat::Image> LoadImage(const std::string& imgName);
    // The name without its folder and extension: "a/b/Jay.png" -> "Jay".
    static std::string BareName(const std::string& imgName);
    // The folder the pictures are looked up in: <content>/pictures/Images.
    static std::string ImagesDir();
};

} // namespace ghostline
