// Feeds arbitrary text to the sequence parser and checks what it answers:
// - every position lies inside the text and every command has a well-formed name;
// - writing the commands back in canonical form and reading them again gives the same
//   commands without errors;
// - the sequencer plays the text, takes a few frames and messages, and stops, without fault.
#include "platform/core/Log.h"
#include "platform/dialogue/sequencer/SequenceParser.h"
#include "platform/dialogue/sequencer/Sequencer.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Checks the sequence parser against itself, then drives the sequencer with the same text. Parsed
// commands and errors are tested for valid names, positions and start data; Write turns the
// commands into canonical text, and a second parse must give equal commands. Last, the raw text is
// played for eight frames and stopped. Check aborts on a false condition, which the fuzzer reports
// as a finding, and unlike assert it stays active under NDEBUG.
void Check(bool ok) {
    if (!ok)
        std::abort();
}

bool IsName(const std::string& s) {
    if (s.empty())
        return false;
    for (size_t k = 0; k < s.size(); ++k) {
        char c = s[k];
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        if (!letter && !(k > 0 && c >= '0' && c <= '9'))
            return false;
    }
    return true;
}

// Escapes just the quote and the backslash, so a"b is written as "a\"b"; other bytes, line breaks
// included, go out unchanged.
std::string Quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string Write(const std::vector<plat::SequenceCommand>& commands) {
    std::string out;
    for (const plat::SequenceCommand& c : commands) {
        out += c.name + "(";
        for (size_t k = 0; k < c.params.size(); ++k)
            out += (k ? ", " : "") + Quote(c.params[k]);
        out += ")";
        if (c.start == plat::StartKind::AtTime) {
            char buf[512];
            // Without a precision, to_chars writes enough digits to restore the exact value, so
            // start times can later be compared with ==. Fixed notation can need over 300
            // characters, hence the large buffer.
            auto r = std::to_chars(buf, buf + sizeof buf, c.startTime, std::chars_format::fixed);
            Check(r.ec == std::errc());
            out += "@" + std::string(buf, r.ptr);
        } else if (c.start == plat::StartKind::OnMessage) {
            out += "@Message(" + Quote(c.startMessage) + ")";
        }
        out += ";\n";
    }
    return out;
}

// Positions are left out because Write changes spacing and quoting, which moves the offsets.
bool SameIgnoringPositions(const plat::SequenceCommand& a, const plat::SequenceCommand& b) {
    return a.name == b.name && a.params == b.params && a.start == b.start &&
           a.startTime == b.startTime && a.startMessage == b.startMessage;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        plat::Log::SetStderrEnabled(false);
        return true;
    }();
    (void)quiet;
    std::string_view text(reinterpret_cast<const char*>(data), size);

    plat::SequenceParseResult parsed = plat::SequenceParser::Parse(text);
    for (const plat::SequenceCommand& c : parsed.commands) {
        Check(IsName(c.name));
        // A command begins at a real character, so its offset is below size; an error may also sit
        // at the very end, such as offset 5 in a 5-byte text.
        Check(c.pos.offset < size && c.pos.line >= 1 && c.pos.column >= 1);
        Check(text.substr(c.pos.offset, c.name.size()) == c.name);
        Check(c.start != plat::StartKind::AtTime || c.startTime >= 0);
        Check(c.start != plat::StartKind::OnMessage || !c.startMessage.empty());
    }
    for (const plat::SequenceError& e : parsed.errors) {
        Check(e.pos.offset <= size && e.pos.line >= 1 && e.pos.column >= 1);
        Check(!e.message.empty());
    }

    plat::SequenceParseResult again = plat::SequenceParser::Parse(Write(parsed.commands));
    Check(again.Ok());
    Check(again.commands.size() == parsed.commands.size());
    for (size_t k = 0; k < again.commands.size(); ++k)
        Check(SameIgnoringPositions(again.commands[k], parsed.commands[k]));

    plat::Sequencer seq;
    plat::SequenceHandle h = seq.Play(text, "fuzz");
    for (int frame = 0; frame < 8; ++frame) {
        seq.Update(0.25);
        // Messages are sent again on every frame, so commands waiting for one get several chances
        // to start.
        for (const plat::SequenceCommand& c : parsed.commands)
            if (c.start == plat::StartKind::OnMessage)
                seq.SendMessage(c.startMessage);
    }
    seq.StopAll();
    seq.Update(0.25);
    // Checked after one more update, so the handle must be finished even if the text had commands
    // still waiting.
    Check(!seq.IsPlaying(h));
    return 0;
}
