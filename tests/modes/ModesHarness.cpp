/*
 * Runs the game's main UI for tests on a manual clock, with a temporary folder of its own and a
 * one-character story. Start builds content, engine and UI, then puts its own functions into the
 * hooks of the shared FunctionsManager, so that messages, warnings and sequencer messages land in
 * lists the tests read. Restart tears all of that down but keeps the folder and the clock, which
 * lets a test see what a closed game finds when it opens again.
 */
#include "ModesHarness.h"

#include "narrative/DialogueSystem.h"
#include "story/FunctionsManager.h"

#include "tests/support/TestContent.h"

#include <filesystem>
#include <thread>
#include <unistd.h>

namespace ghostline::testing {

namespace {

// One character whose only line is delivered at the start.
const char* kFixture = R"json({
  "actors": [
    {"id": 1, "name": "Player", "displayName": "You", "isPlayer": true},
    {"id": 2, "name": "Amy", "displayName": "Amy"}
  ],
  "variables": [
    {"name": "isBlackScreen", "value": false},
    {"name": "ending", "value": 0},
    {"name": "MetaSchoolName", "value": ""}
  ],
  "conversations": [
    {"id": 10, "title": "Amy", "actor": 2, "conversant": 1, "entries": [
      {"id": 0, "title": "START", "actor": null, "links": [1]},
      {"id": 1, "actor": 2, "text": "a1", "links": []}
    ]}
  ]
})json";

} // namespace

// The process id and the object's address keep the folders of tests running side by side apart.
// The folder is cleared first, as an earlier run that was cut short may have left files under the
// same name.
ModesHarness::ModesHarness()
    : dir((std::filesystem::temp_directory_path() /
           ("ghostline-modes-" + std::to_string(::getpid()) + "-" +
            std::to_string(reinterpret_cast<uintptr_t>(this))))
              .string()),
      clock(std::make_shared<plat::ManualClock>(kStart)), scoped(clock) {
    std::filesystem::remove_all(dir);
    Start();
}

// The engine goes first, then the UI, then the content the UI was built from. The folder is
// removed last, once the objects that use it are gone.
ModesHarness::~ModesHarness() {
    engine->Quit();
    engine.reset();
    ui.reset();
    content.reset();
    std::filesystem::remove_all(dir);
}

void ModesHarness::Start() {
    // Emptied so that after a Restart the lists hold the new run alone; closeWindows stays as the
    // test set it.
    messages.clear();
    sequencerMessages.clear();
    warnings.clear();
    openWindows.clear();
    content = MakeTestContent(kFixture, "modes.json", {{2, 10, 0}});
    engine = std::make_unique<plat::Engine>();
    ui = BuildMainUI(*engine, *content, {dir});
    FunctionsManager& story = FunctionsManager::Instance();
    story.hooks.showMessage = [this](const std::string& key, const std::string&,
                                     StoryHooks::Done onClose) {
        messages.push_back(key);
        if (closeWindows) {
            if (onClose)
                onClose();
        } else {
            openWindows.push_back(std::move(onClose));
        }
    };
    story.hooks.showHauntedModeMsg = [this](bool hunted, StoryHooks::Done onClose) {
        warnings.push_back(hunted);
        if (closeWindows)
            onClose();
        else
            openWindows.push_back(std::move(onClose));
    };
    // The hook found after BuildMainUI is kept and called once the message is recorded, so
    // listening in does not swallow it.
    auto send = story.hooks.sendSequencerMessage;
    story.hooks.sendSequencerMessage = [this, send](const std::string& message) {
        sequencerMessages.push_back(message);
        if (send)
            send(message);
    };
    engine->Step(0); // the story starts (and a saved mode is restored) before the first frame
}

void ModesHarness::Restart(double closedSeconds) {
    engine->Quit();
    engine.reset();
    ui.reset();
    content.reset();
    // The clock jumps while no engine exists, so the new run meets the whole gap at once.
    clock->Advance(closedSeconds);
    Start();
}

void ModesHarness::Run(double seconds, double frame) {
    // The small margin prevents an extra frame: ten additions of 0.1 come to slightly less than 1,
    // so Run(1, 0.1) would otherwise step eleven times.
    for (double t = 0; t < seconds - 1e-9; t += frame) {
        clock->Advance(frame);
        engine->Step(frame);
    }
}

// The limit is real time and each pass sleeps for two milliseconds, which leaves room for work on
// other threads. The condition is checked first, so one that already holds needs no frame.
bool ModesHarness::Pump(const std::function<bool()>& done, double realSeconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

FunctionsManager& ModesHarness::Story() {
    return FunctionsManager::Instance();
}

plat::DynValue ModesHarness::Variable(const std::string& name) {
    return DialogueSystem::Instance().Lua().GetVariable(name);
}

void ModesHarness::SetVariable(const std::string& name, const plat::DynValue& value) {
    DialogueSystem::Instance().Lua().SetVariable(name, value);
}

} // namespace ghostline::testing
