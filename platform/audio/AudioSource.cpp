/*
 * Turns requests to play, stop or change volume into AudioOutput calls, remembering just channel
 * numbers and a music flag. A remembered channel may since have gone to another playback, so
 * ownership is asked of AudioOutput again before a channel is halted or counted as playing.
 * One-shots collect in a list that is pruned when the volume changes or another one-shot starts.
 * Disabling and destroying both end in Stop.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioOutput.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"

#include <algorithm>
#include <cmath>

namespace plat {

void AudioSource::SetVolume(float v) {
    // std::clamp would let NaN through, so non-finite input becomes 0; even +infinity mutes.
    volume = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
    if (Owns(playChannel))
        AudioOutput::SetChannelVolume(playChannel, volume);
    // Pruning first means the loop touches no channel that another source has taken. A volume of
    // 0.5 and a scale of 0.4 give 0.2.
    ForgetEnded();
    for (const OneShot& s : oneShots)
        AudioOutput::SetChannelVolume(s.channel, volume * s.scale);
    if (OwnsMusic())
        AudioOutput::SetMusicVolume(volume);
}

bool AudioSource::CanPlay() const {
    if (IsActiveAndEnabled())
        return true;
    Log::Warning("audio: the source on " + Owner().Name() + " is disabled and cannot play");
    return false;
}

void AudioSource::Play() {
    if (!clip || !CanPlay())
        return;
    if (Owns(playChannel))
        AudioOutput::HaltChannel(playChannel);
    playChannel = -1;
    if (clip->GetKind() == AudioClip::Kind::Stream) {
        playedMusic = AudioOutput::PlayMusic(*clip, loop, volume, this);
        return;
    }
    // The previous Play may have started a stream clip, whose music would otherwise run on beside
    // this one.
    if (OwnsMusic())
        AudioOutput::HaltMusic();
    playedMusic = false;
    playChannel = AudioOutput::PlayChunk(*clip, loop, volume, this);
    // The new channel may be one where a one-shot of this source ended. Its stale entry would pass
    // Owns again, and SetVolume would apply the old scale to this clip.
    std::erase_if(oneShots, [this](const OneShot& s) { return s.channel == playChannel; });
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!oneShot) {
        Log::Warning("audio: PlayOneShot was given no clip");
        return;
    }
    if (!CanPlay())
        return;
    const float scale = std::isfinite(volumeScale) ? std::clamp(volumeScale, 0.0f, 1.0f) : 0.0f;
    // Done before PlayChunk, which may reuse an ended one-shot's channel and so leave two entries
    // for it.
    ForgetEnded();
    const int channel = AudioOutput::PlayChunk(*oneShot, false, volume * scale, this);
    if (channel < 0)
        return;
    if (channel == playChannel)
        playChannel = -1; // the channel was free: the clip of Play had ended
    oneShots.push_back({channel, scale});
}

void AudioSource::Stop() {
    if (Owns(playChannel))
        AudioOutput::HaltChannel(playChannel);
    playChannel = -1;
    for (const OneShot& s : oneShots)
        if (Owns(s.channel))
            AudioOutput::HaltChannel(s.channel);
    oneShots.clear();
    if (OwnsMusic())
        AudioOutput::HaltMusic();
    playedMusic = false;
}

bool AudioSource::IsPlaying() const {
    if (Owns(playChannel) && AudioOutput::ChannelPlaying(playChannel))
        return true;
    if (OwnsMusic() && AudioOutput::MusicPlaying())
        return true;
    return std::any_of(oneShots.begin(), oneShots.end(), [this](const OneShot& s) {
        return Owns(s.channel) && AudioOutput::ChannelPlaying(s.channel);
    });
}

bool AudioSource::Owns(int channel) const {
    return channel >= 0 && AudioOutput::ChannelOwner(channel) == this;
}

bool AudioSource::OwnsMusic() const {
    return playedMusic && AudioOutput::MusicOwner() == this;
}

// Drops one-shots that ended or whose channel another playback has taken over.
void AudioSource::ForgetEnded() {
    std::erase_if(oneShots, [this](const OneShot& s) {
        return !Owns(s.channel) || !AudioOutput::ChannelPlaying(s.channel);
    });
}

void AudioSource::OnEnable() {
    if (playOnAwake)
        Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    Stop();
    // Expires the tokens now, even if the object itself is freed later.
    lifetime.reset();
}

} // namespace plat
