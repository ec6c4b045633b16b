// The gallery: the pictures of the player's pictures folder and the game's own sample
// pictures, as a grid of thumbnails; a tap picks one (its path goes to the waiting request),
// the cancel control answers "".
#pragma once

#include "phone/native/NativePageKit.h"
#include "platform/engine/Component.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace plat::ui {
class Texture;
class Node;
class ScrollRect;
class Text;
} // namespace plat::ui

namespace ghostline {

class GalleryPageCtrler : public plat::Component {
public:
    using PathAnswer = std::function<void(const std::string& path)>;

    // Folders read in this order (the player's pictures first); set before Open.
    std::vector<std::string> folders;
    // At most this many pictures are listed (the newest of each folder first).
    size_t maxItems = 60;
    float thumbnailSize = 224;

    native::PageParts parts;
    plat::ui::ScrollRect* scroll = nullptr;
    plat::ui::Node* grid = nullptr;
    plat::ui::Text* emptyLabel = nullptr;

    // Builds the page under `parent` (a node over the whole screen).
    void Build(plat::ui::Node& parent);

    // Lists the pictures and shows the page; `answer` gets the path, or "" when cancelled. A
    // request while one waits cancels the earlier one. Types other than images list nothing.
    void Open(const std::string& mimeType, PathAnswer answer);
    void Pick(size_t index);
    void Cancel();

    bool IsOpen() const;
    const std::vector<std::string>& Items() const { return items; }
    // The thumbnail's button node of an item (what a tap hits).
    plat::ui::Node* ItemNode(size_t index) const;

private:
    void Fill();
    void Close(const std::string& path);

    std::shared_ptr<plat::ui::Texture> Thumbnail(const std::string& path);

    // Thumbnails kept across opens while their file is unchanged: decoding a folder of camera
    // pictures again at every open would stall the page.
    struct Thumb {
        std::filesystem::file_time_type written;
        std::shared_ptr<plat::ui::Texture> texture;
    };
    std::map<std::string, Thumb> thumbnails;
    PathAnswer pending;
    std::vector<std::string> items;
    std::vector<plat::ui::Node*> itemNodes;
};

} // namespace ghostline
