/*
 * Turns sequence text into a list of commands and a list of errors with their positions. A reader
 * moves one shared cursor through the text: its loop skips blanks and stray semicolons, then reads
 * a command with its parameters and optional start. Each reading step begins where the last one
 * left the cursor and reports malformed text by throwing. The loop catches that, records one
 * error, skips past the next semicolon outside quotes and carries on, so commands after that point
 * are still read.
 */
#include "platform/dialogue/sequencer/SequenceParser.h"

#include <charconv>
#include <cmath>

namespace plat {

std::string SourcePos::ToString() const {
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

std::string SequenceError::ToString() const {
    return pos.ToString() + ": " + message;
}

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool IsIdentStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsIdentChar(char c) {
    return IsIdentStart(c) || (c >= '0' && c <= '9');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// Thrown only inside this file, to unwind one malformed command to the recovery point.
struct Malformed {
    size_t offset;
    std::string message;
};

// Serves one text and one Run, which moves the result out. It holds only a view, so the text must
// stay alive until Run returns.
class Reader {
public:
    explicit Reader(std::string_view text) : text(text) {}

    SequenceParseResult Run() {
        // A byte-order mark that an editor put in front is not part of the sequence.
        if (text.substr(0, 3) == "\xEF\xBB\xBF") {
            i = 3;
            // The position count starts past the mark too, so its bytes add no column to places on
            // the first line.
            cached.offset = 3;
        }
        for (;;) {
            SkipSpace();
            if (AtEnd())
                break;
            if (Peek() == ';') {
                ++i; // an empty command between two ';' is nothing
                continue;
            }
            try {
                result.commands.push_back(Command());
            } catch (const Malformed& m) {
                result.errors.push_back({PosAt(m.offset), m.message});
                // Recovery ends beyond the command's first character even when that character was
                // the wrong one, so the loop cannot stall.
                Recover(m.offset);
            }
        }
        return std::move(result);
    }

private:
    bool AtEnd() const { return i >= text.size(); }
    char Peek() const { return i < text.size() ? text[i] : '\0'; }
    void SkipSpace() {
        while (!AtEnd() && IsSpace(text[i]))
            ++i;
    }

    static std::string Describe(char c) {
        if (c == '\0')
            return "the end of the sequence";
        if (c > ' ' && c < 0x7f)
            return std::string("'") + c + "'";
        return "an unexpected character";
    }

    [[noreturn]] void Fail(size_t at, std::string message) const {
        throw Malformed{at, std::move(message)};
    }

    std::string Identifier() {
        size_t start = i;
        while (!AtEnd() && IsIdentChar(text[i]))
            ++i;
        return std::string(text.substr(start, i - start));
    }

    // Reads a name, parameters in parentheses and an optional start after '@', with blanks allowed
    // between them. The closing ';' may be missing only at the end of the text: A() B() fails at
    // the B.
    SequenceCommand Command() {
        SequenceCommand cmd;
        size_t nameAt = i;
        if (!IsIdentStart(Peek()))
            Fail(i, "expected a command name, found " + Describe(Peek()));
        cmd.name = Identifier();
        cmd.pos = PosAt(nameAt);
        SkipSpace();
        if (Peek() != '(')
            Fail(i, "expected '(' after the command name '" + cmd.name + "', found " +
                        Describe(Peek()));
        ++i;
        cmd.params = Params(cmd.name);
        SkipSpace();
        if (Peek() == '@') {
            ++i;
            SkipSpace();
            Start(cmd);
            SkipSpace();
        }
        if (!AtEnd() && Peek() != ';')
            Fail(i, "expected ';' after the command '" + cmd.name + "', found " + Describe(Peek()));
        if (!AtEnd())
            ++i;
        return cmd;
    }

    // After the '('; consumes the closing ')'.
    std::vector<std::string> Params(const std::string& name) {
        std::vector<std::string> params;
        SkipSpace();
        // Only empty parentheses give no parameters. Once there is a comma, empty places count:
        // (a,) gives two parameters, the second an empty string.
        if (Peek() == ')') {
            ++i;
            return params;
        }
        for (;;) {
            SkipSpace();
            params.push_back(Peek() == '"' ? Quoted() : Unquoted(name));
            SkipSpace();
            char c = Peek();
            ++i;
            if (c == ')')
                return params;
            if (c != ',')
                Fail(i - 1, "expected ',' or ')' after a parameter of '" + name + "', found " +
                                Describe(c));
        }
    }

    // Runs to the next ',' or ')'; leaves it unread.
    std::string Unquoted(const std::string& name) {
        size_t start = i;
        for (; !AtEnd(); ++i) {
            char c = text[i];
            // The caller has skipped the blanks in front, so only the right end needs trimming.
            // Blanks inside stay: ( a b , c) gives "a b" and "c".
            if (c == ',' || c == ')')
                return std::string(TrimRight(text.substr(start, i - start)));
            if (c == ';')
                Fail(i, "expected ')' to close the parameters of '" + name + "'");
            if (c == '(' || c == '"')
                Fail(i, std::string("unexpected '") + c + "' in a parameter of '" + name +
                            "'; put such a parameter in double quotes");
        }
        Fail(i, "expected ')' to close the parameters of '" + name + "'");
    }

    // At the opening '"'; consumes the closing one. \" and \\ stand for " and \.
    std::string Quoted() {
        size_t open = i++;
        std::string out;
        for (; !AtEnd(); ++i) {
            char c = text[i];
            if (c == '"') {
                ++i;
                return out;
            }
            // Stepping over an escaped quote here keeps it from closing the parameter. A backslash
            // before any other character stays as text, so \n remains two characters.
            if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\'))
                c = text[++i];
            out += c;
        }
        Fail(open, "the quoted parameter is not closed");
    }

    // After the '@'.
    void Start(SequenceCommand& cmd) {
        size_t at = i;
        // Digits with at most one point are taken, so 2, 2.5, .5 and 2. are times. An exponent is
        // not: in @1e3 the number is 1, and the caller then fails on the e, where it expects ';'.
        if (IsDigit(Peek()) || Peek() == '.') {
            while (IsDigit(Peek()))
                ++i;
            if (Peek() == '.') {
                ++i;
                while (IsDigit(Peek()))
                    ++i;
            }
            std::string_view number = text.substr(at, i - at);
            if (number == ".")
                Fail(at, "expected a start time in seconds after '@'");
            double value = 0;
            auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
            // The shape has been checked by the scan, so what can still fail is the size, such as
            // a number too large for a double.
            if (ec != std::errc() || end != number.data() + number.size() || !std::isfinite(value))
                Fail(at, "the start time '" + std::string(number) + "' is out of range");
            cmd.start = StartKind::AtTime;
            cmd.startTime = value;
            return;
        }
        if (Peek() == '-')
            Fail(at, "a start time cannot be negative");
        if (!IsIdentStart(Peek()))
            Fail(at, "expected a start time in seconds or Message(Name) after '@', found " +
                         Describe(Peek()));
        std::string word = Identifier();
        if (word != "Message")
            Fail(at, "expected a start time in seconds or Message(Name) after '@', found '" + word +
                         "'");
        SkipSpace();
        if (Peek() != '(')
            Fail(i, "expected '(' after '@Message', found " + Describe(Peek()));
        ++i;
        SkipSpace();
        size_t nameAt = i;
        // An unquoted name also ends at a comma, so the check for ')' below is what rejects
        // @Message(a, b).
        std::string message = Peek() == '"' ? Quoted() : Unquoted("@Message");
        SkipSpace();
        if (Peek() != ')')
            Fail(i, "expected ')' after the message name, found " + Describe(Peek()));
        ++i;
        if (message.empty())
            Fail(nameAt, "the message name of '@Message' is empty");
        cmd.start = StartKind::OnMessage;
        cmd.startMessage = std::move(message);
    }

    // Skips the rest of a malformed command: up to and past the next ';' outside quotes.
    void Recover(size_t from) {
        bool quoted = false;
        // Scanning restarts at the failure, not at the cursor. If the failure is at an opening
        // quote, that quote is counted again, so a ';' inside the quotes does not end the
        // skipping; a quote that never closes takes the rest of the text with it.
        for (i = from; i < text.size(); ++i) {
            char c = text[i];
            if (quoted && c == '\\' && i + 1 < text.size())
                ++i;
            else if (c == '"')
                quoted = !quoted;
            else if (c == ';' && !quoted) {
                ++i;
                return;
            }
        }
    }

    // Offsets are asked for mostly in increasing order, so the count carries on from the last.
    SourcePos PosAt(size_t offset) {
        if (offset < cached.offset)
            cached = SourcePos{};
        for (size_t k = cached.offset; k < offset && k < text.size(); ++k) {
            unsigned char c = static_cast<unsigned char>(text[k]);
            if (c == '\n') {
                ++cached.line;
                cached.column = 1;
            } else if (c != '\r' && (c & 0xC0) != 0x80) {
                ++cached.column;
            }
        }
        cached.offset = offset;
        return cached;
    }

    std::string_view text;
    size_t i = 0;
    SourcePos cached;
    SequenceParseResult result;
};

} // namespace

// Each call has its own reader, so calls share no cursor or result.
SequenceParseResult SequenceParser::Parse(std::string_view text) {
    return Reader(text).Run();
}

} // namespace plat
