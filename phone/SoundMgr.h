// Keeps every audio source of the game in one of two groups, music and sound effects, and
// applies the player's two sound settings to them: effects on or off, and the music volume.
//
// The settings are read from the preferences store ("SEIsOn", "BGMVol") when the manager is
// created and written back only when it is destroyed; changes made meanwhile reach every
// registered source at once, and a source registered later starts with the current setting.
#pragma once

#include "foundation/SceneSingleton.h"

#include <memory>
#include <vector>

namespace plat {
class AudioSource;
}

namespace ghostline {

class SoundMgr : public SceneSingleton<SoundMgr> {
public:
    enum class SoundType { BGM = 0, SE = 1 };

    static constexpr const char* seIsOnKey = "SEIsOn";
    static constexpr const char* bgmVolKey = "BGMVol";

    // A registered source, with the token that tells whether it still exists.
    struct Entry {
        plat::AudioSource* src = nullptr;
        std::weak_ptr<const bool> alive;
    };

    bool seIsOn = true;
    float bgmVol = 1;
    std::vector<Entry> bgmList;
    std::vector<Entry> seList;

    // An effect source plays at volume 1 when effects are on, else 0; a music source at
    // bgmVol. Other types are ignored; a source registered again keeps one entry.
    void Register(plat::AudioSource* src, SoundType type);
    // Removes the source from both groups.
    void Unregister(plat::AudioSource* src);
    void SetSE(bool on);
    // 0 to 1 (clamped).
    void SetBGMVol(float vol);

    bool IsRegistered(const plat::AudioSource* src, SoundType type) const;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // Drops sources destroyed without unregistering.
    void DropDestroyed();
};

} // namespace ghostline
