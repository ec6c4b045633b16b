#include "platform/render/text/TextLayout.h"

namespace plat {

std::string TextLayout::LineText(const std::string& source, size_t i) const {
    if (i >= lines.size() || lines[i].byteBegin > source.size())
        return {};
    const LaidLine& line = lines[i];
    return source.substr(line.byteBegin, std::min(line.byteEnd, source.size()) - line.byteBegin);
}

std::optional<std::string> HitTestLink(const TextLayout& layout, Vec2 point) {
    for (const LinkArea& link : layout.links)
        for (const Rect& box : link.boxes)
            if (box.Contains(point))
                return link.id;
    return std::nullopt;
}

} // namespace plat
