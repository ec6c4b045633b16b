/*
 * Compares the languages of the term tables and looks up the terms that meeting reminders need.
 * CheckLocalizationTerms first hands each .csv of the localization folder to CheckTable, which
 * reads the rows itself and gives line and column in its messages. It then passes the sequence of
 * each dialogue entry to CheckNamedTerms, which asks the shared Localization instead, so its
 * answers depend on the terms held there at that moment. Both append to the caller's findings;
 * those about tables carry -1 for conversation and entry.
 */
#include "tools/story/lint/LocalizationCheck.h"

#include "platform/dialogue/sequencer/SequenceParser.h"
#include "platform/fs/FileRead.h"
#include "platform/localization/CsvReader.h"
#include "platform/localization/Localization.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace ghostline::story {

namespace {

// The placeholders a text fills in: {0}, {1}, ...
std::set<std::string> Placeholders(const std::string& text) {
    // A set, so order and repeats make no difference: "{1} of {0}, {0}" gives {0} and {1}.
    std::set<std::string> found;
    // The search goes on just after the opening brace, not after the closing one: in "{a{0}" the
    // first try reads "a{0" and fails, the second finds {0}.
    for (size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open + 1)) {
        size_t close = text.find('}', open);
        if (close == std::string::npos)
            break;
        std::string inside = text.substr(open + 1, close - open - 1);
        if (!inside.empty() &&
            std::all_of(inside.begin(), inside.end(), [](char c) { return c >= '0' && c <= '9'; }))
            found.insert("{" + inside + "}");
    }
    return found;
}

// An empty set becomes "none" so that the message still reads as a sentence.
std::string Join(const std::set<std::string>& items) {
    std::string out;
    for (const std::string& item : items)
        out += (out.empty() ? "" : " ") + item;
    return out.empty() ? "none" : out;
}

// Row 0 holds the language codes from its second cell on; in the other rows cell 0 is the term and
// the rest are its texts.
void CheckTable(const std::filesystem::path& path, const std::vector<std::string>& codes,
                std::vector<LintFinding>& findings) {
    plat::FileRead file = plat::ReadWholeFile(path.string());
    if (!file.ok)
        return; // the game's load reports an unreadable table
    plat::CsvResult csv = plat::CsvReader::Read(file.bytes);
    if (!csv.ok || csv.rows.empty())
        return; // so does it a malformed one
    auto place = [&](const plat::CsvCell& cell) {
        return std::to_string(cell.line) + ":" + std::to_string(cell.column) + ": ";
    };
    const plat::CsvRow& header = csv.rows[0];
    // For each language its cell index in a row, or -1 when the header lacks it. The scan does not
    // stop at a match, so the last of two equal headers counts.
    std::vector<int> column(codes.size(), -1);
    for (size_t c = 0; c < codes.size(); ++c) {
        for (size_t h = 1; h < header.size(); ++h)
            if (header[h].text == codes[c])
                column[c] = int(h);
        if (column[c] < 0)
            findings.push_back({path.string(), -1, -1,
                                place(header[0]) + "no column for the language " + codes[c]});
    }
    for (size_t r = 1; r < csv.rows.size(); ++r) {
        const plat::CsvRow& row = csv.rows[r];
        // Without a term there is nothing to name in a finding, so such a row is passed over even
        // if it holds texts.
        if (row.empty() || row[0].text.empty())
            continue;
        const std::string& term = row[0].text;
        std::optional<std::set<std::string>> first;
        std::string firstCode;
        for (size_t c = 0; c < codes.size(); ++c) {
            // The absent column was reported once for the whole table; reporting it per term would
            // bury the rest.
            if (column[c] < 0)
                continue;
            size_t at = size_t(column[c]);
            // A row can be shorter than the header; a cell beyond its end counts as an empty text.
            if (at >= row.size() || row[at].text.empty()) {
                findings.push_back(
                    {path.string(), -1, -1,
                     place(row[0]) + "the term \"" + term + "\" has no text in " + codes[c]});
                continue;
            }
            std::set<std::string> fills = Placeholders(row[at].text);
            // The first language that has a text is the yardstick for the later ones. With "{0}"
            // in the first, nothing in the second and "{1}" in the third, the second is reported
            // as having no text and the third as differing from the first.
            if (!first) {
                first = fills;
                firstCode = codes[c];
            } else if (fills != *first) {
                findings.push_back({path.string(), -1, -1,
                                    place(row[at]) + "the term \"" + term + "\" fills in " +
                                        Join(fills) + " in " + codes[c] + " but " + Join(*first) +
                                        " in " + firstCode});
            }
        }
    }
}

// A meeting's reminder: its title and its text, by the key SendToManager names.
constexpr const char* kScheduleMeeting = "ScheduleMeetAtLoc";
constexpr const char* kNotificationCategory = "ZAVForum/";
constexpr const char* kNotificationTitle = "ZAVForum/NotificationTitle";

// A command with the key Exam needs two terms: the common title and "ZAVForum/Exam_msg". The title
// is looked up again for each command, so a missing one is reported at each place that uses it.
void CheckNamedTerms(const plat::DialogueEntry& entry, std::string_view sequence,
                     std::vector<LintFinding>& findings) {
    const plat::Localization& terms = plat::Localization::Shared();
    for (const plat::SequenceCommand& command : plat::SequenceParser::Parse(sequence).commands) {
        if (command.name != "SendToManager" || command.params.size() < 2 ||
            command.params[0] != kScheduleMeeting)
            continue;
        const std::string& key = command.params[1];
        if (key.find_first_of("[]{}") != std::string::npos)
            continue; // built at run time
        for (const std::string& term :
             {std::string(kNotificationTitle), kNotificationCategory + key + "_msg"})
            if (!terms.HasTerm(term))
                findings.push_back({entry.source.file, entry.conversationId, entry.id,
                                    "sequence " + command.pos.ToString() + ": " + kScheduleMeeting +
                                        ": no term \"" + term + "\" in localization/"});
    }
}

} // namespace

void CheckLocalizationTerms(const LintContent& content, std::vector<LintFinding>& findings) {
    namespace fs = std::filesystem;
    std::vector<fs::path> tables;
    std::error_code ec;
    for (const fs::directory_entry& e :
         fs::directory_iterator(fs::path(content.dir) / "localization", ec))
        if (e.path().extension() == ".csv")
            tables.push_back(e.path());
    // Directory order is unspecified; sorting keeps the findings in the same order from run to
    // run.
    std::sort(tables.begin(), tables.end());
    for (const fs::path& table : tables)
        CheckTable(table, content.languageCodes, findings);
    for (const plat::Conversation& conversation : content.database.Conversations())
        for (const plat::DialogueEntry& entry : conversation.entries)
            CheckNamedTerms(entry, entry.sequence, findings);
}

} // namespace ghostline::story
