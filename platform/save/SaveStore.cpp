#include "platform/save/SaveStore.h"

#include "platform/core/JsonLimits.h"
#include "platform/core/JsonText.h"
#include "platform/core/Log.h"
#include "platform/fs/FileRead.h"
#include "platform/fs/Paths.h"
#include "platform/save/AtomicFile.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

namespace plat {

namespace {

std::string Quoted(std::string_view key) {
    std::string q;
    q.reserve(key.size() + 2);
    q.push_back('"');
    q.append(key);
    q.push_back('"');
    return q;
}

// The dynamic-value bridge: dialogue variables are saved untyped, and keys that other code
// saved typed may be read back as dialogue variables.
template <class T> bool FromDynamic(const DynValue& d, T& out) {
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::string>) {
        if (auto* v = std::get_if<T>(&d)) {
            out = *v;
            return true;
        }
    } else if constexpr (std::is_same_v<T, int32_t>) {
        if (auto* v = std::get_if<double>(&d); v && std::trunc(*v) == *v &&
                                               *v >= std::numeric_limits<int32_t>::min() &&
                                               *v <= std::numeric_limits<int32_t>::max()) {
            out = int32_t(*v);
            return true;
        }
    }
    return false;
}

bool ToDynamic(const SaveValue& v, DynValue& out) {
    if (auto* b = std::get_if<bool>(&v))
        out = *b;
    else if (auto* i = std::get_if<int32_t>(&v))
        out = double(*i);
    else if (auto* s = std::get_if<std::string>(&v))
        out = *s;
    else
        return false;
    return true;
}

} // namespace

SaveStore::SaveStore(std::string folder, const std::string& name)
    : dir(std::move(folder)),
      path((std::filesystem::path(dir) / (name + std::string(Extension))).string()),
      backupPath(path + std::string(BackupSuffix)) {}

std::unique_ptr<SaveStore> SaveStore::Open(const std::string& dir, const std::string& name) {
    std::unique_ptr<SaveStore> store(new SaveStore(dir, name));
    Paths::EnsureDir(dir);
    store->LoadFromDisk();
    return store;
}

namespace {

// Reads a save file within the size a save may have; the error names the limit.
FileRead ReadSave(const std::string& path) {
    FileRead read = ReadWholeFile(path, JsonLimits::SaveFileBytes);
    if (read.tooLarge)
        read.error = JsonLimits::CheckSize(read.size, JsonLimits::SaveFileBytes);
    return read;
}

// Parses a save; entries that cannot be read are logged and left out, the rest kept.
std::optional<SaveEntries> ParseSave(const std::string& path, const FileRead& read,
                                     std::string& why, bool* droppedAny = nullptr) {
    if (!read.ok)
        return std::nullopt;
    std::vector<std::string> dropped;
    auto loaded = savefmt::ParseDocument(read.bytes, &why, &dropped);
    if (droppedAny)
        *droppedAny = !dropped.empty();
    if (loaded)
        for (const std::string& d : dropped)
            Log::Error("save file " + path + ": " + d + "; that key is dropped, the rest kept");
    return loaded;
}

} // namespace

void SaveStore::LoadFromDisk() {
    FileRead main = ReadSave(path);
    if (main.missing) {
        // The file is gone but its backup may not be (removed by hand, lost by the file
        // system): the backup is the player's progress, not a reason to start anew.
        FileRead backup = ReadSave(backupPath);
        if (backup.missing) {
            Log::Info("no save file " + path + " yet; starting with an empty save");
            return;
        }
        Log::Error("save file " + path + " is missing but its backup is there");
        if (!LoadBackup(backup))
            Log::Error("starting with an empty save");
        return;
    }
    std::string why = main.error;
    bool dropped = false;
    if (auto loaded = ParseSave(path, main, why, &dropped)) {
        const size_t read = loaded->size();
        Adopt(std::move(*loaded));
        // The file matches the map unless keys were dropped or repeated in it.
        unsynced = dropped || entries.size() != read;
        if (!unsynced)
            AdoptText(std::move(main.bytes));
        return;
    }
    std::string aside = MoveAside(path);
    Log::Error("save file " + path + " is damaged: " + why +
               (aside.empty() ? std::string() : "; moved to " + aside));
    if (!LoadBackup(ReadSave(backupPath)))
        Log::Error("starting with an empty save");
}

bool SaveStore::LoadBackup(const FileRead& backup) {
    if (backup.missing)
        return false;
    std::string why = backup.error;
    if (auto loaded = ParseSave(backupPath, backup, why)) {
        Adopt(std::move(*loaded));
        Log::Error("loaded the backup " + backupPath + " instead");
        // Put the sound copy back in place now, so that a launch that never syncs does not
        // come up empty.
        WriteFileAtomically(path, backup.bytes);
        return true;
    }
    if (backup.ok)
        Log::Error("the backup " + backupPath + " is damaged too: " + why);
    else
        Log::Error("cannot read the backup " + backupPath + ": " + why);
    return false;
}

void SaveStore::Adopt(SaveEntries loaded) {
    entries.clear();
    for (auto& [key, value] : loaded)
        entries.insert_or_assign(std::move(key), Entry{std::move(value)});
}

namespace {

// Whether text, which follows an object's opening brace in valid JSON, ends exactly where that
// object closes.
bool ClosesAtEnd(std::string_view text) {
    int depth = 1;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '{':
        case '[':
            ++depth;
            break;
        case '}':
        case ']':
            if (--depth == 0)
                return i + 1 == text.size();
            break;
        default:
            break;
        }
    }
    return false;
}

} // namespace

// Takes the text of the file just read as the text of its entries, so that the first sync
// after a load copies the unchanged ones instead of writing them again. Only for a file that
// matches the map (no key dropped or repeated). A file this store wrote has the head, one
// entry per line in key order, and the tail. Lines are taken in order while each is exactly
// one entry, with its entry's key and kind as they are written (its value was just read from
// it); otherwise every entry is written anew.
void SaveStore::AdoptText(std::string text) {
    std::string_view all(text);
    constexpr std::string_view head = savefmt::DocumentHead, tail = savefmt::DocumentTail;
    if (entries.empty() || all.size() < head.size() + tail.size() || !all.starts_with(head) ||
        !all.ends_with(tail))
        return;
    const size_t end = all.size() - tail.size();
    std::string prefix;
    size_t at = head.size();
    for (auto& [key, entry] : entries) {
        if (at > end)
            break;
        const size_t lineEnd = std::min(all.find('\n', at), end);
        // Every line but the last ends with the separator's comma.
        const bool last = lineEnd == end;
        if (!last && all[lineEnd - 1] != ',')
            break;
        std::string_view line = all.substr(at, (last ? end : lineEnd - 1) - at);
        prefix.clear();
        AppendJsonString(prefix, key);
        prefix += ":{\"kind\":\"";
        prefix += SaveKindName(entry.value);
        prefix += "\",\"value\":";
        if (!line.starts_with(prefix) || !ClosesAtEnd(line.substr(prefix.size())))
            break;
        entry.offset = at;
        entry.length = line.size();
        entry.dirty = false;
        at = lineEnd + 1;
    }
    // Taken only when every line was one entry: a line left over is a key the file repeats,
    // and which of its values was kept is the parser's choice, not this walk's.
    if (at != end + 1) {
        for (auto& [key, entry] : entries)
            entry.dirty = true;
        return;
    }
    document = std::move(text);
}

const SaveValue* SaveStore::Find(std::string_view key) const {
    auto it = entries.find(key);
    return it == entries.end() ? nullptr : &it->second.value;
}

void SaveStore::Put(std::string_view key, SaveValue value) {
    auto it = entries.find(key);
    if (it == entries.end()) {
        entries.emplace(std::string(key), Entry{std::move(value)});
        unsynced = true;
        return;
    }
    // Callers save whole histories again on every save; unchanged ones keep their text.
    if (it->second.value == value)
        return;
    it->second.value = std::move(value);
    MarkChanged(it->second);
}

bool SaveStore::Erase(std::string_view key) {
    auto it = entries.find(key);
    if (it == entries.end())
        return false;
    entries.erase(it);
    unsynced = true;
    return true;
}

std::vector<std::string> SaveStore::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(entries.size());
    for (const auto& [key, entry] : entries)
        keys.push_back(key);
    return keys;
}

template <class T> bool SaveStore::Get(std::string_view key, T& out, bool missingIsError) const {
    auto it = entries.find(key);
    if (it == entries.end()) {
        if (missingIsError)
            Log::Error("save key " + Quoted(key) + " does not exist");
        return false;
    }
    const SaveValue& v = it->second.value;
    if (auto* held = std::get_if<T>(&v)) {
        out = *held;
        return true;
    }
    if constexpr (std::is_same_v<T, DynValue>) {
        if (ToDynamic(v, out))
            return true;
    } else if (auto* dyn = std::get_if<DynValue>(&v)) {
        if (FromDynamic(*dyn, out))
            return true;
    }
    Log::Error("save key " + Quoted(key) + " holds " + SaveKindName(v) + ", not " +
               SaveKindNameOf<T>());
    return false;
}

template bool SaveStore::Get(std::string_view, bool&, bool) const;
template bool SaveStore::Get(std::string_view, int32_t&, bool) const;
template bool SaveStore::Get(std::string_view, std::string&, bool) const;
template bool SaveStore::Get(std::string_view, DateTime&, bool) const;
template bool SaveStore::Get(std::string_view, std::vector<int32_t>&, bool) const;
template bool SaveStore::Get(std::string_view, std::vector<std::string>&, bool) const;
template bool SaveStore::Get(std::string_view, std::vector<SaveRecord>&, bool) const;
template bool SaveStore::Get(std::string_view, DynValue&, bool) const;

void SaveStore::BuildDocumentNow() {
    // Unchanged entries that were neighbours in the old text are copied as one run.
    constexpr size_t Sep = savefmt::EntrySeparator.size();
    std::string& out = spare;
    size_t need = savefmt::DocumentHead.size() + savefmt::DocumentTail.size();
    for (const auto& [key, entry] : entries)
        need += Sep + (entry.dirty ? savefmt::EntrySizeHint(key, entry.value) : entry.length);
    out.clear();
    out.reserve(need);
    out += savefmt::DocumentHead;
    size_t runBegin = 0, runEnd = 0; // the pending run, in the old text
    bool inRun = false;
    auto flushRun = [&] {
        if (inRun)
            out.append(document, runBegin, runEnd - runBegin);
        inRun = false;
    };
    size_t runShift = 0; // new offset minus old offset within the pending run
    bool first = true;
    for (auto& [key, entry] : entries) {
        if (!entry.dirty) {
            if (inRun && entry.offset == runEnd + Sep) {
                runEnd = entry.offset + entry.length;
            } else {
                flushRun();
                if (!first)
                    out += savefmt::EntrySeparator;
                inRun = true;
                runBegin = entry.offset;
                runEnd = entry.offset + entry.length;
                runShift = out.size() - entry.offset; // wraps when it moves back: still exact
            }
            entry.offset += runShift;
        } else {
            flushRun();
            if (!first)
                out += savefmt::EntrySeparator;
            bool repaired = false;
            entry.offset = out.size();
            savefmt::AppendEntry(out, key, entry.value, &repaired);
            entry.length = out.size() - entry.offset;
            entry.dirty = false;
            if (repaired)
                Log::Warning("save key " + Quoted(key) +
                             ": text that is not valid UTF-8 was saved with U+FFFD in its place");
        }
        first = false;
    }
    flushRun();
    out += savefmt::DocumentTail;
    document.swap(spare);
}

std::string SaveStore::BuildDocument() {
    BuildDocumentNow();
    return document;
}

bool SaveStore::Sync() {
    if (!unsynced)
        return true; // the file already holds exactly this map
    Paths::EnsureDir(dir);
    // One contiguous write: many small vectored pieces cost the kernel more than the copy.
    BuildDocumentNow();
    lastSyncErrno = 0;
    const bool written = WriteFileAtomically(path, document, backupPath, &lastSyncErrno);
    unsynced = !written;
    return written;
}

} // namespace plat
