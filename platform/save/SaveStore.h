// The save file: typed values under string keys, held in memory and written to one JSON file
// on Sync (see SaveFormat.h for its text).
//
// Sync is atomic and durable (AtomicFile.h) and keeps the previous file as "<file>.bak". Only
// entries changed since the last sync are serialized again; the rest are copied from the last
// text, which after a load is the file as read (when it is laid out as this store writes). A sync
// with nothing changed since the file was last written or read writes nothing: putting a value
// equal to the stored one is no change. On
// open, a file that cannot be read as a save (not JSON, nested too deep, larger than a save
// may be) is moved aside under a dated name and the backup is loaded when it is sound;
// otherwise the store starts empty. A missing file with a backup beside it loads the backup
// too. One entry that cannot be read is dropped alone and the rest kept. Each time an error
// line names the file and what was wrong.
#pragma once

#include "platform/save/SaveFormat.h"
#include "platform/save/SaveValue.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct FileRead;

class SaveStore {
public:
    static constexpr std::string_view Extension = ".json";
    static constexpr std::string_view BackupSuffix = ".bak";

    // Opens "<dir>/<name>.json" (the folder is created). Never fails: a missing file opens an
    // empty store, a damaged one is recovered as described above.
    static std::unique_ptr<SaveStore> Open(const std::string& dir, const std::string& name);

    const std::string& Dir() const { return dir; }
    const std::string& FilePath() const { return path; }
    const std::string& BackupPath() const { return backupPath; }

    bool Has(std::string_view key) const { return entries.find(key) != entries.end(); }
    const SaveValue* Find(std::string_view key) const;
    void Put(std::string_view key, SaveValue value);
    // The same for a value of one of the kinds, copied only when it differs from the stored
    // one (callers save whole histories again on every save).
    template <class T>
    requires(SaveKindIndex<T>() < std::variant_size_v<SaveValue>) void Put(std::string_view key,
                                                                           const T& value) {
        auto it = entries.find(key);
        if (it == entries.end()) {
            Put(key, SaveValue(value));
            return;
        }
        // One look-up and one comparison; a value of the same kind is assigned in place,
        // reusing the old one's storage.
        if (T* held = std::get_if<T>(&it->second.value)) {
            if (*held == value)
                return;
            *held = value;
        } else {
            it->second.value.template emplace<T>(value);
        }
        MarkChanged(it->second);
    }
    bool Erase(std::string_view key);
    void Clear() {
        entries.clear();
        unsynced = true;
    }
    size_t Size() const { return entries.size(); }
    std::vector<std::string> Keys() const;

    // Reads key as T, one of the SaveValue alternatives. A missing key answers false, with an
    // error line when missingIsError; a key of another kind answers false with an error line
    // naming the key, its kind and the asked kind. Dynamic values (copied from dialogue
    // variables) read as bool, int or string when they hold one, and bool, int and string
    // entries read as dynamic values.
    template <class T> bool Get(std::string_view key, T& out, bool missingIsError) const;

    // Writes the whole map to the file when anything changed since the file last matched it;
    // false (and an error line) when it failed. A failed sync leaves the changes to the next.
    bool Sync();
    // Whether the next Sync writes: a key was put, changed or erased, or the file on disk is
    // not this map (none yet, or recovered from elsewhere).
    bool HasUnsyncedChanges() const { return unsynced; }
    // Why the last Sync failed (an errno value); 0 when it succeeded.
    int LastSyncErrno() const { return lastSyncErrno; }

    // The document Sync would write now (serializes changed entries).
    std::string BuildDocument();

private:
    struct Entry {
        SaveValue value;
        // Where the entry's text lies in `document`, valid when !dirty.
        size_t offset = 0;
        size_t length = 0;
        bool dirty = true;
    };

    SaveStore(std::string dir, const std::string& name);
    void LoadFromDisk();
    bool LoadBackup(const FileRead& backup);
    void Adopt(SaveEntries loaded);
    void AdoptText(std::string text);
    void BuildDocumentNow();
    void MarkChanged(Entry& entry) {
        entry.dirty = true;
        unsynced = true;
    }

    std::string dir;
    std::string path;
    std::string backupPath;
    std::map<std::string, Entry, std::less<>> entries;
    // The text last built: what the file holds after a successful sync, or the file as read.
    // Unchanged entries are copied from it into `spare`, changed ones written there, and the
    // two swap; both are reused, so their pages are not faulted in again.
    std::string document;
    std::string spare;
    int lastSyncErrno = 0;
    bool unsynced = true;
};

extern template bool SaveStore::Get(std::string_view, bool&, bool) const;
extern template bool SaveStore::Get(std::string_view, int32_t&, bool) const;
extern template bool SaveStore::Get(std::string_view, std::string&, bool) const;
extern template bool SaveStore::Get(std::string_view, DateTime&, bool) const;
extern template bool SaveStore::Get(std::string_view, std::vector<int32_t>&, bool) const;
extern template bool SaveStore::Get(std::string_view, std::vector<std::string>&, bool) const;
extern template bool SaveStore::Get(std::string_view, std::vector<SaveRecord>&, bool) const;
extern template bool SaveStore::Get(std::string_view, DynValue&, bool) const;

} // namespace plat
