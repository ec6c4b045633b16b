// The dialogue walks over arbitrary conversation graphs: links to missing entries and other
// conversations, cycles, player and unknown actors, scripts, "PlayerAuto" and conditions that
// hold, fail or raise errors. The walks must end, answer an entry that exists or -1, and keep
// their paths within the entries they may contain.
#include "narrative/DialogSysUtility.h"
#include "platform/core/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

struct Bytes {
    const uint8_t* data;
    size_t size;
    uint8_t Next() {
        if (!size)
            return 0;
        --size;
        return *data++;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static plat::LuaEnvironment lua;
    static const bool quiet = (plat::Log::SetStderrEnabled(false), true); // faulty conditions log
    (void)quiet;
    static const char* const conditions[] = {"",           "true", "false",
                                             "error('x')", "+",    "Variable['v'] == 1"};
    Bytes in{data, size};
    std::vector<plat::Actor> actors(2);
    actors[0].id = 1;
    actors[0].isPlayer = true;
    actors[1].id = 2;
    std::vector<plat::Conversation> convs;
    const int convCount = 1 + in.Next() % 3;
    for (int c = 0; c < convCount; ++c) {
        plat::Conversation conv;
        conv.id = c + 1;
        conv.title = c % 2 ? "S post" : "chat";
        const int entryCount = in.Next() % 24;
        for (int i = 0; i < entryCount; ++i) {
            plat::DialogueEntry e;
            e.id = in.Next() % 32; // duplicates and gaps on purpose
            const uint8_t flags = in.Next();
            e.actorId = int(flags % 4) - 1; // none, player, character, unknown
            e.condition = conditions[(flags >> 2) % 6];
            if (flags & 0x20)
                e.script = "Variable['v'] = 1";
            if (flags & 0x40)
                e.fields.push_back({"PlayerAuto", "true"});
            const int links = in.Next() % 4;
            for (int l = 0; l < links; ++l)
                e.links.push_back({1 + in.Next() % (convCount + 1), in.Next() % 34});
            conv.entries.push_back(std::move(e));
        }
        convs.push_back(std::move(conv));
    }
    plat::ConversationDatabase db;
    db.Assemble(std::move(actors), std::move(convs), {}, {});
    ghostline::DialogSysUtility::Bind({&db, &lua, nullptr});

    const int conversation = 1 + in.Next() % convCount;
    const int start = int(in.Next() % 34) - 1;
    const int depth = int(in.Next() % 8) - 1;
    const int next =
        ghostline::DialogSysUtility::TryFetchNextDialogEntry({}, db, conversation, start);
    if (next != -1) {
        bool found = false;
        for (const plat::Conversation& c : db.Conversations())
            found = found || c.FindEntry(next);
        if (!found)
            std::abort();
    }
    const std::vector<int>& path =
        ghostline::DialogSysUtility::GetDialogEntryPath({}, db, conversation, start, depth);
    if (depth > 0 && path.size() >= size_t(depth))
        std::abort(); // at most depth - 1 entries follow the start
    ghostline::DialogSysUtility::CanPostBeShown(db, conversation);
    ghostline::DialogSysUtility::Unbind();
    return 0;
}
