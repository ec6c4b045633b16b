// Reads a SubRip subtitle file into timed blocks and hands out the block due at a time of the
// display clock, dropping blocks from the front as their time passes.
//
// The reader is forgiving in the way the files written for the game need: it splits at CR LF,
// lone CR and lone LF; a line that is no number where an index is expected is skipped; a time
// line that does not read keeps the reader waiting for one (the text lines in between are
// skipped, and the old index stays); a block's text ends at an empty line or at the end of
// the file, and keeps the CR LF that came before its closing empty line. Commas and points
// before the milliseconds read the same. A byte-order mark at the start is ignored.
#pragma once

#include "media/SubtitleBlock.h"
#include "media/TextAsset.h"

#include <deque>
#include <optional>
#include <string_view>
#include <vector>

namespace ghostline {

class SRTParser {
public:
    explicit SRTParser(std::vector<SubtitleBlockPtr> blocks);

    // The blocks of the file, in file order; none (and the error line "Subtitle file is
    // null") when the asset is missing.
    static std::optional<std::vector<SubtitleBlockPtr>> Load(const TextAsset* asset);
    static std::vector<SubtitleBlockPtr> Parse(std::string_view text);
    // A parser over the asset's blocks; none when it is missing.
    static std::optional<SRTParser> FromAsset(const TextAsset* asset);

    // The block to show at `time` seconds, Blank between blocks, none once the file is done.
    // Removes at most one passed block per call.
    SubtitleBlockPtr GetForTime(double time);

    size_t Remaining() const { return blocks.size(); }

    // "hours:minutes:seconds[.fraction]" with blanks around it, in seconds.
    static std::optional<double> ParseTimeSpan(std::string_view text);

private:
    std::deque<SubtitleBlockPtr> blocks;
};

} // namespace ghostline
