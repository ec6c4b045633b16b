/*
 * Drives the save store through its whole cycle: values are put into a map in memory, Sync writes
 * the map as one JSON document, and a freshly opened store reads it back. Most tests close the
 * first store before opening the second, so that the file alone carries the values. Others damage,
 * remove or rewrite the file between the two and check which copy loads, what is moved aside and
 * what is logged. The last ones compare the exact bytes, because Sync may reuse the text of
 * unchanged entries.
 */
#include "platform/save/SaveStore.h"

#include "platform/core/JsonLimits.h"
#include "platform/core/Log.h"
#include "platform/save/AtomicFile.h"
#include "platform/time/Clock.h"
#include "tests/platform/SaveTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

using namespace plat;
using savetest::ReadText;
using savetest::TempDir;
using savetest::WriteText;

namespace {

// The base of the file names: the store adds .json for the save itself, and .json.bak and
// .json.tmp for the backup and the file being written.
constexpr const char* Name = "SaveData";

// Keeps the fields in the order given, which the reload test relies on, and lets the tables below
// write a record as a plain list of pairs.
SaveRecord Rec(std::vector<std::pair<std::string, SaveField>> fields) {
    return SaveRecord{std::move(fields)};
}

// The value is already the variant the store holds, so its index tells the kind that must come
// back.
struct KindCase {
    const char* key;
    SaveValue value;
};

// Every kind, with the values at the edges of what its text form must carry.
std::vector<KindCase> EveryKind() {
    // JSON has no literal for infinity, so these values check the special form the file needs for
    // them.
    const double inf = std::numeric_limits<double>::infinity();
    // The explicit types choose the kind: int32_t(0) is stored as an int, DynValue{3.0} as a
    // dynamic number. Negative zero and NaN are left out because the table is compared with ==;
    // they have a test of their own.
    return {
        {"boolTrue", true},
        {"boolFalse", false},
        {"intZero", int32_t(0)},
        {"intMin", std::numeric_limits<int32_t>::min()},
        {"intMax", std::numeric_limits<int32_t>::max()},
        {"stringEmpty", std::string()},
        {"stringEscapes", std::string("quote\" back\\ nl\n tab\t bell\x07 del\x7f")},
        {"stringCjk", std::string("幽靈線 ゴースト 👻")},
        {"dateMicros", DateTime::FromFields(2026, 12, 24, 20, 0, 5, 250001)},
        {"dateMidnight", DateTime::FromFields(2018, 12, 21)},
        {"dateYearZero", DateTime::FromFields(0, 1, 1)},
        {"dateFarFuture", DateTime::FromFields(12000, 6, 1, 1, 2, 3, 4)},
        {"dateBeforeYearZero", DateTime::FromFields(-5, 3, 1)},
        {"intListEmpty", std::vector<int32_t>{}},
        {"intList", std::vector<int32_t>{3, -1, 0, std::numeric_limits<int32_t>::min(), 77}},
        {"stringList", std::vector<std::string>{"", "a,b", "\"x\"", "行"}},
        {"recordList",
         std::vector<SaveRecord>{
             Rec({{"_latitude", 25.0330}, {"_longitude", 121.5654}}),
             Rec({{"z", int64_t(std::numeric_limits<int64_t>::min())},
                  {"a", int64_t(std::numeric_limits<int64_t>::max())},
                  {"m", true},
                  {"s", std::string("t\"x")}}),
             Rec({{"whole", 5.0}, {"tiny", 5e-324}, {"huge", 1e300}, {"inf", inf}, {"ninf", -inf}}),
             Rec({}),
         }},
        {"dynNil", DynValue{}},
        {"dynBool", DynValue{true}},
        {"dynNumber", DynValue{2.5}},
        {"dynWholeNumber", DynValue{3.0}},
        {"dynInf", DynValue{inf}},
        {"dynString", DynValue{std::string("MP1130_done")}},
        {"key with \"quotes\" and 中文", int32_t(1)},
    };
}

// Each test has its own folder. Calling Open again on it stands for the next start of the program,
// since the new store knows only what is on disk.
struct SaveStoreTest : ::testing::Test {
    TempDir dir;
    std::unique_ptr<SaveStore> Open() { return SaveStore::Open(dir.Path(), Name); }
    std::string MainPath() const { return dir / "SaveData.json"; }
};

} // namespace

TEST_F(SaveStoreTest, EveryKindComesBackWithItsTypeAfterSyncAndReload) {
    auto cases = EveryKind();
    {
        auto store = Open();
        for (const auto& c : cases)
            store->Put(c.key, c.value);
        ASSERT_TRUE(store->Sync());
    }
    LogCapture log;
    auto reloaded = Open();
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    // With the lookups below this shows that no key was lost and none was added.
    EXPECT_EQ(reloaded->Size(), cases.size());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Find answers null for a key that is not there, so the pointer is asserted before it is
        // read.
        const SaveValue* v = reloaded->Find(c.key);
        ASSERT_NE(v, nullptr);
        // A difference in kind would fail the next line too; checked here, the message names the
        // kind that was read.
        EXPECT_EQ(v->index(), c.value.index()) << SaveKindName(*v);
        EXPECT_TRUE(*v == c.value);
    }
    // Equality hides what these must keep: a floating-point field that holds a whole number
    // stays floating point, and the order of a record's fields stays as saved.
    const auto& records = std::get<std::vector<SaveRecord>>(*reloaded->Find("recordList"));
    // Had 5.0 been written as 5, it would be read back as an integer.
    EXPECT_TRUE(std::holds_alternative<double>(*records[2].Find("whole")));
    // "z" was put before "a", so sorting the fields by name on the way would show here.
    EXPECT_EQ(records[1].fields[0].first, "z");
    EXPECT_EQ(records[1].fields[1].first, "a");
}

TEST_F(SaveStoreTest, NegativeZeroAndNaNSurviveAReload) {
    {
        auto store = Open();
        // Neither value can be checked with ==: -0.0 equals 0.0, and NaN does not equal itself.
        // Hence signbit and isnan after the reload.
        store->Put("r", std::vector<SaveRecord>{Rec({{"nz", -0.0}, {"nan", std::nan("")}})});
        store->Put("d", DynValue{std::nan("")});
        ASSERT_TRUE(store->Sync());
    }
    auto store = Open();
    const auto& r = std::get<std::vector<SaveRecord>>(*store->Find("r"))[0];
    EXPECT_TRUE(std::signbit(std::get<double>(*r.Find("nz"))));
    EXPECT_TRUE(std::isnan(std::get<double>(*r.Find("nan"))));
    EXPECT_TRUE(std::isnan(std::get<double>(std::get<DynValue>(*store->Find("d")))));
}

TEST_F(SaveStoreTest, TextThatIsNotUtf8IsRepairedSoTheFileStaysReadable) {
    {
        auto store = Open();
        // The literal is split because a hex escape takes every hex digit that follows: the b of
        // "byte" would become part of \xff.
        store->Put("name", std::string("bad\xff"
                                       "byte\xe4\xb8"));
        store->Put("ok", std::string("fine"));
        // The capture starts after the puts, so the warning comes from Sync, where the text is
        // written out.
        LogCapture log;
        ASSERT_TRUE(store->Sync());
        EXPECT_TRUE(
            log.Contains("save key \"name\": text that is not valid UTF-8", LogLevel::Warning));
    }
    LogCapture log;
    auto store = Open();
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    // Each bad byte is replaced by one U+FFFD: one for \xff, and two for \xe4\xb8, the start of a
    // three-byte character that is cut off.
    EXPECT_EQ(std::get<std::string>(*store->Find("name")), "bad\xEF\xBF\xBD"
                                                           "byte\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(std::get<std::string>(*store->Find("ok")), "fine");
}

TEST_F(SaveStoreTest, SyncWritesChangesMadeAfterEarlierSyncs) {
    auto store = Open();
    store->Put("hist", std::vector<int32_t>{1, 2});
    store->Put("gone", true);
    store->Put("same", std::string("x"));
    ASSERT_TRUE(store->Sync());
    store->Put("hist", std::vector<int32_t>{1, 2, 3}); // changed after its text was cached
    store->Put("same", std::string("x"));              // saved again unchanged
    store->Erase("gone");
    store->Put("new", int32_t(4));
    ASSERT_TRUE(store->Sync());

    auto reloaded = Open();
    // The keys come back sorted, not in the order they were put, and the erased one stays gone.
    EXPECT_EQ(reloaded->Keys(), (std::vector<std::string>{"hist", "new", "same"}));
    EXPECT_EQ(std::get<std::vector<int32_t>>(*reloaded->Find("hist")),
              (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(std::get<std::string>(*reloaded->Find("same")), "x");
}

namespace {

// The file's identity: an atomic write replaces the inode, any write moves the time.
struct FileStamp {
    ino_t inode = 0;
    struct timespec mtime {};
    bool operator==(const FileStamp& o) const {
        return inode == o.inode && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec;
    }
};
// A file that is not there gives the zero stamp, so two looks at a missing file compare equal.
FileStamp Stamp(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return {};
    return {st.st_ino, st.st_mtim};
}

} // namespace

// A sync writes only when the map differs from the file: after a sync, after reopening, and
// after saving values equal to the stored ones it leaves the file (and its backup) alone.
TEST_F(SaveStoreTest, ASyncWithNothingChangedWritesNothing) {
    struct Case {
        const char* name;
        bool reopen;                            // sync again from a freshly opened store
        std::function<void(SaveStore&)> change; // what happens before the second sync
        bool writes;
    };
    // Putting a value equal to the stored one does not count as a change, even in a store that has
    // just been reopened and knows the old value from the file.
    const std::vector<Case> cases = {
        {"nothing", false, [](SaveStore&) {}, false},
        {"nothing after reopening", true, [](SaveStore&) {}, false},
        {"equal values again", true,
         [](SaveStore& s) {
             s.Put("hist", std::vector<int32_t>{1, 2, 3});
             s.Put("n", int32_t(7));
             s.Put("dyn", SaveValue(DynValue{std::string("x")}));
         },
         false},
        {"a history grew", false,
         [](SaveStore& s) {
             s.Put("hist", std::vector<int32_t>{1, 2, 3, 4});
         },
         true},
        {"a value changed after reopening", true, [](SaveStore& s) { s.Put("n", int32_t(8)); },
         true},
        {"a key added", false, [](SaveStore& s) { s.Put("new", true); }, true},
        {"a key erased", true, [](SaveStore& s) { s.Erase("n"); }, true},
        {"everything cleared", false, [](SaveStore& s) { s.Clear(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder, so the files of the case before are removed; remove does not
        // fail when there is nothing to remove.
        std::filesystem::remove(MainPath());
        std::filesystem::remove(MainPath() + ".bak");
        auto store = Open();
        EXPECT_TRUE(store->HasUnsyncedChanges()); // no file yet: the first sync makes it
        store->Put("hist", std::vector<int32_t>{1, 2, 3});
        store->Put("n", int32_t(7));
        store->Put("dyn", SaveValue(DynValue{std::string("x")}));
        ASSERT_TRUE(store->Sync());
        if (c.reopen)
            store = Open();
        // Taken after the reopening and before the change, so a difference can only come from the
        // change and the second sync.
        const FileStamp before = Stamp(MainPath());
        const std::vector<std::string> files = dir.Files();
        ::usleep(20'000); // past the file system's time resolution
        c.change(*store);
        // Must be asked before Sync, after which it is false in every case.
        EXPECT_EQ(store->HasUnsyncedChanges(), c.writes);
        ASSERT_TRUE(store->Sync());
        // Equal stamps mean that the file was neither replaced nor written to, so they are
        // expected exactly where the case writes nothing.
        EXPECT_EQ(Stamp(MainPath()) == before, !c.writes);
        if (!c.writes) {
            EXPECT_EQ(dir.Files(), files); // the backup is not rotated either
        }
        EXPECT_FALSE(store->HasUnsyncedChanges());
    }
}

TEST_F(SaveStoreTest, SyncKeepsThePreviousFileAsBackupAndLeavesNoTemporaryFile) {
    auto store = Open();
    store->Put("a", int32_t(1));
    ASSERT_TRUE(store->Sync());
    // The first sync had no earlier file to keep, so there is no backup yet.
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"SaveData.json"}));
    store->Put("a", int32_t(2));
    ASSERT_TRUE(store->Sync());
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"SaveData.json", "SaveData.json.bak"}));

    // Parsed directly instead of through a store, so that looking at the files cannot change them.
    // The null pointer says that no error text is wanted.
    auto backup = savefmt::ParseDocument(ReadText(store->BackupPath()), nullptr);
    ASSERT_TRUE(backup);
    // The backup is one sync behind: it holds 1 while the main file holds 2.
    EXPECT_TRUE(backup->at(0).second == SaveValue(int32_t(1)));
    auto main = savefmt::ParseDocument(ReadText(MainPath()), nullptr);
    ASSERT_TRUE(main);
    EXPECT_TRUE(main->at(0).second == SaveValue(int32_t(2)));
}

TEST_F(SaveStoreTest, AnUnreadableEntryIsDroppedAloneAndTheRestKept) {
    {
        auto store = Open();
        store->Put("name", std::string("Ann"));
        store->Put("seen", DateTime::FromFields(2026, 12, 24, 20));
        store->Put("progress", int32_t(3));
        ASSERT_TRUE(store->Sync());
    }
    std::string text = ReadText(MainPath());
    const std::string date = "2026-12-24T20:00:00";
    // The text stays valid JSON; only the date is impossible, with month 13, day 45 and hour 99.
    // If the file spelled the date differently, find would give npos and replace would throw, so
    // the test cannot pass without the damage.
    text.replace(text.find(date), date.size(), "2026-13-45T99:00:00");
    WriteText(MainPath(), text);

    LogCapture log;
    auto store = Open();
    EXPECT_FALSE(store->Has("seen"));
    std::string name;
    int32_t progress = 0;
    EXPECT_TRUE(store->Get("name", name, true) && name == "Ann");
    EXPECT_TRUE(store->Get("progress", progress, true) && progress == 3);
    // The line names the key and its kind, so the one lost value can be told from the log.
    EXPECT_TRUE(log.Contains("entry \"seen\" (dateTime): value is not a date-time"));
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"SaveData.json"})); // nothing moved aside
}

TEST_F(SaveStoreTest, AMissingFileLoadsItsBackupAndKeepsIt) {
    {
        auto store = Open();
        store->Put("progress", int32_t(1));
        ASSERT_TRUE(store->Sync());
        store->Put("progress", int32_t(2));
        ASSERT_TRUE(store->Sync()); // the first state is now the backup
    }
    std::filesystem::remove(MainPath());
    LogCapture log;
    auto store = Open();
    int32_t progress = 0;
    EXPECT_TRUE(store->Get("progress", progress, true));
    // The state of the first sync comes back; the 2 was only in the file that was removed.
    EXPECT_EQ(progress, 1);
    EXPECT_TRUE(log.Contains("is missing but its backup is there"));
    EXPECT_EQ(ReadText(MainPath()), ReadText(store->BackupPath())); // put back at once
    store->Put("progress", int32_t(5));
    // The restored main file is there to be replaced, so this sync follows the usual path and a
    // backup exists afterwards.
    ASSERT_TRUE(store->Sync());
    EXPECT_TRUE(std::filesystem::exists(store->BackupPath()));
}

TEST_F(SaveStoreTest, WithoutAFileToReplaceASyncKeepsTheBackup) {
    WriteText(dir / "SaveData.json.bak", "the only copy");
    // The third argument is where the old file goes. With no old file there is nothing to move,
    // and the existing backup must not be removed or overwritten.
    ASSERT_TRUE(WriteFileAtomically(MainPath(), "new", dir / "SaveData.json.bak"));
    EXPECT_EQ(ReadText(dir / "SaveData.json.bak"), "the only copy");
}

TEST_F(SaveStoreTest, ASaveLargerThanASaveMayBeIsRefusedUnread) {
    {
        auto store = Open();
        // The text alone is as long as the limit, so the quotes, key and header around it take the
        // file over.
        store->Put("big", std::string(JsonLimits::SaveFileBytes, 'x'));
        ASSERT_TRUE(store->Sync());
    }
    LogCapture log;
    auto store = Open();
    EXPECT_EQ(store->Size(), 0u);
    EXPECT_TRUE(log.Contains("MB, more than the 16 MB it may hold"));
}

TEST_F(SaveStoreTest, AFailedSyncIsReportedAndLogged) {
    WriteText(dir / "plainfile", "x");
    // A regular file stands where a folder is needed, which fails for any user; a folder without
    // write permission would not stop root. Open still answers a store, and the failure shows at
    // Sync.
    auto store = SaveStore::Open(dir / "plainfile/sub", Name); // a folder that cannot exist
    store->Put("a", true);
    LogCapture log;
    EXPECT_FALSE(store->Sync());
    EXPECT_TRUE(log.Contains("cannot create " + dir / "plainfile/sub/SaveData.json.tmp"));
}

TEST_F(SaveStoreTest, ReadingAnotherTypeOrAMissingKeyIsLoggedAndAnswersFalse) {
    auto store = Open();
    store->Put("flag", true);
    store->Put("count", int32_t(3));
    store->Put("hist", std::vector<int32_t>{1});
    store->Put("when", DateTime::FromFields(2026, 1, 1));

    struct Case {
        std::function<bool()> read;
        const char* line;
    };
    int32_t i = 0;
    bool b = false;
    std::string s;
    std::vector<std::string> names;
    DynValue d;
    // The last argument of Get matters for a missing key only: "when" is read with false and its
    // wrong type is logged all the same.
    const Case cases[] = {
        {[&] { return store->Get("flag", i, true); }, "save key \"flag\" holds bool, not int"},
        {[&] { return store->Get("count", b, true); }, "save key \"count\" holds int, not bool"},
        {[&] { return store->Get("hist", names, true); },
         "save key \"hist\" holds intList, not stringList"},
        {[&] { return store->Get("when", s, false); },
         "save key \"when\" holds dateTime, not string"},
        {[&] { return store->Get("hist", d, true); },
         "save key \"hist\" holds intList, not dynamic"},
        {[&] { return store->Get("nope", i, true); }, "save key \"nope\" does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        LogCapture log;
        EXPECT_FALSE(c.read());
        // Exactly one line per failed read, so a caller that reads a wrong key does not fill the
        // log with follow-up errors.
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
        EXPECT_EQ(log.Lines()[0].text, c.line);
    }
    LogCapture quiet;
    EXPECT_FALSE(store->Get("nope", i, false)); // the form with a default: silent
    EXPECT_TRUE(quiet.Lines().empty());
}

TEST_F(SaveStoreTest, DynamicValuesBridgeToTheScalarKinds) {
    auto store = Open();
    store->Put("dynTrue", DynValue{true});
    store->Put("dynThree", DynValue{3.0});
    store->Put("dynHalf", DynValue{2.5});
    store->Put("dynText", DynValue{std::string("hi")});
    store->Put("typedInt", int32_t(7));
    store->Put("typedText", std::string("yo"));

    bool b = false;
    int32_t i = 0;
    std::string s;
    DynValue d;
    EXPECT_TRUE(store->Get("dynTrue", b, true) && b);
    EXPECT_TRUE(store->Get("dynThree", i, true) && i == 3);
    EXPECT_TRUE(store->Get("dynText", s, true) && s == "hi");
    // Dynamic numbers are doubles, so the int 7 is answered as 7.0.
    EXPECT_TRUE(store->Get("typedInt", d, true) && d == DynValue{7.0});
    EXPECT_TRUE(store->Get("typedText", d, true) && d == DynValue{std::string("yo")});
    LogCapture log;
    // 3.0 could be read as the int 3 above, but 2.5 would lose its fraction, so the read fails
    // instead of rounding.
    EXPECT_FALSE(store->Get("dynHalf", i, true)); // not a whole number
    EXPECT_FALSE(store->Get("dynText", b, true));
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
    EXPECT_TRUE(log.Contains("save key \"dynHalf\" holds dynamic, not int"));
}

TEST_F(SaveStoreTest, ADamagedFileIsMovedAsideAndTheBackupOrNothingLoads) {
    // The clock stands still, so the name of the file moved aside is known beforehand.
    auto clock = std::make_shared<ManualClock>(DateTime::FromFields(2026, 12, 24, 20, 0, 0));
    ScopedClock scoped(clock);

    struct Case {
        const char* name;
        bool makeBackup; // a second sync, so that the first state is the backup
        bool damageBackup;
        std::function<std::string(const std::string&)> damage; // good text -> bad text
        // Is 1 where the backup is sound, because the first sync wrote 1 and the second moved that
        // file to the backup while writing 2.
        std::optional<int32_t> expected;                       // "a" after the reopen
        const char* line;
    };
    auto truncate = [](const std::string& t) { return t.substr(0, t.size() / 2); };
    // The length, 9, counts the NUL, the \x01 and the seven letters; without it the string would
    // be empty.
    auto garbage = [](const std::string&) { return std::string("\x00\x01garbage", 9); };
    auto tooDeep = [](const std::string&) { return std::string(100000, '[') + "]"; };
    const Case cases[] = {
        {"truncated, backup sound", true, false, truncate, 1, "loaded the backup"},
        {"garbage, backup sound", true, false, garbage, 1, "loaded the backup"},
        {"nested too deep, backup sound", true, false, tooDeep, 1, "loaded the backup"},
        {"truncated, no backup", false, false, truncate, std::nullopt,
         "starting with an empty save"},
        {"truncated, backup damaged too", true, true, truncate, std::nullopt, "is damaged too"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case: under the fixed clock every case moves its file to the same
        // name, and leftovers would change that name.
        TempDir fresh;
        auto open = [&] { return SaveStore::Open(fresh.Path(), Name); };
        const std::string main = fresh / "SaveData.json";
        {
            auto store = open();
            store->Put("a", int32_t(1));
            ASSERT_TRUE(store->Sync());
            if (c.makeBackup) {
                store->Put("a", int32_t(2));
                ASSERT_TRUE(store->Sync());
            }
        }
        const std::string good = ReadText(main);
        // Kept in a variable because the file moved aside is compared with it byte for byte
        // further down.
        const std::string bad = c.damage(good);
        WriteText(main, bad);
        if (c.damageBackup)
            WriteText(main + ".bak", "{");

        LogCapture log;
        auto store = open();
        int32_t a = 0;
        if (c.expected) {
            EXPECT_TRUE(store->Get("a", a, true));
            EXPECT_EQ(a, *c.expected);
            // The sound copy is put back in place at once.
            EXPECT_EQ(ReadText(main), ReadText(main + ".bak"));
        } else {
            EXPECT_EQ(store->Size(), 0u);
        }
        const std::string movedTo = fresh / "SaveData.json.damaged-20261224-200000";
        // The damaged bytes are moved as they are, including the NUL of the garbage case, so that
        // the save can still be looked at.
        EXPECT_EQ(ReadText(movedTo), bad);
        EXPECT_TRUE(log.Contains("save file " + main + " is damaged: "));
        EXPECT_TRUE(log.Contains("moved to " + movedTo));
        // The log must also say how it went on: with the backup, or with an empty save.
        EXPECT_TRUE(log.Contains(c.line));
    }
}

TEST_F(SaveStoreTest, DamageTwiceInOneSecondKeepsBothDamagedFiles) {
    ScopedClock scoped(std::make_shared<ManualClock>(DateTime::FromFields(2026, 12, 24, 20)));
    LogCapture log;
    WriteText(MainPath(), "{");
    // The store is dropped at once without a sync, so no new SaveData.json is written and the next
    // text meets an empty place.
    Open();
    WriteText(MainPath(), "[");
    Open();
    // Both files would carry the same second in their names, so the later one gets "-2". The two
    // texts differ, which lets the check below tell which file is which.
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"SaveData.json.damaged-20261224-200000",
                                                     "SaveData.json.damaged-20261224-200000-2"}));
    EXPECT_EQ(ReadText(MainPath() + ".damaged-20261224-200000-2"), "[");
}

TEST(SaveFormatTest, DamagedDocumentsNameWhatIsWrong) {
    // Wraps the entries in a valid header, so the fault under test is the only one in the
    // document.
    auto doc = [](const std::string& entries) {
        return "{\"format\":\"ghostline-save\",\"version\":1,\"entries\":{" + entries + "}}";
    };
    // Faults of the whole document refuse it; a fault of one entry drops that entry alone.
    struct Case {
        std::string text;
        const char* fragment;
        bool wholeDocument = false;
    };
    // The numbers lie just past the edge: 2147483648 is one more than an int32_t holds,
    // 9223372036854775808 one more than an int64_t. List items are counted from zero, so the text
    // "2" in [1,"2"] is item 1.
    const Case cases[] = {
        {"", "not valid JSON: ", true},
        {"{\"format\":\"ghostline-save\",\"version\":1,\"entries\":{\"a\":", "not valid JSON: ",
         true},
        {"[]", "the document is not a JSON object", true},
        {"{\"format\":\"other\",\"version\":1,\"entries\":{}}", "not a ghostline save", true},
        {"{\"format\":\"ghostline-save\",\"version\":2,\"entries\":{}}", "unsupported save version",
         true},
        {"{\"format\":\"ghostline-save\",\"version\":1}", "\"entries\" missing or not an object",
         true},
        {doc("\"k\":5"), "entry \"k\": not a {\"kind\", \"value\"} object"},
        {doc("\"k\":{\"kind\":\"int\"}"), "entry \"k\": not a {\"kind\", \"value\"} object"},
        {doc("\"k\":{\"kind\":\"float\",\"value\":1}"),
         "entry \"k\" (float): unknown kind \"float\""},
        {doc("\"k\":{\"kind\":\"int\",\"value\":2147483648}"),
         "entry \"k\" (int): value is not a 32-bit integer"},
        {doc("\"k\":{\"kind\":\"int\",\"value\":1.5}"),
         "entry \"k\" (int): value is not a 32-bit integer"},
        {doc("\"k\":{\"kind\":\"bool\",\"value\":0}"), "entry \"k\" (bool): value is not a bool"},
        {doc("\"k\":{\"kind\":\"string\",\"value\":null}"),
         "entry \"k\" (string): value is not a text"},
        {doc("\"k\":{\"kind\":\"intList\",\"value\":[1,\"2\"]}"),
         "entry \"k\" (intList): item 1 is not a 32-bit integer"},
        {doc("\"k\":{\"kind\":\"stringList\",\"value\":\"a\"}"),
         "entry \"k\" (stringList): value is not a list"},
        {doc("\"k\":{\"kind\":\"dateTime\",\"value\":\"2026-13-01\"}"),
         "entry \"k\" (dateTime): value is not a date-time"},
        {doc("\"k\":{\"kind\":\"recordList\",\"value\":[{\"f\":[1]}]}"),
         "entry \"k\" (recordList): field \"f\" is not a bool, number or text"},
        {doc("\"k\":{\"kind\":\"recordList\",\"value\":[{\"f\":9223372036854775808}]}"),
         "entry \"k\" (recordList): field \"f\" is an integer out of range"},
        {doc("\"k\":{\"kind\":\"recordList\",\"value\":[{\"f\":{\"double\":\"big\"}}]}"),
         "field \"f\" is not a bool, number or text"},
        {doc("\"k\":{\"kind\":\"dynamic\",\"value\":[]}"),
         "entry \"k\" (dynamic): value is not null, a bool, a number or a text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        std::vector<std::string> dropped;
        auto parsed = savefmt::ParseDocument(c.text, &error, &dropped);
        if (c.wholeDocument) {
            EXPECT_FALSE(parsed);
            EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
        } else {
            // A fault in one entry still gives a document. It is empty here because the dropped
            // entry was the only one.
            ASSERT_TRUE(parsed) << error;
            EXPECT_TRUE(parsed->empty());
            ASSERT_EQ(dropped.size(), 1u);
            EXPECT_NE(dropped[0].find(c.fragment), std::string::npos) << dropped[0];
        }
    }
}

TEST_F(SaveStoreTest, ASaveOfThousandsOfEntriesIsWrittenWhole) {
    // More pieces than one vectored write takes, and entries of very different sizes.
    {
        auto store = Open();
        // The lists have 0 to 49 items, so every fiftieth entry is an empty list.
        for (int32_t i = 0; i < 3000; ++i)
            store->Put("k" + std::to_string(i), std::vector<int32_t>(size_t(i % 50), i));
        ASSERT_TRUE(store->Sync());
    }
    auto store = Open();
    ASSERT_EQ(store->Size(), 3000u);
    // A step of 7 shares no factor with 50, so the sample still meets every list length from 0 to
    // 49.
    for (int32_t i = 0; i < 3000; i += 7) {
        std::vector<int32_t> v;
        ASSERT_TRUE(store->Get("k" + std::to_string(i), v, true));
        EXPECT_EQ(v, std::vector<int32_t>(size_t(i % 50), i));
    }
    // A store that has just loaded the file must build the very same bytes from it.
    EXPECT_EQ(ReadText(MainPath()), store->BuildDocument());
}

// The exact bytes of the file, through a series of syncs that keep some entries' text, change,
// add and erase others, and one after reopening: saves written by earlier builds must read the
// same, and a sync that reuses unchanged text must place it exactly where it belongs.
TEST_F(SaveStoreTest, TheFileHoldsTheKnownTextThroughIncrementalSyncs) {
    const std::string head = "{\"format\":\"ghostline-save\",\"version\":1,\"entries\":{\n";
    const std::string tail = "\n}}\n";
    // Puts ",\n" before each line but the first, so an empty list gives the head followed directly
    // by the tail, as the last step expects.
    auto doc = [&](std::vector<std::string> lines) {
        std::string text = head;
        for (size_t i = 0; i < lines.size(); ++i)
            text += (i ? ",\n" : "") + lines[i];
        return text + tail;
    };
    const std::string a = R"("a":{"kind":"bool","value":true})";
    const std::string b = R"("b":{"kind":"int","value":-5})";
    const std::string c = R"("c":{"kind":"intList","value":[1,-2,2147483647]})";
    const std::string c2 = R"("c":{"kind":"intList","value":[1,-2,2147483647,0]})";
    const std::string d = R"("d":{"kind":"dateTime","value":"2026-12-24T20:00:05.250000"})";
    const std::string e = "\"e\":{\"kind\":\"string\",\"value\":\"q\\\"\\n\\u0001中\"}";
    // The 1.0 keeps its decimal point and the 3 has none: that is how the reader tells a
    // floating-point field from an integer one.
    const std::string f = R"("f":{"kind":"recordList","value":[{"x":1.0,"n":3,"s":"t"},{}]})";
    const std::string g = R"("g":{"kind":"dynamic","value":2.5})";
    const std::string h = R"("h":{"kind":"stringList","value":["","a"]})";
    const std::string g2 = R"("g":{"kind":"int","value":7})";
    // Sorts after "a" and before "c", so it takes the place of the erased "b" in the middle of the
    // file.
    const std::string bb = R"("bb":{"kind":"dynamic","value":null})";
    // The key is z and one backslash; the file holds the backslash twice, so keys are escaped like
    // texts.
    const std::string z = R"("z\\":{"kind":"int","value":0})";

    struct Step {
        const char* name;
        bool reopen;
        std::function<void(SaveStore&)> change;
        std::vector<std::string> lines;
    };
    // Each step starts from the state the one before left, so the order matters and a new step
    // changes what the later ones expect. The first puts "h" before "a" to show that the file is
    // sorted by key.
    const std::vector<Step> steps = {
        {"every kind",
         false,
         [](SaveStore& s) {
             s.Put("h", std::vector<std::string>{"", "a"});
             s.Put("a", true);
             s.Put("b", int32_t(-5));
             s.Put("c", std::vector<int32_t>{1, -2, 2147483647});
             s.Put("d", DateTime::FromFields(2026, 12, 24, 20, 0, 5, 250000));
             s.Put("e", std::string("q\"\n\x01中"));
             s.Put("f",
                   std::vector<SaveRecord>{
                       Rec({{"x", 1.0}, {"n", int64_t(3)}, {"s", std::string("t")}}), Rec({})});
             s.Put("g", SaveValue(DynValue{2.5}));
         },
         {a, b, c, d, e, f, g, h}},
        {"one in the middle changed",
         false,
         [](SaveStore& s) {
             s.Put("c", std::vector<int32_t>{1, -2, 2147483647, 0});
         },
         {a, b, c2, d, e, f, g, h}},
        {"one erased, one added in its place, one added last",
         false,
         [](SaveStore& s) {
             s.Erase("b");
             s.Put("bb", SaveValue(DynValue{}));
             s.Put("z\\", int32_t(0));
         },
         {a, bb, c2, d, e, f, g, h, z}},
        {"first and last erased",
         false,
         [](SaveStore& s) {
             s.Erase("a");
             s.Erase("z\\");
         },
         {bb, c2, d, e, f, g, h}},
        {"changed after reopening",
         true,
         [](SaveStore& s) {
             s.Put("c", std::vector<int32_t>{1, -2, 2147483647});
         },
         {bb, c, d, e, f, g, h}},
        {"everything erased", false, [](SaveStore& s) { s.Clear(); }, {}},
    };
    // Lives across the steps, so the text kept from one sync is there to be reused by the next.
    // Opening a new store inside the loop each time would test loading instead.
    auto store = Open();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.reopen)
            store = Open();
        step.change(*store);
        ASSERT_TRUE(store->Sync());
        const std::string expected = doc(step.lines);
        EXPECT_EQ(ReadText(MainPath()), expected);
        // The document built in memory must match as well, not just the bytes that reached the
        // disk.
        EXPECT_EQ(store->BuildDocument(), expected);
    }
}

// After a load, unchanged entries keep the file's text only where the file is laid out as the
// store writes it; any other valid layout is written anew, so that nothing read from it is lost
// or repeated.
TEST_F(SaveStoreTest, AFileInAnotherLayoutIsWrittenAnewOnTheFirstSync) {
    const std::string head = "{\"format\":\"ghostline-save\",\"version\":1,\"entries\":{\n";
    const std::string a = R"("a":{"kind":"intList","value":[1,2]})";
    const std::string b = R"("b":{"kind":"int","value":5})";
    const std::string c = R"("c":{"kind":"bool","value":true})";
    struct Case {
        const char* name;
        std::string file;
    };
    // The files hold the same two entries apart from their layout. The one with "extra" ends in
    // the same bytes as the store's own layout, but there the last braces close another object, so
    // looking at the end of the file is not enough to recognise the layout.
    const std::vector<Case> cases = {
        {"the store's own layout", head + a + ",\n" + b + "\n}}\n"},
        {"pretty-printed",
         "{\n  \"format\": \"ghostline-save\",\n  \"version\": 1,\n  \"entries\": {\n    \"a\": "
         "{\"kind\": \"intList\", \"value\": [1, 2]},\n    \"b\": {\"kind\": \"int\", \"value\": "
         "5}\n  }\n}\n"},
        {"one entry over two lines",
         head + R"("a":{"kind":"intList","value":[1,)" + "\n" + R"(2]},)" + "\n" + b + "\n}}\n"},
        {"keys out of order", head + b + ",\n" + a + "\n}}\n"},
        {"two entries on one line", head + a + "," + b + "\n}}\n"},
        {"a key written with an escape",
         head + R"("\u0061":{"kind":"intList","value":[1,2]})" + ",\n" + b + "\n}}\n"},
        {"an entry that is not the object's last member",
         head + a + ",\n" + b + R"(},"extra":{"x":{})" + "\n}}\n"},
        {"a repeated key",
         head + a + ",\n" + R"("b":{"kind":"int","value":4})" + ",\n" + b + "\n}}\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        WriteText(MainPath(), k.file);
        std::filesystem::remove(MainPath() + ".bak");
        auto store = Open();
        ASSERT_EQ(store->Size(), 2u);
        // Read back instead of assumed, because the repeated key leaves either 4 or 5.
        int32_t kept = 0;
        ASSERT_TRUE(store->Get("b", kept, true));
        // Adds a change, since a sync with nothing changed would leave the file in its old layout.
        store->Put("c", true);
        ASSERT_TRUE(store->Sync());
        // Of a repeated key, the value the parser kept is the one written.
        const std::string bKept = R"("b":{"kind":"int","value":)" + std::to_string(kept) + "}";
        // Whatever the file looked like, the result is the store's own layout with sorted keys and
        // each entry once; the "extra" member is not carried over.
        EXPECT_EQ(ReadText(MainPath()), head + a + ",\n" + bKept + ",\n" + c + "\n}}\n");
    }
}
