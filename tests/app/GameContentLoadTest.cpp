// The content loaded on a worker is the content a load on the main thread gives, its faults
// included.
#include "app/scene/GameContentLoad.h"

#include <gtest/gtest.h>

namespace {

using ghostline::GameContent;
using ghostline::GameContentLoad;

// Loads the real content folder directly as the yardstick, then puts each case through
// GameContentLoad and Take. A good load is compared by its numbers of conversations and
// characters, not by what they hold; a failed one by its exact list of errors.
TEST(GameContentLoadTest, TakeGivesWhatALoadOnTheMainThreadGives) {
    const std::string content = std::string(GHOSTLINE_SOURCE_DIR) + "/content";
    GameContent direct = GameContent::Load(content);
    ASSERT_TRUE(direct.Ok());

    struct Case {
        std::string folder;
        bool ok;
        std::string error;
    } cases[] = {
        {content, true, ""},
        {content + "/no-such-folder", false, content + "/no-such-folder: not a content folder"},
    };
    for (const Case& c : cases) {
        GameContentLoad load(c.folder);
        GameContent taken = load.Take();
        EXPECT_EQ(taken.Ok(), c.ok) << c.folder;
        if (c.ok) {
            EXPECT_EQ(taken.database.Conversations().size(),
                      direct.database.Conversations().size());
            ASSERT_TRUE(taken.characters);
            EXPECT_EQ(taken.characters->charDataList.size(),
                      direct.characters->charDataList.size());
        } else {
            // The whole list is compared, so the missing folder must give this one error and
            // nothing more.
            EXPECT_EQ(taken.errors, std::vector<std::string>{c.error});
        }
    }
}

} // namespace
