/*
 * Reads a content file in binary mode, so line endings such as CR LF reach the reader of the text
 * unchanged.
 */
#include "media/TextAsset.h"

#include "platform/fs/Paths.h"

#include <fstream>
#include <sstream>

namespace ghostline {

std::optional<TextAsset> TextAsset::Load(const std::string& name, const std::string& extension) {
    std::ifstream in(plat::Paths::ContentDir() + "/" + name + extension, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file passes this test and gives an asset with empty text; only a read error gives
    // none.
    if (in.bad())
        return std::nullopt;
    return TextAsset{name, text.str()};
}

} // namespace ghostline
