/*
 * Builds the main scene on a manual clock with a directory of its own, and gives tests one place
 * to move time and reach the running story. The constructor sets up the clock first, then content,
 * engine and scene, and runs one frame of zero length. Run moves the clock and the engine
 * together. Play and Eval go through the dialogue system's current instance, as the accessors for
 * Lua, sequencer and runner do.
 */
#include "LuaFnHarness.h"

#include "narrative/DialogDataManager.h"
#include "narrative/DialogueSystem.h"
#include "platform/localization/Localization.h"
#include "story/FunctionsManager.h"

#include "tests/support/TestContent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace ghostline::testing {

namespace {

const char* kFixture = R"json({
  "actors": [
    {"id": 1, "name": "Player", "displayName": "You", "isPlayer": true},
    {"id": 2, "name": "Amy", "displayName": "Amy"},
    {"id": 3, "name": "Bob", "displayName": "Bob"}
  ],
  "variables": [
    {"name": "flag", "value": false},
    {"name": "never", "value": false}
  ],
  "conversations": [
    {"id": 10, "title": "Amy", "actor": 2, "conversant": 1, "entries": [
      {"id": 0, "title": "START", "actor": null, "links": [1]},
      {"id": 1, "actor": 2, "text": "a1", "links": [2, 3]},
      {"id": 2, "actor": 1, "text": "always", "links": []},
      {"id": 3, "actor": 1, "text": "when flag", "condition": "Variable[\"flag\"] == true",
       "links": []}
    ]},
    {"id": 11, "title": "Bob", "actor": 3, "conversant": 1, "entries": [
      {"id": 0, "title": "START", "actor": null, "links": [1]},
      {"id": 1, "actor": 3, "text": "b1", "condition": "Variable[\"never\"] == true",
       "links": []}
    ]}
  ]
})json";

std::unique_ptr<GameContent> MakeContent() {
    // The first two numbers of each row match an actor id and a conversation id in the fixture, 2
    // with 10 and 3 with 11, so they must change together with it.
    return MakeTestContent(kFixture, "luafn.json", {{2, 10, 0}, {3, 11, 1}});
}

} // namespace

// The process id keeps test programs running at the same time apart, and the object's address does
// so for harnesses alive together in one program.
LuaFnHarness::LuaFnHarness()
    : dir((std::filesystem::temp_directory_path() /
           ("ghostline-luafn-" + std::to_string(::getpid()) + "-" +
            std::to_string(reinterpret_cast<uintptr_t>(this))))
              .string()),
      clock(std::make_shared<plat::ManualClock>(kStart)), scoped(clock) {
    // Process ids and addresses can repeat, so whatever an interrupted run left under this name is
    // cleared before the scene is built.
    std::filesystem::remove_all(dir);
    content = MakeContent();
    engine = std::make_unique<plat::Engine>();
    ui = BuildMainUI(*engine, *content, {dir});
    engine->Step(0); // the story starts before the first frame's update
}

// The resets set an order that differs from plain member destruction, which would take ui before
// engine. The clock and its scope are members without a reset, so they outlast all three.
LuaFnHarness::~LuaFnHarness() {
    engine->Quit();
    engine.reset();
    ui.reset();
    content.reset();
    std::filesystem::remove_all(dir);
}

void LuaFnHarness::Run(double seconds, double frame) {
    // The small tolerance absorbs rounding: ten additions of 0.1 give slightly less than 1, and
    // without it Run(1) would make an eleventh frame. A span that is no multiple of the frame is
    // rounded up, so Run(0.25) makes three frames.
    for (double t = 0; t < seconds - 1e-9; t += frame) {
        // The clock moves first, so that code run by the step already reads the time of the new
        // frame.
        clock->Advance(frame);
        engine->Step(frame);
    }
}

plat::LuaEnvironment& LuaFnHarness::Lua() {
    return DialogueSystem::Instance().Lua();
}

plat::Sequencer& LuaFnHarness::Sequencer() {
    return DialogueSystem::Instance().Sequencer();
}

plat::ConversationRunner& LuaFnHarness::Runner() {
    return DialogueSystem::Instance().Runner();
}

DialogDataManager& LuaFnHarness::Store() {
    return *ui->store;
}

FunctionsManager& LuaFnHarness::Story() {
    return FunctionsManager::Instance();
}

void LuaFnHarness::Play(const std::string& sequence, std::shared_ptr<bool> ended) {
    // The callback holds its own share of the flag, which therefore stays valid if the sequence
    // outlives the caller's scope. A null pointer is allowed when the end is of no interest.
    Sequencer().Play(sequence, "test", [ended](const plat::SequenceEnd&) {
        if (ended)
            *ended = true;
    });
}

plat::LuaScriptResult LuaFnHarness::Eval(const std::string& expression) {
    // The added return makes the value come back, so the text must be an expression; an assignment
    // would be a syntax error.
    return Lua().RunScript("return " + expression, "test");
}

} // namespace ghostline::testing
