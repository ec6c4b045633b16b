/*
 * Holds the player's two sound settings in memory and turns them into volumes on the registered
 * sources. Awake loads the settings, the setters change them and rewrite the volumes of the group
 * concerned, and OnDestroy stores them. The lists hold raw pointers beside lifetime tokens, so
 * expired entries are purged before a list is walked and its pointers used.
 */
#include "phone/SoundMgr.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/prefs/Preferences.h"

#include <algorithm>
#include <cmath>

namespace ghostline {

namespace {

bool Holds(const std::vector<SoundMgr::Entry>& list, const plat::AudioSource* src) {
    return std::any_of(list.begin(), list.end(),
                       [src](const SoundMgr::Entry& e) { return e.src == src; });
}

float ClampVolume(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

} // namespace

void SoundMgr::Awake() {
    // When the singleton base turns this object down, the settings are not loaded.
    if (!SingletonAwake())
        return;
    plat::Preferences& prefs = plat::Preferences::Shared();
    seIsOn = prefs.GetInt(seIsOnKey, 1) == 1;
    const float stored = prefs.GetFloat(bgmVolKey, 1);
    // A stored 1.7 becomes 1. NaN passes through a clamp unchanged, so non-finite values fall back
    // to full volume instead.
    bgmVol = std::isfinite(stored) ? ClampVolume(stored) : 1.0f;
}

void SoundMgr::OnDestroy() {
    if (!isDestroyed) {
        // The file is written only when a setting differs from what is stored (a missing
        // key reads as its default), so a run that changed nothing leaves it alone.
        plat::Preferences& prefs = plat::Preferences::Shared();
        const int se = seIsOn ? 1 : 0;
        // The comparison uses the raw stored value: a 1.7 that was clamped to 1 on loading differs
        // here and is written back as 1.
        if (prefs.GetInt(seIsOnKey, 1) != se || prefs.GetFloat(bgmVolKey, 1) != bgmVol) {
            prefs.SetInt(seIsOnKey, se);
            prefs.SetFloat(bgmVolKey, bgmVol);
            prefs.Save();
        }
    }
    SingletonDestroyed();
}

void SoundMgr::Register(plat::AudioSource* src, SoundType type) {
    if (!src) {
        plat::Log::Error("SoundMgr: Register was given no source");
        return;
    }
    // Purging comes first because a new source can get the address of a destroyed one; the stale
    // entry would then make Holds skip the new source.
    DropDestroyed();
    switch (type) {
    case SoundType::SE:
        if (!Holds(seList, src))
            seList.push_back({src, src->LifetimeToken()});
        // Set outside the check, so registering a listed source again puts its volume back to the
        // current setting.
        src->SetVolume(seIsOn ? 1.0f : 0.0f);
        return;
    case SoundType::BGM:
        if (!Holds(bgmList, src))
            bgmList.push_back({src, src->LifetimeToken()});
        src->SetVolume(bgmVol);
        return;
    }
}

void SoundMgr::Unregister(plat::AudioSource* src) {
    auto same = [src](const Entry& e) { return e.src == src; };
    std::erase_if(seList, same);
    std::erase_if(bgmList, same);
}

void SoundMgr::SetSE(bool on) {
    seIsOn = on;
    DropDestroyed();
    for (const Entry& e : seList)
        e.src->SetVolume(on ? 1.0f : 0.0f);
}

void SoundMgr::SetBGMVol(float vol) {
    // Refused before bgmVol changes, so the last good volume stays in force.
    if (!std::isfinite(vol)) {
        plat::Log::Error("SoundMgr: the music volume is not a number");
        return;
    }
    bgmVol = ClampVolume(vol);
    DropDestroyed();
    for (const Entry& e : bgmList)
        e.src->SetVolume(bgmVol);
}

bool SoundMgr::IsRegistered(const plat::AudioSource* src, SoundType type) const {
    switch (type) {
    case SoundType::SE:
        return Holds(seList, src);
    case SoundType::BGM:
        return Holds(bgmList, src);
    }
    return false;
}

void SoundMgr::DropDestroyed() {
    auto gone = [](const Entry& e) { return e.alive.expired(); };
    std::erase_if(seList, gone);
    std::erase_if(bgmList, gone);
}

} // namespace ghostline
