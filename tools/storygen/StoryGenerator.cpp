/*
 * Writes a made-up story folder of the size a StoryShape asks for: folders copied from a template,
 * one conversation file for each friend and post, then the lists of actors, variables and
 * characters. The files are tied together by computed ids: the friend at index c is actor 2 + c
 * with conversation 1 + c, and posts use the same numbers for their authors and conditions. One
 * random generator runs through the friends in order, so their order decides which delays each
 * gets. WriteStory stops at the first Write that fails and hands its message back in error.
 */
#include "tools/storygen/StoryGenerator.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <random>

namespace ghostline::storygen {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The player holds actor id 1, which is why friends' actor ids start at 2.
constexpr int kPlayer = 1;
constexpr int kFirstPost = 100000; // post conversation ids stay clear of the characters'

json Text(const std::string& zh, const std::string& en) {
    return {{"zh-TW", zh}, {"en", en}};
}

bool Write(const fs::path& file, const json& value, std::string& error) {
    std::error_code ec;
    // The result in ec is not looked at: without the folder the stream does not open, and the test
    // after the output reports that.
    fs::create_directories(file.parent_path(), ec);
    // Binary mode keeps each line end a single newline on Windows too.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << value.dump(1) << '\n';
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

// One friend's conversation, in blocks of five: a line that waits for its time (through the
// story's Lua functions) and comes with the two after it, the last of them a question, then the
// player's two replies, both leading to the next block.
json Conversation(int id, int actor, const StoryShape& shape, std::mt19937_64& rng) {
    json entries = json::array();
    entries.push_back({{"id", 0}, {"title", "START"}, {"actor", nullptr}, {"links", {1}}});
    const int n = shape.entries;
    // Drops links past the last entry, so a conversation may stop in the middle of a block: with n
    // = 7, entry 7 would lead to 8 and gets an empty list instead.
    auto linksTo = [n](std::initializer_list<int> ids) {
        json links = json::array();
        for (int i : ids)
            if (i <= n)
                links.push_back(i);
        return links;
    };
    for (int i = 1; i <= n; ++i) {
        // For i = 8 this is 8 - 7 % 5 = 6, so the entry's place in its block is 2, the question.
        const int block = i - (i - 1) % 5; // the block's first entry
        const std::string number = std::to_string(i), friendId = std::to_string(id);
        json e = {{"id", i},
                  {"actor", actor},
                  {"text", Text("第 " + number + " 句，來自朋友 " + friendId,
                                "Line " + number + " from friend " + friendId)}};
        switch (i - block) {
        // With a pace of 60 and a draw of 12, entry 6 of friend 2 needs overTimeSpan(2, 72) as
        // well as the MeetTime2 test. The random number is drawn only for blocks after the first,
        // so a change in the number of blocks shifts the delays of later friends.
        case 0:
            // The first block comes at once (a conversation that never moved has no span).
            e["condition"] =
                (i == 1 ? std::string()
                        : "overTimeSpan(" + friendId + ", " +
                              std::to_string(shape.pace + int(rng() % 30)) + ") and ") +
                "compareToTime(\"MeetTime" + friendId + "\", 30) ~= \"tooEarly\"";
            // The depth equals the number of friend lines in a block, so the two should change
            // together.
            e["fields"] = {{"FetchDepth", "3"}};
            e["links"] = linksTo({i + 1});
            break;
        case 1:
            e["sequence"] = "Delay(1)";
            e["links"] = linksTo({i + 1});
            break;
        case 2:
            // Both replies hang on the question itself: entry 3 leads to 4 and 5. With n = 4 only
            // the first is left.
            e["links"] = linksTo({i + 1, i + 2});
            break;
        // Places 3 and 4 replace the friend's actor and text set above. Entries 4 and 5 both lead
        // to 6, so the choice does not change what follows.
        default: // the player's replies
            e["actor"] = kPlayer;
            e["text"] = i - block == 3 ? Text("好。", "Okay.") : Text("不要。", "No.");
            e["links"] = linksTo({block + 5});
        }
        entries.push_back(std::move(e));
    }
    return {{"id", id},
            {"title", "Friend " + std::to_string(id)},
            {"actor", actor},
            {"conversant", kPlayer},
            {"entries", entries}};
}

// The post's own text is entry 0 and its comments form a single chain behind it. The number of
// actors is used as a divisor and must be at least 1.
json Post(int index, int id, int actor, int actors, const StoryShape& shape) {
    json entries = json::array();
    entries.push_back(
        {{"id", 0},
         {"actor", actor},
         {"text", Text("文章 " + std::to_string(index), "Post " + std::to_string(index))},
         {"links", {1}}});
    for (int k = 1; k <= shape.commentsPerPost; ++k) {
        json e = {{"id", k},
                  {"actor", 2 + (index + k) % actors},
                  {"text", Text("留言 " + std::to_string(k), "Comment " + std::to_string(k))}};
        // Only the first comment has a condition; the others just follow in the chain. Post 7 with
        // 3 actors and a pace of 60 gets overTimeSpan(2, 180), from 1 + 7 % 3 and 60 * (1 + 7 %
        // 5).
        if (k == 1) // published some time after a friend's chat began
            e["condition"] = "overTimeSpan(" + std::to_string(1 + index % actors) + ", " +
                             std::to_string(shape.pace * (1 + index % 5)) + ")";
        if (k < shape.commentsPerPost)
            e["links"] = {k + 1};
        entries.push_back(std::move(e));
    }
    return {{"id", id},
            {"title", "S" + std::to_string(index + 1) + " Post " + std::to_string(index + 1)},
            {"actor", actor},
            {"conversant", kPlayer},
            {"fields", {{"TimeOffset", "0"}}},
            {"entries", entries}};
}

} // namespace

bool WriteStory(const StoryShape& shape, const std::string& dir, const std::string& templateDir,
                std::string& error) {
    const fs::path root(dir);
    std::error_code ec;
    // This makes the root as well, which the copies need: fs::copy creates its target folder but
    // not missing parents.
    fs::create_directories(root / "dialogue" / "conversations", ec);
    for (const char* sub : {"localization", "sounds", "settings", "pictures"}) {
        // Without overwrite_existing, a second run into the same folder would fail on the files
        // already there.
        fs::copy(fs::path(templateDir) / sub, root / sub,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
        if (ec) {
            error = "cannot copy " + (fs::path(templateDir) / sub).string() + ": " + ec.message();
            return false;
        }
    }
    fs::copy_file(fs::path(templateDir) / "dialogue" / "settings.json",
                  root / "dialogue" / "settings.json", fs::copy_options::overwrite_existing, ec);

    // The output of mt19937_64 is fixed by the C++ standard, so an equal shape and seed give equal
    // delays on every platform.
    std::mt19937_64 rng(shape.seed);
    json actors = json::array({{{"id", kPlayer}, {"name", "Player"}, {"isPlayer", true}}});
    json characters = json::array();
    for (int c = 0; c < shape.characters; ++c) {
        const int actor = 2 + c, id = 1 + c;
        actors.push_back(
            {{"id", actor},
             {"name", "Friend" + std::to_string(id)},
             {"displayName", Text("朋友" + std::to_string(id), "Friend " + std::to_string(id))}});
        // The unread key is built from the actor id, not the conversation id: friend 1 has
        // actor2_unreadMsgNum. The extra braces make intervals a list holding one object.
        characters.push_back({{"actor", actor},
                              {"conversation", id},
                              {"defaultOrder", c},
                              {"unreadKey", "actor" + std::to_string(actor) + "_unreadMsgNum"},
                              {"intervals", {{{"days", "Anytime"}, {"hours", ""}}}}});
        if (!Write(root / "dialogue" / "conversations" / ("friend" + std::to_string(id) + ".json"),
                   Conversation(id, actor, shape, rng), error))
            return false;
    }
    // Authors go round the friends: with 3 characters, posts 0 to 3 get actors 2, 3, 4 and 2. The
    // lower bound of 1 avoids a division by zero when there are no characters.
    for (int p = 0; p < shape.posts; ++p)
        if (!Write(root / "dialogue" / "conversations" / ("post" + std::to_string(p) + ".json"),
                   Post(p, kFirstPost + p, 2 + p % std::max(1, shape.characters),
                        std::max(1, shape.characters), shape),
                   error))
            return false;
    return Write(root / "dialogue" / "actors.json", {{"actors", actors}}, error) &&
           Write(root / "dialogue" / "variables.json", {{"variables", json::array()}}, error) &&
           Write(root / "characters.json", {{"characters", characters}}, error);
}

} // namespace ghostline::storygen
