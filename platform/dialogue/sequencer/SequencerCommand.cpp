/*
 * Gives commands their way to read parameters and to talk to the sequencer that owns them. The
 * parameter getters return the fallback when a value is absent or malformed, so a bad parameter
 * raises no error here. End, messages and continue requests are passed on only while the sequencer
 * pointer is set and the command has not been stopped.
 */
#include "platform/dialogue/sequencer/SequencerCommand.h"

#include "platform/core/Log.h"
#include "platform/dialogue/sequencer/Sequencer.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace plat {

std::string SequencerParams::GetString(size_t index, std::string_view fallback) const {
    return Has(index) ? values[index] : std::string(fallback);
}

double SequencerParams::GetDouble(size_t index, double fallback) const {
    if (!Has(index))
        return fallback;
    const std::string& s = values[index];
    const char* first = s.data();
    const char* last = s.data() + s.size();
    // from_chars accepts no leading '+', so it is skipped here to let "+1.5" read as 1.5.
    if (first != last && *first == '+')
        ++first;
    double value = 0;
    auto [end, ec] = std::from_chars(first, last, value);
    // The whole text must be used, so "2s" gives the fallback, as do "inf" and "nan".
    if (ec != std::errc() || end != last || !std::isfinite(value))
        return fallback;
    return value;
}

int SequencerParams::GetInt(size_t index, int fallback) const {
    // NaN can only mean failure, since GetDouble rejects it as a value. "3.0" gives 3 and "2.5"
    // the fallback; the range is checked because converting a larger double to int is undefined.
    double value = GetDouble(index, std::numeric_limits<double>::quiet_NaN());
    if (std::isnan(value) || value != std::trunc(value) ||
        value < double(std::numeric_limits<int>::min()) ||
        value > double(std::numeric_limits<int>::max()))
        return fallback;
    return int(value);
}

bool SequencerParams::GetBool(size_t index, bool fallback) const {
    if (!Has(index))
        return fallback;
    std::string lower;
    // tolower is undefined for negative char values, hence the cast.
    for (char c : values[index])
        lower += char(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "true" || lower == "1")
        return true;
    if (lower == "false" || lower == "0")
        return false;
    return fallback;
}

SequencerCommand::SequencerCommand() = default;
SequencerCommand::~SequencerCommand() = default;

void SequencerCommand::End() {
    if (ended || stopped)
        return;
    // Set before the call, because CheckFinished reads it.
    ended = true;
    if (sequencer)
        sequencer->CommandEnded(sequenceId);
}

void SequencerCommand::SendSequencerMessage(std::string_view message) {
    if (!sequencer || stopped)
        return;
    // When a command sends from outside any step, this Dispatch delivers the message before
    // returning; inside one, the message waits for the outermost step.
    Sequencer::Dispatch step(*sequencer, false);
    sequencer->QueueMessage(std::string(message));
}

void SequencerCommand::RequestContinue() {
    if (sequencer && !stopped)
        sequencer->QueueContinue(sequenceId);
}

double SequencerCommand::UnscaledDeltaTime() const {
    return sequencer ? sequencer->unscaledDelta : 0;
}

namespace {
std::string Line(const std::string& context, const SourcePos& pos, const std::string& name,
                 std::string_view text) {
    std::string out = context.empty() ? "sequence" : "sequence of " + context;
    out += ": " + pos.ToString() + ": " + name + ": ";
    out += text;
    return out;
}
} // namespace

void SequencerCommand::LogWarning(std::string_view text) const {
    Log::Warning(Line(context, position, name, text));
}

void SequencerCommand::LogError(std::string_view text) const {
    Log::Error(Line(context, position, name, text));
}

} // namespace plat
