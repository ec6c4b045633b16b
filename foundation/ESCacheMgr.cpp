/*
 * Keeps one SaveStore of typed values open and passes keyed reads and writes to it. Awake, or Init
 * when initManually is set, opens the store through LoadFromStorage; until then each key call goes
 * through CheckOpen, which logs and refuses. Saves and deletes change the open map, and
 * SyncToStorage has to follow for them to reach the disk. Image calls go to an ImageStore on the
 * same StorageDir and need no open store.
 */
#include "foundation/ESCacheMgr.h"

#include <filesystem>

#include "foundation/SaveHealth.h"
#include "platform/core/Log.h"
#include "platform/fs/Paths.h"
#include "platform/save/ImageStore.h"

namespace ghostline {

void ESCacheMgr::Awake() {
    // The cache's own creation step in place of the base's: no duplicate check (a second
    // cache object stays and opens its own map), but the keep flag is honoured so that a kept
    // cache is not destroyed, with its unsynced writes, by a scene load.
    if (keepAcrossScenes)
        GetEngine().KeepAcrossScenes(Owner());
    // With initManually set the cache stays closed after Awake, and key calls log and answer
    // neutral values until Init runs.
    if (!isDestroyed && !initManually)
        LoadFromStorage();
}

void ESCacheMgr::OnDestroy() {
    // SyncToStorage is not called here, so whoever ends the scene has to sync first to keep recent
    // saves.
    SingletonDestroyed();
}

void ESCacheMgr::Init() {
    if (!isDestroyed)
        LoadFromStorage();
}

void ESCacheMgr::LoadFromStorage() {
    // A second call keeps the open store, since opening again would replace a map that may hold
    // values not yet synced.
    if (store)
        return;
    store = plat::SaveStore::Open(StorageDir(), SaveFileName);
}

bool ESCacheMgr::SyncToStorage() {
    if (!store) {
        plat::Log::Error("ESCacheMgr: SyncToStorage before the save cache is open");
        return false;
    }
    const bool ok = store->Sync();
    // Success is reported as well as failure, and the errno is read before another sync could
    // replace it.
    SaveHealth::ReportSync(ok, store->LastSyncErrno());
    return ok;
}

void ESCacheMgr::SetStorageDir(const std::string& dir) {
    if (store && dir != store->Dir())
        plat::Log::Warning("ESCacheMgr: the save cache is open in " + store->Dir() +
                           "; the folder " + dir + " is not used");
    // Stored even while a store is open, though StorageDir then answers the store's own folder.
    // With the store still closed, image calls use the new folder at once; an empty string goes
    // back to the data folder.
    storageDir = dir;
}

// The open store's folder wins, then the configured one, then the data folder. The result refers
// into this object or its store, so copy it if it must outlast them.
const std::string& ESCacheMgr::StorageDir() const {
    if (store)
        return store->Dir();
    if (!storageDir.empty())
        return storageDir;
    defaultDir = plat::Paths::DataDir();
    return defaultDir;
}

bool ESCacheMgr::CheckOpen(const char* operation, const std::string& key) const {
    if (store)
        return true;
    plat::Log::Error(std::string("ESCacheMgr: ") + operation + " \"" + key +
                     "\" before the save cache is open");
    return false;
}

bool ESCacheMgr::KeyExists(const std::string& key) const {
    return CheckOpen("KeyExists", key) && store->Has(key);
}

void ESCacheMgr::DeleteKey(const std::string& key) {
    if (CheckOpen("DeleteKey", key))
        store->Erase(key);
}

void ESCacheMgr::Put(const std::string& key, plat::SaveValue value) {
    if (CheckOpen("Save", key))
        store->Put(key, std::move(value));
}

// Each typed Save goes to the store's typed Put, which skips the copy of a value saved again
// unchanged.
void ESCacheMgr::Save(const std::string& key, bool value) {
    // A string literal would convert to bool and land here if the header had no const char*
    // overload.
    if (CheckOpen("Save", key))
        store->Put(key, value);
}
void ESCacheMgr::Save(const std::string& key, int32_t value) {
    if (CheckOpen("Save", key))
        store->Put(key, value);
}
void ESCacheMgr::Save(const std::string& key, const std::string& value) {
    if (CheckOpen("Save", key))
        store->Put(key, value);
}
void ESCacheMgr::Save(const std::string& key, const plat::DateTime& value) {
    if (CheckOpen("Save", key))
        store->Put(key, value);
}
void ESCacheMgr::Save(const std::string& key, const std::vector<int32_t>& value) {
    if (CheckOpen("Save", key))
        store->Put(key, value);
}
void ESCacheMgr::Save(const std::string& key, const std::vector<std::string>& value) {
    if (CheckOpen("Save", key))
        store->Put(key, value);
}
void ESCacheMgr::Save(const std::string& key, const plat::DynValue& value) {
    if (CheckOpen("Save", key))
        store->Put(key, value);
}

namespace {

template <class T>
bool LoadFrom(const plat::SaveStore& store, const std::string& key, T& out, bool missingIsError) {
    return store.Get(key, out, missingIsError);
}

} // namespace

bool ESCacheMgr::LoadInto(const std::string& key, bool& out, bool missingIsError) const {
    return CheckOpen("Load", key) && LoadFrom(*store, key, out, missingIsError);
}
bool ESCacheMgr::LoadInto(const std::string& key, int32_t& out, bool missingIsError) const {
    return CheckOpen("Load", key) && LoadFrom(*store, key, out, missingIsError);
}
bool ESCacheMgr::LoadInto(const std::string& key, std::string& out, bool missingIsError) const {
    return CheckOpen("Load", key) && LoadFrom(*store, key, out, missingIsError);
}
bool ESCacheMgr::LoadInto(const std::string& key, plat::DateTime& out, bool missingIsError) const {
    return CheckOpen("Load", key) && LoadFrom(*store, key, out, missingIsError);
}
bool ESCacheMgr::LoadInto(const std::string& key, std::vector<int32_t>& out,
                          bool missingIsError) const {
    return CheckOpen("Load", key) && LoadFrom(*store, key, out, missingIsError);
}
bool ESCacheMgr::LoadInto(const std::string& key, std::vector<std::string>& out,
                          bool missingIsError) const {
    return CheckOpen("Load", key) && LoadFrom(*store, key, out, missingIsError);
}
bool ESCacheMgr::LoadInto(const std::string& key, plat::DynValue& out, bool missingIsError) const {
    return CheckOpen("Load", key) && LoadFrom(*store, key, out, missingIsError);
}
// Fetches the raw records for the header's template, which converts them one by one and leaves out
// those FromSaveRecord rejects, so a list can come back shorter than it was saved.
bool ESCacheMgr::LoadInto(const std::string& key, std::vector<plat::SaveRecord>& out,
                          bool missingIsError) const {
    return CheckOpen("Load", key) && LoadFrom(*store, key, out, missingIsError);
}

bool ESCacheMgr::ImageExists(const std::string& name) const {
    return plat::ImageStore(StorageDir()).Exists(name);
}

bool ESCacheMgr::SaveImage(const plat::Image& image, const std::string& name) {
    return plat::ImageStore(StorageDir()).Save(image, name);
}

std::optional<plat::Image> ESCacheMgr::LoadImage(const std::string& name) const {
    return plat::ImageStore(StorageDir()).Load(name);
}

bool ESCacheMgr::DeleteImage(const std::string& name) {
    return plat::ImageStore(StorageDir()).Delete(name);
}

void ESCacheMgr::DeleteSaveFile() {
    if (!store) {
        plat::Log::Error("ESCacheMgr: DeleteSaveFile before the save cache is open");
        return;
    }
    // The store stays open but empty, so later saves and a sync start a new file.
    store->Clear();
    std::error_code ec;
    // The error_code overload does not throw, and a file already gone is no error, so each removal
    // is tried whatever the one before did.
    std::filesystem::remove(store->FilePath(), ec);
    std::filesystem::remove(store->BackupPath(), ec);
    // A sync cut short by a crash leaves its temporary copy of the old state behind.
    std::filesystem::remove(store->FilePath() + ".tmp", ec);
}

} // namespace ghostline
