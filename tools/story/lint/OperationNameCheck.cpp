/*
 * Parses both sequences of each dialogue entry and asks StoryOperations whether the first
 * parameter of each SendToManager command is connected. CheckSendToManagerOperations walks the
 * entries and CheckSequence judges one sequence, appending an error for each command that fails,
 * so a name used twice is reported twice.
 */
#include "tools/story/lint/OperationNameCheck.h"

#include "platform/dialogue/sequencer/SequenceParser.h"
#include "story/StoryOperations.h"

namespace ghostline::story {

namespace {

constexpr const char* kCommand = "SendToManager";

// A name built at run time (markup such as "[var=x]") cannot be judged here.
bool IsLiteral(const std::string& name) {
    return name.find_first_of("[]{}") == std::string::npos;
}

// "which" only labels the sequence in the message, as an entry has two and the position alone
// would not tell them apart.
void CheckSequence(const plat::DialogueEntry& entry, std::string_view sequence, const char* which,
                   std::vector<LintFinding>& findings) {
    // Malformed sequences are reported by the sequencer in play; only whole commands count.
    for (const plat::SequenceCommand& command : plat::SequenceParser::Parse(sequence).commands) {
        if (command.name != kCommand || command.params.empty())
            continue;
        const std::string& operation = command.params[0];
        // Empty names and names with markup are let through; only a fixed name can be looked up.
        if (operation.empty() || !IsLiteral(operation) || StoryOperations::IsConnected(operation))
            continue;
        findings.push_back({entry.source.file, entry.conversationId, entry.id,
                            std::string(which) + " " + command.pos.ToString() + ": " + kCommand +
                                ": no one handles the operation \"" + operation + "\""});
    }
}

} // namespace

void CheckSendToManagerOperations(const LintContent& content, std::vector<LintFinding>& findings) {
    for (const plat::Conversation& conversation : content.database.Conversations())
        for (const plat::DialogueEntry& entry : conversation.entries) {
            CheckSequence(entry, entry.sequence, "sequence", findings);
            CheckSequence(entry, entry.responseMenuSequence, "reply menu sequence", findings);
        }
}

} // namespace ghostline::story
