/*
 * Turns SRT subtitle text into timed blocks and hands out the one due at a given time. Parse walks
 * the lines through three states, index, time and text, and emits a block when the text meets an
 * empty line or the end of the input. A parser object keeps its blocks as a queue in file order.
 * GetForTime drops finished blocks from the front, so callers must ask with times that do not run
 * backwards.
 */
#include "media/SRTParser.h"

#include "platform/core/Log.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <string>

namespace ghostline {

namespace {

std::string_view Trim(std::string_view s) {
    const char* blanks = " \t\v\f";
    size_t b = s.find_first_not_of(blanks);
    if (b == std::string_view::npos)
        return {};
    size_t e = s.find_last_not_of(blanks);
    return s.substr(b, e - b + 1);
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            // A "\r\n" pair is one break, so "a\r\nb" gives two lines and not three.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    // What follows the last break is a line too, even when empty: "a\n" gives "a" and "".
    lines.push_back(text.substr(start));
    return lines;
}

// A 32-bit integer with blanks around it and an optional sign.
std::optional<int> ParseIndex(std::string_view line) {
    line = Trim(line);
    // from_chars accepts a minus sign but no plus, so the plus is taken off here.
    if (!line.empty() && line[0] == '+')
        line.remove_prefix(1);
    if (line.empty())
        return std::nullopt;
    int value = 0;
    auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), value);
    // Leftover characters fail as well as a value out of range, so "12a" is not an index.
    if (ec != std::errc() || end != line.data() + line.size())
        return std::nullopt;
    return value;
}

// Digits only, as a non-negative number.
std::optional<long long> Digits(std::string_view s) {
    // Twelve digits fit a long long, so the sum below cannot overflow.
    if (s.empty() || s.size() > 12)
        return std::nullopt;
    long long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

} // namespace

// One shared empty block. It stands for a gap before the next subtitle, whereas a null pointer
// from GetForTime means that no blocks are left.
const std::shared_ptr<const SubtitleBlock>& SubtitleBlock::Blank() {
    static const auto blank = std::make_shared<const SubtitleBlock>(0, 0.0, 0.0, std::string());
    return blank;
}

SRTParser::SRTParser(std::vector<SubtitleBlockPtr> list) : blocks(list.begin(), list.end()) {}

std::optional<double> SRTParser::ParseTimeSpan(std::string_view text) {
    text = Trim(text);
    size_t c1 = text.find(':');
    if (c1 == std::string_view::npos)
        return std::nullopt;
    size_t c2 = text.find(':', c1 + 1);
    if (c2 == std::string_view::npos)
        return std::nullopt;
    std::string_view secondsPart = text.substr(c2 + 1);
    std::string_view fraction;
    if (size_t dot = secondsPart.find('.'); dot != std::string_view::npos) {
        fraction = secondsPart.substr(dot + 1);
        secondsPart = secondsPart.substr(0, dot);
        if (fraction.empty())
            return std::nullopt;
    }
    auto h = Digits(text.substr(0, c1));
    auto m = Digits(text.substr(c1 + 1, c2 - c1 - 1));
    auto s = Digits(secondsPart);
    // Hours have no limit but the digit count. A third colon ends up in the seconds part, where
    // Digits rejects it.
    if (!h || !m || !s || *m > 59 || *s > 59)
        return std::nullopt;
    double seconds = double(*h) * 3600 + double(*m) * 60 + double(*s);
    if (!fraction.empty()) {
        if (fraction.size() > 7 || !Digits(fraction))
            return std::nullopt;
        // The digit count sets the scale: "00:01:02.500" gives 62 + 500 / 1000 = 62.5.
        seconds += double(*Digits(fraction)) / std::pow(10.0, double(fraction.size()));
    }
    return seconds;
}

std::vector<SubtitleBlockPtr> SRTParser::Parse(std::string_view text) {
    // A byte-order mark is the editor's, not the first index line's.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    enum class State { Index, Time, Text };
    State state = State::Index;
    std::vector<SubtitleBlockPtr> out;
    int index = 0;
    double from = 0, to = 0;
    std::string body;
    const std::vector<std::string_view> lines = SplitLines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        switch (state) {
        case State::Index:
            // Lines that are not a number are passed over, which skips extra blank lines and stray
            // text between blocks.
            if (auto n = ParseIndex(line)) {
                index = *n;
                state = State::Time;
            }
            break;
        case State::Time: {
            std::string timeLine(line);
            // SRT puts a comma before the milliseconds, while ParseTimeSpan looks for a dot.
            for (char& ch : timeLine)
                if (ch == ',')
                    ch = '.';
            std::vector<std::string_view> pieces;
            std::string_view rest = timeLine;
            while (true) {
                size_t arrow = rest.find("-->");
                std::string_view piece = rest.substr(0, arrow);
                if (!piece.empty())
                    pieces.push_back(piece);
                if (arrow == std::string_view::npos)
                    break;
                rest.remove_prefix(arrow + 3);
            }
            // Anything but two valid times leaves the state unchanged, so the next line is tried
            // as the time line of the same index.
            if (pieces.size() == 2) {
                auto a = ParseTimeSpan(pieces[0]);
                auto b = ParseTimeSpan(pieces[1]);
                if (a && b) {
                    from = *a;
                    to = *b;
                    state = State::Text;
                }
            }
            break;
        }
        case State::Text:
            // The empty line that closes a block adds its break as well: "Hi" and then "" gives
            // "Hi\r\n". A line of blanks is not empty and so does not end the block.
            if (!body.empty())
                body += "\r\n";
            body += line;
            if (line.empty() || i + 1 == lines.size()) {
                out.push_back(std::make_shared<const SubtitleBlock>(index, from, to, body));
                body.clear();
                state = State::Index;
            }
            break;
        }
    }
    return out;
}

std::optional<std::vector<SubtitleBlockPtr>> SRTParser::Load(const TextAsset* asset) {
    // A null asset gives no list at all, while an asset without valid blocks gives an empty one.
    if (!asset) {
        plat::Log::Error("Subtitle file is null");
        return std::nullopt;
    }
    return Parse(asset->text);
}

std::optional<SRTParser> SRTParser::FromAsset(const TextAsset* asset) {
    auto blocks = Load(asset);
    if (!blocks)
        return std::nullopt;
    return SRTParser(std::move(*blocks));
}

SubtitleBlockPtr SRTParser::GetForTime(double time) {
    if (blocks.empty())
        return nullptr;
    // The end time is exclusive: a block from 1 to 3 is dropped at 3. At most one block leaves per
    // call, so after a jump ahead the queue catches up over several calls.
    if (time >= blocks.front()->To()) {
        blocks.pop_front();
        if (blocks.empty())
            return nullptr;
    }
    const SubtitleBlockPtr& first = blocks.front();
    if (first->From() > time)
        return SubtitleBlock::Blank();
    return first;
}

} // namespace ghostline
