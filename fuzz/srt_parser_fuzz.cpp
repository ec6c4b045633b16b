// Feeds arbitrary text to the subtitle reader and checks what it answers:
// - times are finite and not negative; a block's text has CR LF between its lines and no
//   other line break;
// - writing the blocks back as a plain SubRip file and reading it again gives the same
//   indices, texts and times;
// - handing out blocks for a rising clock ends with none once every block has passed.
#include "media/SRTParser.h"
#include "platform/core/Log.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Check(bool ok) {
    if (!ok)
        std::abort();
}

bool OnlyCrLfBreaks(const std::string& s) {
    for (size_t k = 0; k < s.size(); ++k) {
        if (s[k] == '\r' && (k + 1 >= s.size() || s[k + 1] != '\n'))
            return false;
        if (s[k] == '\n' && (k == 0 || s[k - 1] != '\r'))
            return false;
    }
    return true;
}

std::string TimeText(double seconds) {
    const double whole = std::floor(seconds);
    const long long total = static_cast<long long>(whole);
    const long long fraction = std::llround((seconds - whole) * 1e7);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld,%07lld", total / 3600, total / 60 % 60,
                  total % 60, std::min(fraction, 9999999LL));
    return buf;
}

std::string WithoutFinalBreak(const std::string& s) {
    if (s.size() >= 2 && s.compare(s.size() - 2, 2, "\r\n") == 0)
        return s.substr(0, s.size() - 2);
    return s;
}

bool Close(double a, double b) {
    return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(a));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        plat::Log::SetStderrEnabled(false);
        return true;
    }();
    (void)quiet;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<ghostline::SubtitleBlockPtr> blocks = ghostline::SRTParser::Parse(text);

    std::string rewritten;
    double last = 0;
    for (const auto& b : blocks) {
        Check(std::isfinite(b->From()) && std::isfinite(b->To()));
        Check(b->From() >= 0 && b->To() >= 0);
        Check(OnlyCrLfBreaks(b->Text()));
        last = std::max(last, b->To());
        std::string body = WithoutFinalBreak(b->Text());
        // An empty line inside the text would end the block early: not a file one can write.
        if (body.find("\r\n\r\n") != std::string::npos || body.rfind("\r\n", 0) == 0)
            return 0;
        rewritten += std::to_string(b->Index()) + "\n" + TimeText(b->From()) + " --> " +
                     TimeText(b->To()) + "\n" + body + "\n\n";
    }
    std::vector<ghostline::SubtitleBlockPtr> again = ghostline::SRTParser::Parse(rewritten);
    Check(again.size() == blocks.size());
    for (size_t k = 0; k < again.size(); ++k) {
        Check(again[k]->Index() == blocks[k]->Index());
        Check(WithoutFinalBreak(again[k]->Text()) == WithoutFinalBreak(blocks[k]->Text()));
        Check(Close(again[k]->From(), blocks[k]->From()));
        Check(Close(again[k]->To(), blocks[k]->To()));
    }

    ghostline::SRTParser parser(blocks);
    const double past = last + 1;
    size_t calls = 0;
    while (parser.GetForTime(past))
        Check(++calls <= blocks.size());
    Check(parser.Remaining() == 0);
    return 0;
}
