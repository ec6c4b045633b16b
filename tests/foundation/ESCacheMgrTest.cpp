/*
 * Drives the save cache against a temporary data folder and checks what it keeps in memory, what
 * reaches the disk and what it logs. Saved values go into an in-memory map, and SyncToStorage is
 * the step that writes that map to SaveData.json. Tests of a reload therefore sync, let the first
 * engine's scope end and read through a second engine, or open a SaveStore on the same folder to
 * see the file without the cache. The cache is either the one Instance creates or one placed by
 * hand with its settings applied first. Failed syncs are also reported through SaveHealth, whose
 * state is static and has to be reset around its test.
 */
#include "foundation/ESCacheMgr.h"
#include "foundation/ESVarSetter.h"
#include "foundation/SaveHealth.h"

#include "platform/core/Log.h"
#include "platform/fs/Paths.h"
#include "tests/platform/SaveTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <vector>

using ghostline::ESCacheMgr;
using ghostline::ESVarSetter;
using ghostline::LatLng;
using plat::LogCapture;
using plat::LogLevel;

namespace {

// GoogleTest builds a new fixture for each test, so every test starts with its own folder and no
// save carries over. The override is set in the constructor, before the test body can create a
// cache, because a cache takes its folder from it.
struct ESCacheMgrTest : ::testing::Test {
    savetest::TempDir dir;
    ESCacheMgrTest() { plat::Paths::SetDataDirOverride(dir.Path()); }
    // The destructor body runs before the members are destroyed, so the override is gone before
    // the folder it names.
    ~ESCacheMgrTest() override { plat::Paths::SetDataDirOverride({}); }

    std::string SaveFile() const { return dir / "SaveData.json"; }

    // A cache object as a scene places it: settings are applied before it wakes.
    static ESCacheMgr& Placed(plat::Engine& engine, bool initManually, bool keep = false,
                              const char* name = "cache") {
        plat::GameObject& obj = engine.CreateObject(name);
        // On an active object AddComponent would wake the cache at once, while both settings below
        // still had their defaults.
        obj.SetActive(false);
        auto& cache = obj.AddComponent<ESCacheMgr>();
        cache.initManually = initManually;
        cache.keepAcrossScenes = keep;
        // This wakes the cache. Without initManually it is open when Placed returns; with it, it
        // stays closed until Init or LoadFromStorage is called.
        obj.SetActive(true);
        return cache;
    }
};

// A small struct of the test's own that shows how a type outside the cache is stored in lists:
// ToSaveRecord turns it into named fields and FromSaveRecord rebuilds it, answering nullopt for a
// record it cannot use.
struct Notice {
    std::string text;
    int32_t id = 0;
    // The id is widened to int64_t here and FromSaveRecord asks for exactly that kind, so the two
    // must change together or the records would be refused.
    plat::SaveRecord ToSaveRecord() const { return {{{"text", text}, {"id", int64_t(id)}}}; }
    static std::optional<Notice> FromSaveRecord(const plat::SaveRecord& r) {
        auto* t = r.Find("text");
        auto* i = r.Find("id");
        // The kinds are checked before std::get, which would throw on a variant holding another
        // alternative. Narrowing the id afterwards loses nothing for records made by ToSaveRecord,
        // since it began as an int32_t.
        if (!t || !i || !std::holds_alternative<std::string>(*t) ||
            !std::holds_alternative<int64_t>(*i))
            return std::nullopt;
        return Notice{std::get<std::string>(*t), int32_t(std::get<int64_t>(*i))};
    }
    bool operator==(const Notice&) const = default;
};

} // namespace

TEST_F(ESCacheMgrTest, InstanceOpensTheDataFolderAndAFreshSaveAnswersDefaultsSilently) {
    plat::Engine engine;
    // Capturing starts before the first Instance call, so an error logged while opening a folder
    // without a save would be counted too.
    LogCapture log;
    ESCacheMgr& cache = ESCacheMgr::Instance();
    EXPECT_EQ(&ESCacheMgr::Instance(), &cache);
    EXPECT_EQ(cache.Owner().Name(), "ESCacheMgr");
    EXPECT_TRUE(cache.IsOpen());
    EXPECT_EQ(cache.StorageDir(), dir.Path());
    EXPECT_TRUE(cache.Load<std::vector<int32_t>>("CharacterOrder", {}).empty());
    EXPECT_EQ(cache.Load<int32_t>("ZAVPageProgress", 0), 0);
    EXPECT_FALSE(cache.KeyExists("CharacterOrder"));
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(ESCacheMgrTest, SaveIsVisibleAtOnceButReachesTheFileOnlyOnSync) {
    {
        // The inner scopes stand in for separate runs of the game: the engine and its cache end
        // with the block, and what the next engine sees can come only from the file.
        plat::Engine engine;
        ESCacheMgr& cache = ESCacheMgr::Instance();
        cache.Save("ZAVPageProgress", int32_t(3));
        EXPECT_TRUE(cache.KeyExists("ZAVPageProgress"));
        EXPECT_EQ(cache.Load<int32_t>("ZAVPageProgress"), 3);
        EXPECT_FALSE(std::filesystem::exists(SaveFile()));
    }
    {
        plat::Engine engine; // the unsynced value died with the process
        ESCacheMgr& cache = ESCacheMgr::Instance();
        EXPECT_FALSE(cache.KeyExists("ZAVPageProgress"));
        cache.Save("ZAVPageProgress", int32_t(4));
        EXPECT_TRUE(cache.SyncToStorage());
    }
    plat::Engine engine;
    EXPECT_EQ(ESCacheMgr::Instance().Load<int32_t>("ZAVPageProgress"), 4);
}

// One value of each kind goes out through a first engine and comes back through a second, so the
// answers are read from the file and not from the map that took the writes.
TEST_F(ESCacheMgrTest, EveryValueKindThroughTheCacheSurvivesAReload) {
    // The last field is a fraction of a second; a save that kept whole seconds only would fail the
    // comparison after the reload.
    const auto when = plat::DateTime::FromFields(2026, 12, 24, 20, 0, 5, 123456);
    const std::vector<LatLng> schools{{25.0330, 121.5654}, {-33.8688, 151.2093}};
    // The texts hold non-ASCII characters and embedded quotes, which must survive the writing and
    // parsing of the file.
    const std::vector<Notice> notices{{"新訊息", 1}, {"hi \"there\"", 2}};
    {
        plat::Engine engine;
        ESCacheMgr& c = ESCacheMgr::Instance();
        c.Save("ZAVHuntedMode", true);
        c.Save("ZAVPageProgress", int32_t(-7));
        c.Save("playerName", "小明");
        c.Save("MetaSchoolListUpdateTime", when);
        c.Save("dialog_3", std::vector<int32_t>{0, 5, 9});
        c.Save("MetaSchoolNames", std::vector<std::string>{"北一女中", "建國中學"});
        c.Save("MetaSchoolLocations", schools);
        c.Save("dialogSys_notificationMsgs", notices);
        c.Save("eyeOpen", plat::DynValue{true});
        // A number held by a DynValue may be read as an int: 2.0 comes back as 2 below, with no
        // error logged. A plain bool read as an int is a mismatch instead.
        c.Save("chapter", plat::DynValue{2.0});
        ASSERT_TRUE(c.SyncToStorage());
    }
    plat::Engine engine;
    LogCapture log;
    ESCacheMgr& c = ESCacheMgr::Instance();
    EXPECT_EQ(c.Load<bool>("ZAVHuntedMode"), true);
    EXPECT_EQ(c.Load<int32_t>("ZAVPageProgress"), -7);
    EXPECT_EQ(c.Load<std::string>("playerName"), "小明");
    EXPECT_EQ(c.Load<plat::DateTime>("MetaSchoolListUpdateTime"), when);
    EXPECT_EQ(c.Load<std::vector<int32_t>>("dialog_3"), (std::vector<int32_t>{0, 5, 9}));
    EXPECT_EQ(c.Load<std::vector<std::string>>("MetaSchoolNames"),
              (std::vector<std::string>{"北一女中", "建國中學"}));
    EXPECT_EQ(c.Load<std::vector<LatLng>>("MetaSchoolLocations"), schools);
    EXPECT_EQ(c.Load<std::vector<Notice>>("dialogSys_notificationMsgs"), notices);
    EXPECT_EQ(c.Load<plat::DynValue>("eyeOpen"), plat::DynValue{true});
    EXPECT_EQ(c.Load<int32_t>("chapter"), 2); // a dialogue variable read as an int
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);

    // LatLng is a record of `_latitude` then `_longitude`.
    auto records = c.Load<std::vector<plat::SaveRecord>>("MetaSchoolLocations");
    // The sizes are asserted, not just expected, because the lines after them index into the
    // vectors.
    ASSERT_EQ(records.size(), 2u);
    ASSERT_EQ(records[0].fields.size(), 2u);
    EXPECT_EQ(records[0].fields[0].first, "_latitude");
    EXPECT_EQ(records[0].fields[1].first, "_longitude");
}

TEST_F(ESCacheMgrTest, ALatLngRecordWithoutItsFieldsIsSkippedWithAnError) {
    {
        // As a hand-edited file could hold them: a broken record, and integer degrees.
        auto store = plat::SaveStore::Open(dir.Path(), ESCacheMgr::SaveFileName);
        // The first record is whole, the second lacks _longitude, the third holds _latitude as
        // text, and the fourth has integers in reverse order. Fields are found by name and
        // integers are accepted, so the list becomes {1.5, 2.5} and {7, 8}, while the second and
        // third records log one error each.
        store->Put("LibraryLocations",
                   std::vector<plat::SaveRecord>{
                       LatLng{1.5, 2.5}.ToSaveRecord(),
                       plat::SaveRecord{{{"_latitude", 5.0}}},
                       plat::SaveRecord{{{"_latitude", std::string("5")}, {"_longitude", 1.0}}},
                       plat::SaveRecord{{{"_longitude", int64_t(8)}, {"_latitude", int64_t(7)}}},
                   });
        ASSERT_TRUE(store->Sync());
    }
    plat::Engine engine;
    LogCapture log;
    auto list = ESCacheMgr::Instance().Load<std::vector<LatLng>>("LibraryLocations");
    EXPECT_EQ(list, (std::vector<LatLng>{{1.5, 2.5}, {7, 8}}));
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
    EXPECT_TRUE(log.Contains("a saved LatLng lacks a number _latitude or _longitude; skipped"));
}

// A missing key is an error only when the caller gives no default, whereas a value of the wrong
// kind is an error either way. Each case has its own LogCapture so that its lines do not mix with
// those of the case before.
TEST_F(ESCacheMgrTest, TypeMismatchAndMissingKeysAreLoggedAndAnswerNeutralValues) {
    plat::Engine engine;
    ESCacheMgr& c = ESCacheMgr::Instance();
    c.Save("hasShownMapExplain", true);
    {
        LogCapture log;
        EXPECT_EQ(c.Load<int32_t>("hasShownMapExplain"), 0);
        EXPECT_TRUE(log.Contains("save key \"hasShownMapExplain\" holds bool, not int"));
    }
    {
        LogCapture log;
        EXPECT_EQ(c.Load<int32_t>("hasShownMapExplain", 9), 9);
        EXPECT_EQ(log.Count(LogLevel::Error), 1u); // a mismatch is an error even with a default
    }
    {
        LogCapture log;
        EXPECT_EQ(c.Load<std::string>("playerName"), "");
        EXPECT_TRUE(log.Contains("save key \"playerName\" does not exist"));
    }
    {
        LogCapture log;
        EXPECT_EQ(c.Load<std::string>("playerName", "guest"), "guest");
        EXPECT_TRUE(log.Lines().empty());
    }
}

TEST_F(ESCacheMgrTest, WithInitManuallyTheCacheIsClosedUntilInit) {
    plat::Engine engine;
    ESCacheMgr& c = Placed(engine, /*initManually=*/true);
    EXPECT_FALSE(c.IsOpen());
    {
        LogCapture log;
        EXPECT_FALSE(c.KeyExists("playerName"));
        EXPECT_EQ(c.Load<int32_t>("ZAVPageProgress"), 0);
        EXPECT_EQ(c.Load<int32_t>("ZAVPageProgress", 2), 2);
        c.Save("playerName", "x");
        EXPECT_FALSE(c.SyncToStorage());
        // One error for each call above: KeyExists, both Loads, Save and SyncToStorage. A default
        // does not silence a Load on a closed cache, although it does for a missing key on an open
        // one.
        EXPECT_EQ(log.Count(LogLevel::Error), 5u);
        EXPECT_TRUE(
            log.Contains("ESCacheMgr: KeyExists \"playerName\" before the save cache is open"));
        EXPECT_TRUE(log.Contains("ESCacheMgr: Save \"playerName\" before the save cache is open"));
        EXPECT_TRUE(log.Contains("ESCacheMgr: SyncToStorage before the save cache is open"));
    }
    EXPECT_EQ(&ESCacheMgr::Instance(), &c); // found in the scene, not created again
    c.Init();
    EXPECT_TRUE(c.IsOpen());
    EXPECT_FALSE(c.KeyExists("playerName")); // the write before opening went nowhere
    c.Save("playerName", "x");
    EXPECT_TRUE(c.KeyExists("playerName"));
}

TEST_F(ESCacheMgrTest, LoadFromStorageTwiceKeepsTheFirstMap) {
    {
        auto store = plat::SaveStore::Open(dir.Path(), ESCacheMgr::SaveFileName);
        store->Put("a", int32_t(1));
        ASSERT_TRUE(store->Sync());
    }
    plat::Engine engine;
    ESCacheMgr& c = Placed(engine, /*initManually=*/true);
    // Opens the map without Init, reading a as 1 from the file.
    c.LoadFromStorage();
    c.Save("b", int32_t(2)); // unsynced
    {
        // Changes the file behind the open cache. If either call below read it again, a would
        // become 9 and the unsynced b would be lost.
        auto store = plat::SaveStore::Open(dir.Path(), ESCacheMgr::SaveFileName);
        store->Put("a", int32_t(9));
        ASSERT_TRUE(store->Sync());
    }
    c.LoadFromStorage();
    c.Init();
    EXPECT_EQ(c.Load<int32_t>("a"), 1);
    EXPECT_EQ(c.Load<int32_t>("b"), 2);
}

TEST_F(ESCacheMgrTest, ASecondCacheObjectIsNotRemoved) {
    // The cache's creation step has no duplicate check: both objects stay and open a map;
    // Instance keeps answering the first.
    plat::Engine engine;
    ESCacheMgr& first = Placed(engine, false, false, "a");
    ESCacheMgr& second = Placed(engine, false, false, "b");
    // Destruction is completed here, so a second cache that had removed itself would be missing
    // from the lookup below.
    engine.FlushDestroyed();
    EXPECT_FALSE(second.isDestroyed);
    EXPECT_TRUE(second.IsOpen());
    EXPECT_NE(engine.FindObject("b"), nullptr);
    EXPECT_EQ(&ESCacheMgr::Instance(), &first);
}

TEST_F(ESCacheMgrTest, AKeptCacheSurvivesASceneLoadWithItsUnsyncedWrites) {
    plat::Engine engine;
    ESCacheMgr& c = Placed(engine, false, /*keep=*/true);
    c.Save("isInMetaSchool", true);
    // No scene of this name is registered, but the load still ends the current scene and destroys
    // objects that are not kept. Nothing was synced, so the value read afterwards can only come
    // from the surviving object's memory.
    engine.LoadScene("MainGame");
    engine.FlushDestroyed();
    EXPECT_EQ(&ESCacheMgr::Instance(), &c);
    EXPECT_TRUE(c.Load<bool>("isInMetaSchool"));
}

TEST_F(ESCacheMgrTest, SetStorageDirChoosesTheFolderUntilTheCacheOpens) {
    savetest::TempDir other;
    plat::Engine engine;
    ESCacheMgr& c = Placed(engine, /*initManually=*/true);
    // The folder has to be chosen before Init, which opens the save there.
    c.SetStorageDir(other.Path());
    c.Init();
    c.Save("k", true);
    ASSERT_TRUE(c.SyncToStorage());
    EXPECT_TRUE(std::filesystem::exists(other / "SaveData.json"));
    LogCapture log;
    // Once the map is open the request is turned down with a warning and the folder stays, so
    // later syncs keep going to the place the map was read from.
    c.SetStorageDir(dir.Path());
    EXPECT_EQ(c.StorageDir(), other.Path());
    EXPECT_TRUE(log.Contains("the save cache is open in " + other.Path(), LogLevel::Warning));
}

TEST_F(ESCacheMgrTest, ImagesLiveBesideTheSaveAndDeletingKeysLeavesThem) {
    plat::Engine engine;
    ESCacheMgr& c = ESCacheMgr::Instance();
    plat::Image portrait = plat::Image::Filled(4, 3, 10, 20, 30, 40);
    ASSERT_TRUE(c.SaveImage(portrait, "ZAVPlayerPortrait.png"));
    // The same text serves as a key in the map and as a file name in the folder. The two are
    // independent: DeleteKey drops the map entry, and only DeleteImage removes the picture.
    c.Save("ZAVPlayerPortrait.png", true);
    c.DeleteKey("ZAVPlayerPortrait.png");
    EXPECT_FALSE(c.KeyExists("ZAVPlayerPortrait.png"));
    EXPECT_TRUE(c.ImageExists("ZAVPlayerPortrait.png"));
    EXPECT_TRUE(std::filesystem::exists(dir / "ZAVPlayerPortrait.png"));
    auto back = c.LoadImage("ZAVPlayerPortrait.png");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->rgba, portrait.rgba);
    LogCapture log;
    // A name that climbs out of the data folder is refused and logged, and nothing is saved.
    EXPECT_FALSE(c.SaveImage(portrait, "../ZAVPlayerPortrait.png"));
    EXPECT_TRUE(log.Contains("image store: save refused for \"../ZAVPlayerPortrait.png\""));
    EXPECT_TRUE(c.DeleteImage("ZAVPlayerPortrait.png"));
    EXPECT_FALSE(c.ImageExists("ZAVPlayerPortrait.png"));
}

// The setter holds one value per type, and conditionType picks which of them SetVal stores under
// conditionName. Reading the file through a separate store shows the kind that was written, with
// no conversion by the cache's Load.
TEST_F(ESCacheMgrTest, ESVarSetterWritesTheConfiguredValueByType) {
    using Type = ESVarSetter::ConditionType;
    plat::Engine engine;
    ESCacheMgr& c = ESCacheMgr::Instance();
    auto& setter = engine.CreateObject("setter").AddComponent<ESVarSetter>();
    setter.strVal = "open";
    setter.boolVal = true;
    setter.intVal = 42;

    struct Case {
        Type type;
        const char* key;
        plat::SaveValue expected; // value and kind as they must reach the file
    };
    const Case cases[] = {
        {Type::Str, "lockStr", std::string("open")},
        {Type::Boolean, "lockBool", true},
        {Type::Integer, "lockInt", int32_t(42)},
    };
    // A single setter is reconfigured for each case, so all three values stay set and a wrong
    // choice of value would show up in the file.
    for (const auto& k : cases) {
        setter.conditionName = k.key;
        setter.conditionType = k.type;
        setter.SetVal();
    }
    setter.conditionName = "lockOther";
    setter.conditionType = static_cast<Type>(3); // outside the enumeration: writes nothing
    setter.SetVal();
    ASSERT_TRUE(c.SyncToStorage());

    auto file = plat::SaveStore::Open(dir.Path(), ESCacheMgr::SaveFileName);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.key);
        const plat::SaveValue* v = file->Find(k.key);
        ASSERT_NE(v, nullptr);
        // The index is the variant's alternative, compared on its own so that a failure names the
        // kind that was stored.
        EXPECT_EQ(v->index(), k.expected.index()) << plat::SaveKindName(*v);
        EXPECT_TRUE(*v == k.expected);
    }
    // Three entries for three cases: the out-of-range type added none.
    EXPECT_EQ(file->Size(), 3u);
    EXPECT_FALSE(c.KeyExists("lockOther"));

    LogCapture log; // a bool key keeps its type: reading it as an int is a mismatch
    EXPECT_EQ(c.Load<int32_t>("lockBool"), 0);
    EXPECT_TRUE(log.Contains("save key \"lockBool\" holds bool, not int"));
}

TEST_F(ESCacheMgrTest, DeleteSaveFileRemovesTheFileAndBackupButNotImages) {
    plat::Engine engine;
    ESCacheMgr& c = ESCacheMgr::Instance();
    c.Save("playerName", "小明");
    ASSERT_TRUE(c.SyncToStorage());
    c.Save("ZAVPageProgress", int32_t(5));
    ASSERT_TRUE(c.SyncToStorage()); // now there is a backup as well
    ASSERT_TRUE(c.SaveImage(plat::Image::Filled(2, 2, 1, 2, 3), "bookShelf.jpg"));
    savetest::WriteText(SaveFile() + ".tmp", "{"); // left by a sync that a crash cut short

    c.DeleteSaveFile();
    EXPECT_FALSE(c.KeyExists("playerName"));
    // The exact listing shows that SaveData.json, its .bak and its .tmp are all gone and that the
    // picture alone remains.
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"bookShelf.jpg"}));
    ASSERT_TRUE(c.SyncToStorage()); // a later sync writes the emptied map, not the old one
    EXPECT_EQ(plat::SaveStore::Open(dir.Path(), ESCacheMgr::SaveFileName)->Size(), 0u);
}

TEST_F(ESCacheMgrTest, FailedSavesAreToldOnceRetriedAndReportedUntilOneSucceeds) {
    using ghostline::SaveHealth;
    // SaveHealth is static and outlives each test, so a failure remembered from an earlier one
    // could keep the first report here from being made.
    SaveHealth::Reset();
    std::vector<SaveHealth::Failure> told;
    SaveHealth::SetFailureHandler([&](const SaveHealth::Failure& f) { told.push_back(f); });
    plat::Engine engine;
    LogCapture log;
    ESCacheMgr& cache = ESCacheMgr::Instance();
    cache.Save("progress", int32_t(1));
    // A folder where the temporary copy goes: no write can succeed, not even as root.
    const std::string blocker = SaveFile() + ".tmp";
    std::filesystem::create_directory(blocker);
    // The handler is told at the first failure and stays quiet for the two repeats. A successful
    // sync ends that silence, which is why the later failure brings the count to two.
    for (int attempt = 0; attempt < 3; ++attempt)
        EXPECT_FALSE(cache.SyncToStorage());
    ASSERT_EQ(told.size(), 1u); // once, not at every try
    // A blocked path is neither a full disk nor a missing permission, so it falls under Other.
    EXPECT_EQ(told[0].kind, SaveHealth::FailureKind::Other);
    EXPECT_FALSE(told[0].detail.empty());
    EXPECT_TRUE(SaveHealth::LastSyncFailed());
    EXPECT_TRUE(log.Contains("progress cannot be saved"));

    std::filesystem::remove(blocker); // the next save moment writes what memory kept
    // Nothing was saved again in between: the failed syncs left the value pending, so this one
    // still has something to write.
    EXPECT_TRUE(cache.SyncToStorage());
    EXPECT_FALSE(SaveHealth::LastSyncFailed());
    EXPECT_NE(savetest::ReadText(SaveFile()).find("progress"), std::string::npos);

    std::filesystem::create_directory(blocker); // a new failure after a success is told again
    cache.Save("progress", int32_t(2)); // something to write: an unchanged map writes nothing
    EXPECT_FALSE(cache.SyncToStorage());
    EXPECT_EQ(told.size(), 2u);
    // The handler refers to the local vector told, so it must be removed before this test returns.
    SaveHealth::SetFailureHandler({});
    SaveHealth::Reset();
}

// KindOf groups error numbers by remedy: a full disk and a used-up quota both ask for space, a
// denied access and a read-only file system both count as no permission, and the remaining ones
// tried here fall under Other.
TEST(SaveHealthTest, FailuresAreSortedByWhatThePlayerCanDo) {
    using Kind = ghostline::SaveHealth::FailureKind;
    struct Case {
        int errorNumber;
        Kind kind;
    } cases[] = {{ENOSPC, Kind::DiskFull},     {EDQUOT, Kind::DiskFull},
                 {EACCES, Kind::NoPermission}, {EROFS, Kind::NoPermission},
                 {EIO, Kind::Other},           {EISDIR, Kind::Other}};
    for (const Case& c : cases)
        EXPECT_EQ(ghostline::SaveHealth::KindOf(c.errorNumber), c.kind) << c.errorNumber;
}
