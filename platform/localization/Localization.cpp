/*
 * Loads languages and term tables, switches the current language and looks texts up. A load goes
 * in stages: files are read to text, the language list is parsed, then the term tables are checked
 * against that list, and the members are replaced only when no stage reported an error. The
 * language index ties the state together: current and the places in each term's texts both count
 * along the languages list, so list and terms must be replaced together. Listeners are called once
 * the new state is in place.
 */
#include "platform/localization/Localization.h"

#include "platform/core/JsonReader.h"
#include "platform/core/Log.h"
#include "platform/fs/FileRead.h"
#include "platform/localization/CsvReader.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <map>
#include <sstream>

namespace plat {

namespace {

std::string LineColumn(int line, int column) {
    return std::to_string(line) + ":" + std::to_string(column);
}

std::string Quoted(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

// Reading goes on after a faulty entry, so one load can report several faults. An entry with a bad
// name, code or enabled value is left out, which also keeps it out of the duplicate check.
void ReadLanguageList(const JsonNode& root, std::vector<Language>& out) {
    if (!root.Exists())
        return; // did not parse
    if (!root.IsObject() || !root.Has("languages")) {
        root.Fail("expected an object with a list \"languages\"");
        return;
    }
    root.CheckKeys({"languages", "description"});
    JsonNode list = root.Get("languages");
    if (!list.IsArray() || list.Size() == 0) {
        list.Fail("expected a list of at least one language");
        return;
    }
    for (size_t i = 0; i < list.Size(); ++i) {
        JsonNode j = list.At(i);
        if (!j.IsObject()) {
            j.Fail("expected a language (an object with \"name\" and \"code\")");
            continue;
        }
        Language lang;
        bool ok = true;
        for (const JsonNode& member : j.Members()) {
            const std::string& key = member.Key();
            if (key == "name" || key == "code") {
                if (!member.IsString() || member.TextValue().empty()) {
                    member.Fail("expected a non-empty text");
                    ok = false;
                    continue;
                }
                (key == "name" ? lang.name : lang.code) = member.TextValue();
            } else if (key == "enabled") {
                if (!member.IsBool()) {
                    member.Fail("expected true or false");
                    ok = false;
                    continue;
                }
                lang.enabled = member.BoolValue();
            } else {
                member.Fail("unknown key " + Quoted(key));
            }
        }
        for (const char* key : {"name", "code"})
            if (!j.Member(key, true).Exists())
                ok = false;
        if (!ok)
            continue;
        // Compares with the entries before this one, so the later of two equal names is reported.
        // SetCurrentLanguage looks up by name or code and would only ever reach the first match.
        for (const Language& other : out) {
            if (other.name == lang.name)
                j.Get("name").Fail("language name " + Quoted(lang.name) + " is given twice");
            if (other.code == lang.code)
                j.Get("code").Fail("language code " + Quoted(lang.code) + " is given twice");
        }
        out.push_back(std::move(lang));
    }
}

// languages.json: {"languages": [{"name": "繁體中文", "code": "zh-TW"}, ...]}
std::vector<Language> ReadLanguages(std::string_view text, const std::string& file,
                                    std::vector<LocalizationError>& errors) {
    std::vector<Language> out;
    auto doc = JsonDocument::Parse(text, file);
    ReadLanguageList(doc->Root(), out);
    errors.insert(errors.end(), doc->Errors().begin(), doc->Errors().end());
    return out;
}

// Where a term was first defined, kept during a load to name that place when the term turns up
// again.
struct TermSource {
    std::string file;
    int line = 0;
};

// Adds one file's terms. The files of a load share sources, so a term repeated in another file is
// caught as well. A bad header drops the whole file, while a bad row is reported and reading goes
// on with the next.
void ReadTerms(const TermFile& tf, const std::vector<Language>& languages,
               std::unordered_map<std::string, std::vector<std::string>>& terms,
               std::map<std::string, TermSource>& sources, std::vector<LocalizationError>& errors) {
    auto error = [&](int line, int column, std::string message) {
        errors.push_back({tf.name, LineColumn(line, column), std::move(message)});
    };
    CsvResult csv = CsvReader::Read(tf.text);
    if (!csv.ok) {
        error(csv.errorLine, csv.errorColumn, csv.error);
        return;
    }
    if (csv.rows.empty()) {
        errors.push_back({tf.name, "", "empty file (expected a header row: Term,<codes>...)"});
        return;
    }
    // Header: Term, then language codes; a "Description" column is for translators only.
    const CsvRow& header = csv.rows[0];
    if (header[0].text != "Term") {
        error(header[0].line, header[0].column, "the first column must be headed \"Term\"");
        return;
    }
    // Maps each column to a language index. With the languages en and zh-TW, the header
    // Term,Description,zh-TW gives -1, -1, 1.
    std::vector<int> columnLanguage(header.size(), -1); // -1: ignored column
    bool headerOk = true;
    for (size_t c = 1; c < header.size(); ++c) {
        const CsvCell& cell = header[c];
        if (cell.text == "Description")
            continue;
        auto it = std::find_if(languages.begin(), languages.end(),
                               [&](const Language& l) { return l.code == cell.text; });
        if (it == languages.end()) {
            error(cell.line, cell.column,
                  "unknown language code " + Quoted(cell.text) + " (not in languages.json)");
            headerOk = false;
            continue;
        }
        int index = static_cast<int>(it - languages.begin());
        if (std::find(columnLanguage.begin(), columnLanguage.end(), index) !=
            columnLanguage.end()) {
            error(cell.line, cell.column, "language " + Quoted(cell.text) + " has two columns");
            headerOk = false;
            continue;
        }
        columnLanguage[c] = index;
    }
    if (!headerOk)
        return;
    for (size_t r = 1; r < csv.rows.size(); ++r) {
        const CsvRow& row = csv.rows[r];
        const CsvCell& termCell = row[0];
        // Must come before the cells are used: columnLanguage has one entry per header cell, and a
        // longer row would index past its end. A shorter row is accepted; the languages it lacks
        // stay empty.
        if (row.size() > header.size()) {
            const CsvCell& extra = row[header.size()];
            error(extra.line, extra.column,
                  "more cells than the header has columns (" + std::to_string(header.size()) + ")");
            continue;
        }
        if (termCell.text.empty()) {
            error(termCell.line, termCell.column, "empty term");
            continue;
        }
        if (auto seen = sources.find(termCell.text); seen != sources.end()) {
            error(termCell.line, termCell.column,
                  "term " + Quoted(termCell.text) + " is already defined in " + seen->second.file +
                      " line " + std::to_string(seen->second.line));
            continue;
        }
        // Sized by languages, not by columns, so each language index fits even where this file has
        // no column for it.
        std::vector<std::string> texts(languages.size());
        for (size_t c = 1; c < row.size(); ++c)
            if (columnLanguage[c] >= 0)
                texts[static_cast<size_t>(columnLanguage[c])] = row[c].text;
        sources[termCell.text] = {tf.name, termCell.line};
        terms.emplace(termCell.text, std::move(texts));
    }
}

} // namespace

std::vector<std::string> LocalizationLoad::ErrorLines() const {
    return plat::ErrorLines(errors);
}

Localization& Localization::Shared() {
    static Localization instance;
    return instance;
}

// Builds everything in locals, so a return with errors leaves the members untouched. On success
// the listeners may be called before it returns.
LocalizationLoad Localization::Load(std::string_view languagesJson, std::string_view languagesFile,
                                    const std::vector<TermFile>& termFiles) {
    LocalizationLoad load;
    std::vector<Language> langs =
        ReadLanguages(languagesJson, std::string(languagesFile), load.errors);
    if (!load.errors.empty())
        return load;
    std::unordered_map<std::string, std::vector<std::string>> table;
    std::map<std::string, TermSource> sources;
    for (const TermFile& tf : termFiles)
        ReadTerms(tf, langs, table, sources, load.errors);
    if (!load.errors.empty())
        return load;

    // Keep the current language across a reload when it still exists.
    std::string keep = CurrentLanguage();
    // The name was copied into keep because CurrentLanguage() returns a reference into the list
    // replaced here.
    languages = std::move(langs);
    terms.clear();
    for (auto& [term, texts] : table)
        terms.emplace(term, std::move(texts));
    reportedUnknown.clear();
    // Searches by name because the index may have shifted: if the current language moves from
    // place 2 to 0, current becomes 0 and no listener is called. If it is gone, or nothing was
    // loaded before, the first language becomes current and the listeners hear of it.
    auto it = std::find_if(languages.begin(), languages.end(),
                           [&](const Language& l) { return l.name == keep; });
    int previous = current;
    current = it == languages.end() ? 0 : static_cast<int>(it - languages.begin());
    if (previous < 0 || it == languages.end()) {
        // A copy, since a listener that loads again would replace the list during the calls.
        Language now = languages[static_cast<size_t>(current)];
        for (auto [id, listener] : std::vector(listeners))
            if (listener)
                listener(now);
    }
    return load;
}

// Looks only at the folder itself, not at subfolders. Unreadable CSV files are collected and
// refuse the load before anything is parsed.
LocalizationLoad Localization::LoadFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    LocalizationLoad load;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        load.errors.push_back({folder, "", "no such folder"});
        return load;
    }
    fs::path langPath = fs::path(folder) / "languages.json";
    FileRead langFile = ReadWholeFile(langPath.string());
    const std::string& langText = langFile.bytes;
    if (!langFile.ok) {
        load.errors.push_back({langPath.string(), "", "cannot be read"});
        return load;
    }
    std::vector<fs::path> csvPaths;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".csv")
            csvPaths.push_back(it->path());
    // The order of a directory listing is unspecified. Sorting fixes which file counts as the
    // first when two define the same term.
    std::sort(csvPaths.begin(), csvPaths.end());
    std::vector<TermFile> files;
    for (const fs::path& p : csvPaths) {
        FileRead file = ReadWholeFile(p.string());
        if (!file.ok) {
            load.errors.push_back({p.string(), "", "cannot be read"});
            continue;
        }
        files.push_back(TermFile{p.string(), std::move(file.bytes)});
    }
    if (!load.errors.empty())
        return load;
    return Load(langText, langPath.string(), files);
}

std::vector<Language> Localization::EnabledLanguages() const {
    std::vector<Language> out;
    for (const Language& l : languages)
        if (l.enabled)
            out.push_back(l);
    return out;
}

// A disabled language is accepted too; CurrentLanguageIndex() then answers -1.
bool Localization::SetCurrentLanguage(std::string_view nameOrCode) {
    auto byName = std::find_if(languages.begin(), languages.end(),
                               [&](const Language& l) { return l.name == nameOrCode; });
    auto it = byName != languages.end()
                  ? byName
                  : std::find_if(languages.begin(), languages.end(),
                                 [&](const Language& l) { return l.code == nameOrCode; });
    if (it == languages.end()) {
        Log::Warning("localization: no language named or coded " + Quoted(nameOrCode));
        return false;
    }
    int index = static_cast<int>(it - languages.begin());
    if (index == current)
        return true;
    // Set before the listeners run, so Translate() called inside one already uses the new
    // language.
    current = index;
    Language now = *it;
    // A listener may remove itself or others: call a copy.
    for (auto [id, listener] : std::vector(listeners))
        if (listener)
            listener(now);
    return true;
}

// The reference points into languages, or to a static empty string before the first load. A later
// load invalidates it, so keep a copy to hold on to the name.
const std::string& Localization::CurrentLanguage() const {
    static const std::string none;
    return current < 0 ? none : languages[static_cast<size_t>(current)].name;
}

const std::string& Localization::CurrentLanguageCode() const {
    static const std::string none;
    return current < 0 ? none : languages[static_cast<size_t>(current)].code;
}

// Counts the enabled languages before the current one, which gives its place in
// EnabledLanguages(). With en on, fr off and zh-TW on, current 2 gives 1.
int Localization::CurrentLanguageIndex() const {
    if (current < 0 || !languages[static_cast<size_t>(current)].enabled)
        return -1;
    int index = 0;
    for (int i = 0; i < current; ++i)
        if (languages[static_cast<size_t>(i)].enabled)
            ++index;
    return index;
}

// Ids count up from 1 and are not reused after a removal. Adding does not call the listener; it
// first hears of the next change.
int Localization::AddLanguageChangedListener(LanguageChanged listener) {
    int id = nextListenerId++;
    listeners.emplace_back(id, std::move(listener));
    return id;
}

// An unknown id does nothing. A listener removed while a change is being announced can still be
// called in that round, which runs over a copy, so what it captured must live until then.
void Localization::RemoveLanguageChangedListener(int id) {
    std::erase_if(listeners, [id](const auto& p) { return p.first == id; });
}

bool Localization::HasTerm(std::string_view term) const {
    return terms.find(term) != terms.end();
}

std::string Localization::Translate(std::string_view term) const {
    auto it = terms.find(term);
    if (it == terms.end()) {
        // insert answers true only the first time, which keeps the log to one warning per term
        // until a load clears the set.
        if (reportedUnknown.insert(std::string(term)).second)
            Log::Warning("localization: unknown term " + Quoted(term));
        return std::string(term);
    }
    const std::vector<std::string>& texts = it->second;
    // Each term has one text per language, so current is in range here. If the first language's
    // text is empty as well, the answer is an empty string, not the term.
    if (current >= 0 && !texts[static_cast<size_t>(current)].empty())
        return texts[static_cast<size_t>(current)];
    return texts.empty() ? std::string() : texts[0]; // the first language is the fallback
}

// Does not depend on the current language, searches disabled languages too and logs nothing for an
// unknown term.
std::optional<std::string> Localization::TryGetTranslation(std::string_view term,
                                                           std::string_view languageCode) const {
    auto it = terms.find(term);
    if (it == terms.end())
        return std::nullopt;
    for (size_t i = 0; i < languages.size(); ++i)
        if (languages[i].code == languageCode && !it->second[i].empty())
            return it->second[i];
    return std::nullopt;
}

// Works in a single pass and does not scan inserted arguments again, so an argument holding "{1}"
// stays as it is. With the one argument Bo, "Hi {0}, {2}" gives "Hi Bo, {2}".
std::string Localization::Format(std::string_view pattern, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(pattern.size());
    size_t i = 0;
    while (i < pattern.size()) {
        if (pattern[i] == '{') {
            size_t close = pattern.find('}', i + 1);
            if (close != std::string_view::npos && close > i + 1) {
                size_t n = 0;
                auto [p, ec] = std::from_chars(pattern.data() + i + 1, pattern.data() + close, n);
                // The number has to fill the braces completely: "{0}" counts, "{0:x}" does not.
                if (ec == std::errc() && p == pattern.data() + close && n < args.size()) {
                    out += args[n];
                    i = close + 1;
                    continue;
                }
            }
        }
        // Copies just one character, so a placeholder may begin right after a brace that was not
        // one: "{{0}}" with Bo gives "{Bo}".
        out.push_back(pattern[i]);
        ++i;
    }
    return out;
}

// Uses the stream's default of six significant digits: 2.0 gives "2" and 1234567.0 gives
// "1.23457e+06". Integers do not come through here; ToText writes them in full.
std::string Localization::NumberText(double v) {
    std::ostringstream ss;
    ss << v;
    return ss.str();
}

} // namespace plat
