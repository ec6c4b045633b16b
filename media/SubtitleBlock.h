// One timed line (or lines) of a subtitle file: shown from `From` to `To` seconds of the
// display clock. Blank stands for a moment with nothing to show.
#pragma once

#include <memory>
#include <string>

namespace ghostline {

class SubtitleBlock {
public:
    SubtitleBlock(int index, double from, double to, std::string text)
        : index(index), from(from), to(to), text(std::move(text)) {}

    int Index() const { return index; }
    double From() const { return from; }
    double To() const { return to; }
    double Length() const { return to - from; }
    const std::string& Text() const { return text; }

    // The one shared empty block (index 0, times 0, no text).
    static const std::shared_ptr<const SubtitleBlock>& Blank();

private:
    int index;
    double from;
    double to;
    std::string text;
};

using SubtitleBlockPtr = std::shared_ptr<const SubtitleBlock>;

} // namespace ghostline
