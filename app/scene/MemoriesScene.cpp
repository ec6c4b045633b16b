/*
 * Fills the memories page with its three videos and sends the story's full-page videos to the same
 * controller, so both go through one player. The unlock conditions are closures that read their
 * story variable when called, not when the page is connected.
 */
#include "app/scene/MemoriesScene.h"

#include "phone/MemoryPageCtrler.h"
#include "platform/engine/GameObject.h"
#include "platform/video/VideoPlayer.h"
#include "story/FunctionsManager.h"

#include <variant>

namespace ghostline {

namespace {

// A dialogue variable that reads true.
std::function<bool()> VariableIsTrue(const char* name) {
    // The closure keeps only the pointer, so the text behind `name` must outlive it, as the string
    // literals passed below do.
    return [name] {
        FunctionsManager* story = FunctionsManager::GetInstanceDirectly();
        if (!story || !story->hooks.getVariable)
            return false;
        plat::DynValue v = story->hooks.getVariable(name);
        // A variable holding a number or a string counts as false, whatever its value.
        const bool* b = std::get_if<bool>(&v);
        return b && *b;
    };
}

} // namespace

void ConnectMemories(plat::GameObject& phone, MemoryPageCtrler& memories) {
    // The first memory is there from the start; the others open with the credits.
    memories.memVideoData = {
        {"Memory01.png", "Memory01.mp4", nullptr, "Memory01"},
        {"Memory02.png", "Memory02.mp4", VariableIsTrue("hasPlayedCredit"), "Memory02"},
        {"Memory03.png", "Memory03.mp4", VariableIsTrue("hasPlayedCredit"), "Memory03"},
    };
    if (!memories.videoPlayer)
        memories.videoPlayer = &phone.AddComponent<plat::VideoPlayer>();
    // The hook captures `memories` by reference, so it must not be called once that object is
    // gone.
    FunctionsManager::Instance().hooks.playFullPageVideo =
        [&memories](const std::string& url, int backgroundColorIndex, StoryHooks::Done onEnd,
                    bool cannotBeStopped, int orientation) {
            memories.PrepareVideo(url, backgroundColorIndex, std::move(onEnd), cannotBeStopped,
                                  orientation == int(VideoOrientation::Portrait)
                                      ? VideoOrientation::Portrait
                                      : VideoOrientation::Landscape);
        };
}

} // namespace ghostline
