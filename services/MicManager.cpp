/*
 * Records a clip of lengthInSecs from one microphone in a routine that runs once per frame. Start
 * picks the device, StartRecording launches the routine, and the routine drives the capture,
 * reports progress and hands over the finished clip. routineRunning covers the whole routine, so
 * it also blocks a new start after the capture itself was stopped early.
 */
#include "services/MicManager.h"

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"

#include <cmath>

namespace ghostline {

void MicManager::Start() {
    std::vector<std::string> devices = plat::AudioCapture::DeviceNames();
    if (devices.empty()) {
        micName.reset();
        SetEnabled(false);
        plat::Log::Info(NoMicLog);
        return;
    }
    micName = devices.front();
}

void MicManager::OnDisable() {
    StopAllRoutines();
    capture.Stop();
    routineRunning = false;
}

void MicManager::SetMicName(std::optional<std::string> name) {
    if (isRecording() || routineRunning)
        return;
    micName = std::move(name);
}

std::shared_ptr<const plat::PcmClip> MicManager::LatestClip() const {
    if (routineRunning)
        return nullptr;
    return latestClip;
}

// True says only that the routine was started; a device that fails to open is reported through
// OnRecordEnd.
bool MicManager::StartRecording() {
    if (!micName || !IsActiveAndEnabled() || isRecording() || routineRunning)
        return false;
    return bool(StartRoutine(RecordRoutine()));
}

void MicManager::StopRecording() {
    capture.Stop();
}

// Truncation turns 4.98 into 4, and a last frame that overshoots to -0.01 into 0.
std::string MicManager::RecordingMessage(double remaining) {
    std::string text = RecordingMsg;
    text.replace(text.find("{0}"), 3, std::to_string(int(std::trunc(remaining))));
    return text;
}

plat::Routine MicManager::RecordRoutine() {
    routineRunning = true;
    // Clears the flag on every way out, including the early return.
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{routineRunning};

    int rate = plat::AudioCapture::MaxSampleRate(*micName);
    // A device that names no rate is asked for the highest rate the recognition uses.
    if (rate <= 0 || rate >= MaxSampleRate)
        rate = MaxSampleRate;
    if (!capture.Start(*micName, rate, lengthInSecs)) {
        if (OnRecordEnd)
            OnRecordEnd(std::string(RecordFailedMsg), nullptr);
        co_return;
    }
    double timer = 0;
    while (timer < lengthInSecs) {
        // Unscaled time keeps the length in real seconds whatever the game's time scale.
        timer += GetEngine().Time().unscaledDeltaTime;
        capture.Poll();
        if (OnRecording)
            OnRecording(RecordingMessage(lengthInSecs - timer));
        co_await plat::WaitFrames(1);
    }
    capture.Poll();
    latestClip = std::make_shared<plat::PcmClip>(capture.Clip());
    capture.Stop();
    // Cleared before the callback, so that LatestClip already returns the new clip inside it.
    routineRunning = false;
    if (OnRecordEnd)
        OnRecordEnd(std::nullopt, latestClip);
}

} // namespace ghostline
