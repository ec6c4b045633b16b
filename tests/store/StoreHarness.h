// A small story for the dialogue store's tests, and a harness that runs the MainUI scene
// headless on the manual clock, one exact 3-second pass at a time.
#pragma once

#include "app/scene/MainUIScene.h"
#include "platform/time/Clock.h"
#include "tests/support/TestContent.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ghostline::testing {

// Conversations:
//   10 Amy    1 → 2 → 3 (FetchDepth 3) → 4 → 5 → 6, all Amy's lines
//   11 Ben    1 (FetchDepth 3) → 2 → 3 (player reply) → 4
//   12 Cat    1 → replies 2 (PlayerAuto) and 3 → 4
//   20 "S2 Harbour rumours" by Amy, comments 1 Ben → 2 Cat → 3 Ben, TimeOffset -7200
//   21 "s1 My question" by the player, ManualPost, comment 1 Amy
//   30 Long   60 lines of Dan in a row (history sizes)
extern const char* kStoreFixture;

// Other content for a harness: a conversation database and its characters.
struct StoreContent {
    const char* json;
    std::vector<TestCharacter> characters;
};

// The terms the tests' scene shows (loaded once; the harness does it itself): the store's
// notification texts and the phone's interface terms of the game's content.
void LoadTestTerms();

class StoreHarness {
public:
    static constexpr double kFrame = 0.1;

    explicit StoreHarness(plat::DateTime start = plat::DateTime::FromFields(2026, 12, 24, 10));
    explicit StoreHarness(StoreContent content,
                          plat::DateTime start = plat::DateTime::FromFields(2026, 12, 24, 10));
    ~StoreHarness();

    // A new process on the same data folder: engine, content and scene built anew.
    void Restart();
    void Stop();
    // Steps frames of kFrame for `seconds`, moving the manual clock along.
    void Run(double seconds);
    // Runs frames until the next update pass has run to its end.
    void Pass();

    plat::Engine& Engine() { return *engine; }
    MainUI& Ui() { return *ui; }
    DialogDataManager& Store();
    plat::ManualClock& Clock() { return *clock; }
    const std::string& Dir() const { return dir; }

private:
    StoreContent source;
    std::string dir;
    std::shared_ptr<plat::ManualClock> clock;
    plat::ScopedClock scoped;
    std::unique_ptr<MainUI> ui;
    std::unique_ptr<GameContent> content;
    std::unique_ptr<plat::Engine> engine;
};

} // namespace ghostline::testing
