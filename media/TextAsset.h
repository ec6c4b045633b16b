// A text file of the game's content, read whole: its resource name and its text.
#pragma once

#include <optional>
#include <string>

namespace ghostline {

struct TextAsset {
    std::string name; // the resource name, "Subtitles/Memory01_en"
    std::string text;

    // The file `name` + extension under the content folder, or none when it cannot be read.
    static std::optional<TextAsset> Load(const std::string& name, const std::string& extension);
};

} // namespace ghostline
