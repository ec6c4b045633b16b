// A scene component that plays clips: its own clip with Play (looping when `loop` is set; a
// stream clip plays as the music stream), and any number of overlapping one-shots with
// PlayOneShot. Its volume applies to everything it plays, including what already plays.
//
// Like the engine's own sources it plays only while active and enabled; disabling or
// destroying it stops what it plays.
#pragma once

#include "platform/engine/Component.h"

#include <memory>
#include <vector>

namespace plat {

class AudioClip;

class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    bool playOnAwake = false; // plays `clip` each time it is enabled

    float Volume() const { return volume; }
    // 0 to 1 (clamped); applied at once to what this source plays.
    void SetVolume(float v);

    // Plays `clip` from its start, replacing what the previous Play started.
    void Play();
    // Plays `oneShot` once beside everything else (volume: this source's times volumeScale).
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1);
    // Stops everything this source plays.
    void Stop();
    bool IsPlaying() const;

    // Expires when the source is destroyed, for holders of a plain pointer to it.
    std::weak_ptr<const bool> LifetimeToken() const { return lifetime; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct OneShot {
        int channel;
        float scale;
    };
    bool Owns(int channel) const;
    bool OwnsMusic() const;
    bool CanPlay() const;
    void ForgetEnded();

    float volume = 1;
    int playChannel = -1;
    bool playedMusic = false;
    std::vector<OneShot> oneShots;
    std::shared_ptr<const bool> lifetime = std::make_shared<const bool>(true);
};

} // namespace plat
