/*
 * Checks what DialogSysUtility reads from single entries and conversations: picture names, display
 * flags, fetch depth, actor names and subtitles. The first two tests pass in entries built by hand
 * and need no binding. The others go through a fixture that builds a database, binds it together
 * with a Lua environment, and unbinds before either is destroyed. Some results live in shared
 * buffers that a later call overwrites, so the order of calls within a test matters.
 */
#include "DialogFixture.h"
#include "narrative/DialogSysUtility.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

namespace {

using ghostline::DialogSysUtility;
using namespace ghostline::test;

// The entry belongs to no database; what is not set here keeps the defaults of
// plat::DialogueEntry.
plat::DialogueEntry Entry(int id, int actor, plat::CustomFields fields) {
    plat::DialogueEntry e;
    e.id = id;
    e.actorId = actor;
    e.fields = std::move(fields);
    return e;
}

// A value without brackets is one name, and a bracketed value is split at its commas. An entry
// without the field gives an empty list, and a doubled pair of brackets leaves nothing behind in
// the name.
TEST(DialogSysUtilityFields, Pictures) {
    struct Case {
        plat::CustomFields fields;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {{}, {}},
        {{{"Pictures", "a.png"}}, {"a.png"}},
        {{{"Pictures", "[a.png,b.png]"}}, {"a.png", "b.png"}},
        {{{"Pictures", "[a.png, b.png]"}}, {"a.png", " b.png"}}, // the space is kept
        {{{"Pictures", "[[a.png]]"}}, {"a.png"}},
        {{{"Pictures", "[a.png]"}, {"Pictures", "b.png"}}, {"a.png"}}, // the first field counts
    };
    for (const Case& c : cases) {
        plat::DialogueEntry e = Entry(3, MaryActor, c.fields);
        EXPECT_EQ(DialogSysUtility::GetAttachedImagePath(e), c.names)
            << (c.fields.empty() ? "(none)" : c.fields[0].value);
    }
    // The list is the shared buffer: the next call replaces its contents.
    plat::DialogueEntry two = Entry(3, MaryActor, {{"Pictures", "[x,y]"}});
    // Held by reference on purpose: a copy would keep x and y and could not show the replacement.
    // Code that needs the names after another call must copy them.
    const std::vector<std::string>& first = DialogSysUtility::GetAttachedImagePath(two);
    DialogSysUtility::GetAttachedImagePath(Entry(4, MaryActor, {}));
    EXPECT_TRUE(first.empty());
}

// All four readers run on every row, so a field meant for one of them is also shown to leave the
// others at their defaults. An unreadable value is not the same as a missing field: without
// Display the line is shown, but with "yes" it is hidden; without TriggerPos the result is -1, but
// with "mid" it is 0.
TEST(DialogSysUtilityFields, ShownFlagsAndNumbers) {
    struct Case {
        const char* what;
        int id;
        int actor;
        plat::CustomFields fields;
        // True takes three things: an id other than 0, an actor, and a Display field that is
        // either missing or reads as true.
        bool shown;
        float triggerPos;
        bool fromImageStore;
        bool playerAuto;
    };
    const Case cases[] = {
        {"plain line", 3, MaryActor, {}, true, -1.0f, false, false},
        {"start entry", 0, MaryActor, {}, false, -1.0f, false, false},
        {"no actor", 3, NoActor, {}, false, -1.0f, false, false},
        {"Display false", 3, MaryActor, {{"Display", "False"}}, false, -1.0f, false, false},
        {"Display unreadable", 3, MaryActor, {{"Display", "yes"}}, false, -1.0f, false, false},
        {"Display true", 3, MaryActor, {{"Display", " TRUE "}}, true, -1.0f, false, false},
        {"TriggerPos", 3, MaryActor, {{"TriggerPos", "0.25"}}, true, 0.25f, false, false},
        {"TriggerPos unreadable", 3, MaryActor, {{"TriggerPos", "mid"}}, true, 0.0f, false, false},
        {"image store", 3, MaryActor, {{"PicFromImageStore", "true"}}, true, -1.0f, true, false},
        {"image store unreadable",
         3,
         MaryActor,
         {{"PicFromImageStore", "1"}},
         true,
         -1.0f,
         false,
         false},
        {"player auto", 3, PlayerActor, {{"PlayerAuto", "true"}}, true, -1.0f, false, true},
        {"player auto unreadable",
         3,
         PlayerActor,
         {{"PlayerAuto", "y"}},
         true,
         -1.0f,
         false,
         false},
    };
    for (const Case& c : cases) {
        plat::DialogueEntry e = Entry(c.id, c.actor, c.fields);
        EXPECT_EQ(DialogSysUtility::CanDialogBeShown(e), c.shown) << c.what;
        EXPECT_FLOAT_EQ(DialogSysUtility::GetVerticalTriggerPos(e), c.triggerPos) << c.what;
        EXPECT_EQ(DialogSysUtility::IsImageFromImageStore(e), c.fromImageStore) << c.what;
        EXPECT_EQ(DialogSysUtility::IsPlayerExceptions(e), c.playerAuto) << c.what;
    }
}

class DialogSysUtilityDatabase : public ::testing::Test {
protected:
    DialogSysUtilityDatabase()
        : db(MakeDatabase({
              ConversationDef{1,
                              "Mary",
                              MaryActor,
                              {{0, NoActor, {1}},
                               {1, MaryActor, {}, "", "", {{"FetchDepth", "3"}}},
                               {2, MaryActor, {}, "", "", {{"FetchDepth", "many"}}},
                               {3, PlayerActor}}},
              ConversationDef{2, "s3 forum", MaryActor, {{0, MaryActor}}},
              ConversationDef{3, "S12 forum", PlayerActor, {{0, PlayerActor}}},
              ConversationDef{4, "Sx", MaryActor, {{0, MaryActor}}},
              ConversationDef{5, "Lisa", 42, {{0, NoActor}}},
          })) {
        // The last pointer is null, so these tests run without a conversation runner.
        DialogSysUtility::Bind({&db, &lua, nullptr});
    }
    // The binding is static and holds pointers to db and lua. This body runs before the members
    // are destroyed, so no later test finds dangling pointers.
    ~DialogSysUtilityDatabase() override { DialogSysUtility::Unbind(); }

    plat::ConversationDatabase db;
    plat::LuaEnvironment lua;
};

TEST_F(DialogSysUtilityDatabase, ConversationKinds) {
    struct Case {
        int conversation;
        bool post;
        bool playerPost;
    };
    // The titles of 2, 3 and 4 start with an s in either case, and "Sx" shows that no number has
    // to follow. Only 3 has the player as its actor. An unknown id such as 99 answers false to
    // both questions.
    const Case cases[] = {{1, false, false}, {2, true, false},  {3, true, true},
                          {4, true, false},  {5, false, false}, {99, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(DialogSysUtility::IsPostDialog(c.conversation), c.post) << c.conversation;
        EXPECT_EQ(DialogSysUtility::IsPlayerPost(c.conversation), c.playerPost) << c.conversation;
    }
}

TEST_F(DialogSysUtilityDatabase, FetchDepth) {
    EXPECT_EQ(DialogSysUtility::GetFetchDepth(1, 1), 3);
    EXPECT_EQ(DialogSysUtility::GetFetchDepth(1, 2), 0); // unreadable
    EXPECT_EQ(DialogSysUtility::GetFetchDepth(1, 3), 1); // missing
    plat::LogCapture log;
    // A missing entry gives the same 1 as a missing field, so only the log tells the two apart.
    EXPECT_EQ(DialogSysUtility::GetFetchDepth(1, 77), 1);
    EXPECT_TRUE(log.Contains("no entry 77 in conversation 1"));
}

TEST_F(DialogSysUtilityDatabase, ActorNamesAreLocalized) {
    // Without a runner the database's default language ("en") is used.
    EXPECT_EQ(DialogSysUtility::GetActorName(db, 1), "Mary");
    // With an entry id the name is that of the entry's speaker, here the player, and it is the
    // display name "Me", not the internal name "Player".
    EXPECT_EQ(DialogSysUtility::GetActorName(db, 1, 3), "Me");
    EXPECT_EQ(DialogSysUtility::GetActorNameByActorID(db, MaryActor), "Mary");
    EXPECT_EQ(DialogSysUtility::CurrentActiveConversationID(), -1);
    plat::LogCapture log;
    // Conversation 5 has actor 42, which has no record, and conversation 99 does not exist. Both
    // give an empty name, and together they account for the two errors counted below.
    EXPECT_EQ(DialogSysUtility::GetActorName(db, 5), "");
    EXPECT_EQ(DialogSysUtility::GetActorName(db, 99), "");
    EXPECT_EQ(log.Count(plat::LogLevel::Error), 2u);
}

TEST_F(DialogSysUtilityDatabase, SubtitleFromStoredEntry) {
    db.FindEntry(1, 1)->sequence = "Delay(1)";
    // The variable is filled in when the subtitle is built, so it must be set in lua before
    // GetSubtitle is called.
    db.FindEntry(1, 1)->text = plat::LocalizedText("Hi [var=who]");
    lua.SetVariable("who", std::string("you"));

    auto shared = DialogSysUtility::GetSubtitle(db, *db.FindEntry(1, 1), true, true);
    EXPECT_EQ(shared->speaker.actorId, MaryActor);
    EXPECT_EQ(shared->speaker.name, "Mary");
    EXPECT_EQ(shared->speaker.displayName, "Mary"); // as stored: the default language
    EXPECT_FALSE(shared->speaker.isPlayer);
    EXPECT_EQ(shared->speaker.portrait, "mary.png");
    EXPECT_EQ(shared->listener.actorId, PlayerActor);
    EXPECT_TRUE(shared->listener.isPlayer);
    EXPECT_EQ(shared->formattedText.text, "Hi you");
    EXPECT_EQ(shared->sequence, "Delay(1)");
    // The subtitle points at the entry stored in the database and not at a copy, so it must not be
    // used after the database is gone.
    EXPECT_EQ(shared->dialogueEntry, db.FindEntry(1, 1));
    EXPECT_EQ(shared->entryTag, "Mary_1_1");

    // The shared record is reused; a new one stays as it was built.
    auto fresh = DialogSysUtility::GetSubtitle(db, *db.FindEntry(1, 3), false, false);
    // This call overwrites the record that shared points to, so the checks on its first contents
    // have to come before it.
    auto again = DialogSysUtility::GetSubtitle(db, *db.FindEntry(5, 0), false, true);
    EXPECT_EQ(again, shared);
    EXPECT_NE(fresh, shared);
    // Checked after the shared record was rebuilt, to show that fresh has kept its own speaker.
    EXPECT_EQ(fresh->speaker.actorId, PlayerActor);
    EXPECT_EQ(fresh->entryTag, "");
    // An entry without actor: an unknown speaker looks like the player, with no names.
    EXPECT_EQ(again->speaker.actorId, -1);
    EXPECT_TRUE(again->speaker.isPlayer);
    EXPECT_EQ(again->speaker.displayName, "");
    EXPECT_EQ(DialogSysUtility::SharedSpeakerInfo().actorId, -1);
}

} // namespace
