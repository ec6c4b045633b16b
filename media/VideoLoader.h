// Plays video files of the content on one player (the one on the same object) or on several
// started together once every one is ready, with the subtitles of `subtitleKey`. Scenes bind
// its operations to buttons, triggers and events.
//
// A load is refused while one is preparing or while a player plays. A file that cannot be
// played ends its load: nothing of that load plays (the players' error lines name the file).
#pragma once

#include "platform/engine/Component.h"

#include <functional>
#include <string>
#include <vector>

namespace plat {
class VideoPlayer;
}

namespace ghostline {

class VideoLoader : public plat::Component {
public:
    std::string subtitleKey; // empty: no subtitles
    std::vector<std::string> fileNames;
    std::vector<plat::VideoPlayer*> vps;
    // Raised each time a player reaches its end (or loop point). May be unset.
    std::function<void()> loopPointReachCB;

    void LoadAndPlay(const std::string& fileName);
    void LoadMultipleAndPlay();
    void StopVideo();

    bool IsPreparing() const { return isPreparing; }
    int FilesPrepared() const { return numFilesPrepared; }
    plat::VideoPlayer* MainPlayer() const { return mVP; }

protected:
    void Start() override;

private:
    void Wire(plat::VideoPlayer& player, bool several);
    void StartSubtitles();
    void LoadFailed();

    plat::VideoPlayer* mVP = nullptr;
    bool isPreparing = false;
    int numFilesPrepared = 0;
    bool wired = false;
};

} // namespace ghostline
