// Records one clip of a fixed length from the first microphone, telling the remaining time
// while it records. Used by the developer tools' service tester.
//
// Invariants: at most one recording runs; OnRecordEnd is called once for every recording
// that started (StopRecording ends the device's capture early, but the recording still
// reports when its full length has passed); LatestClip is empty while a recording runs.
#pragma once

#include "platform/audio/AudioCapture.h"
#include "platform/engine/Component.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ghostline {

class MicManager : public plat::Component {
public:
    static constexpr int MaxSampleRate = 16000;
    static constexpr const char* RecordingMsg = "錄音中,剩餘時間:{0}秒";
    static constexpr const char* RecordFailedMsg = "錄音失敗, 無法產生錄音檔";
    static constexpr const char* NoMicLog = "no available mic";

    int lengthInSecs = 5;
    std::function<void(const std::string& message)> OnRecording;
    // (error, clip): (none, clip) on success, (message, none) on failure.
    std::function<void(const std::optional<std::string>& error,
                       std::shared_ptr<const plat::PcmClip> clip)>
        OnRecordEnd;

    const std::optional<std::string>& MicName() const { return micName; }
    // Ignored while that device records.
    void SetMicName(std::optional<std::string> name);
    bool isRecording() const { return capture.IsRecording(); }
    std::shared_ptr<const plat::PcmClip> LatestClip() const;

    // False when there is no device or a recording runs; otherwise starts one.
    bool StartRecording();
    void StopRecording();

    // The progress message for `remaining` seconds (truncated to whole seconds).
    static std::string RecordingMessage(double remaining);

protected:
    void Start() override;
    void OnDisable() override;

private:
    plat::Routine RecordRoutine();

    std::optional<std::string> micName;
    std::shared_ptr<plat::PcmClip> latestClip;
    plat::AudioCapture capture;
    bool routineRunning = false;
};

} // namespace ghostline
