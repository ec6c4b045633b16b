// The save cache: the game's persistent state as typed values under string keys, held in
// memory and written to the save file "SaveData" on SyncToStorage. Pictures live beside it as
// named files (the image store).
//
// Save and DeleteKey touch memory only. Load with a missing key or a key of another type logs
// an error and answers the neutral value; the form with a default answers the default
// silently for a missing key. Every key operation before the cache is open logs an error and
// answers the neutral value. The image store works on its folder whether or not the map is
// open, and deleting keys never touches it.
#pragma once

#include "foundation/LatLng.h"
#include "foundation/SceneSingleton.h"
#include "platform/image/Image.h"
#include "platform/save/SaveStore.h"

#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ghostline {

// A record type the cache can keep in lists: it converts to and from a SaveRecord.
template <class T>
concept SaveRecordType = requires(const T& t, const plat::SaveRecord& r) {
    { t.ToSaveRecord() } -> std::same_as<plat::SaveRecord>;
    { T::FromSaveRecord(r) } -> std::same_as<std::optional<T>>;
};

class ESCacheMgr : public SceneSingleton<ESCacheMgr> {
public:
    static constexpr const char* SaveFileName = "SaveData";

    bool initManually = false; // scene setting: start-up opens the cache later

    void Init();
    void LoadFromStorage();
    // Writes the whole map to the save file; false (and an error line) when it failed.
    bool SyncToStorage();
    bool IsOpen() const { return store != nullptr; }
    // Deletes the save file and its backup, and empties the open map with them, so that a
    // later sync cannot write the deleted state back. Images are left alone.
    void DeleteSaveFile();

    bool KeyExists(const std::string& key) const;
    void DeleteKey(const std::string& key);

    void Save(const std::string& key, bool value);
    void Save(const std::string& key, int32_t value);
    void Save(const std::string& key, const std::string& value);
    void Save(const std::string& key, const char* value) { Save(key, std::string(value)); }
    void Save(const std::string& key, const plat::DateTime& value);
    void Save(const std::string& key, const std::vector<int32_t>& value);
    void Save(const std::string& key, const std::vector<std::string>& value);
    void Save(const std::string& key, const plat::DynValue& value);
    template <SaveRecordType T> void Save(const std::string& key, const std::vector<T>& value) {
        std::vector<plat::SaveRecord> records;
        records.reserve(value.size());
        for (const T& v : value)
            records.push_back(v.ToSaveRecord());
        Put(key, plat::SaveValue(std::move(records)));
    }

    // Load<T>(key): T is bool, int32_t, std::string, plat::DateTime, std::vector<int32_t>,
    // std::vector<std::string>, plat::DynValue or std::vector<R> of a SaveRecordType R.
    template <class T> T Load(const std::string& key) const {
        T out{};
        LoadInto(key, out, /*missingIsError=*/true);
        return out;
    }
    template <class T> T Load(const std::string& key, const T& defaultValue) const {
        T out = defaultValue;
        if (!LoadInto(key, out, /*missingIsError=*/false))
            return defaultValue;
        return out;
    }

    // --- image store ---
    bool ImageExists(const std::string& name) const;
    bool SaveImage(const plat::Image& image, const std::string& name);
    std::optional<plat::Image> LoadImage(const std::string& name) const;
    bool DeleteImage(const std::string& name);

    // The folder holding the save file and the image store (the data folder by default).
    // Takes effect when the cache opens; the folder of an open cache stays.
    void SetStorageDir(const std::string& dir);
    const std::string& StorageDir() const;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Put(const std::string& key, plat::SaveValue value);
    bool LoadInto(const std::string& key, bool& out, bool missingIsError) const;
    bool LoadInto(const std::string& key, int32_t& out, bool missingIsError) const;
    bool LoadInto(const std::string& key, std::string& out, bool missingIsError) const;
    bool LoadInto(const std::string& key, plat::DateTime& out, bool missingIsError) const;
    bool LoadInto(const std::string& key, std::vector<int32_t>& out, bool missingIsError) const;
    bool LoadInto(const std::string& key, std::vector<std::string>& out, bool missingIsError) const;
    bool LoadInto(const std::string& key, plat::DynValue& out, bool missingIsError) const;
    bool LoadInto(const std::string& key, std::vector<plat::SaveRecord>& out,
                  bool missingIsError) const;
    template <SaveRecordType T>
    bool LoadInto(const std::string& key, std::vector<T>& out, bool missingIsError) const {
        std::vector<plat::SaveRecord> records;
        if (!LoadInto(key, records, missingIsError))
            return false;
        out.clear();
        for (const plat::SaveRecord& r : records)
            if (auto v = T::FromSaveRecord(r))
                out.push_back(*v);
        return true;
    }

    // True when open; otherwise logs that `operation` on key cannot run yet.
    bool CheckOpen(const char* operation, const std::string& key) const;

    std::unique_ptr<plat::SaveStore> store;
    std::string storageDir;
    mutable std::string defaultDir; // Paths::DataDir() as last answered
};

} // namespace ghostline
