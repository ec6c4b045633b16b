// Reads a dialogue entry's sequence text into a list of commands.
//
//     Delay(2)@1.5; PlayVideo(MC4517.mp4, true, true, true, 0)@Message(MsgSeen);
//
// Commands are separated by ';' (a trailing ';' is fine); each is Name(param, ...), optionally
// followed by a start: '@' seconds or '@Message(Name)'. docs/sequences.md is the writers' guide.
//
// The parser never fails as a whole: a malformed command is reported (position and what is
// wrong) and skipped up to the next ';', and the commands around it are still returned.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// A place in the sequence text. Lines and columns count from 1; columns count characters
// (UTF-8 code points), so they match what a writer sees in an editor.
struct SourcePos {
    size_t offset = 0; // bytes from the start of the text
    int line = 1;
    int column = 1;

    bool operator==(const SourcePos&) const = default;
    std::string ToString() const; // "line 2, column 5"
};

enum class StartKind {
    Immediate, // no '@': starts when the sequence starts
    AtTime,    // '@1.5': starts 1.5 s of game time after the sequence started
    OnMessage, // '@Message(Name)': starts when the sequencer receives that message
};

struct SequenceCommand {
    std::string name;
    std::vector<std::string> params; // trimmed, quotes removed; may be empty strings
    StartKind start = StartKind::Immediate;
    double startTime = 0;     // seconds, for AtTime
    std::string startMessage; // for OnMessage
    SourcePos pos;            // where the command's name begins

    bool operator==(const SequenceCommand&) const = default;
};

struct SequenceError {
    SourcePos pos;
    std::string message; // what is wrong, e.g. "expected ')' to close the parameters of 'Delay'"

    std::string ToString() const; // "line 1, column 9: expected ..."
};

struct SequenceParseResult {
    std::vector<SequenceCommand> commands;
    std::vector<SequenceError> errors;

    bool Ok() const { return errors.empty(); }
};

class SequenceParser {
public:
    static SequenceParseResult Parse(std::string_view text);
};

} // namespace plat
