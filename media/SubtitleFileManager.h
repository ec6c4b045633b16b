// The subtitle files of the current language, loaded once when the manager is made, started by
// key: "Subtitles/{0}_{1}" with a row's base file name and the language code (".srt" files
// under the content folder). A language chosen later takes effect at the next start.
#pragma once

#include "foundation/SceneSingleton.h"
#include "media/TextAsset.h"
#include "platform/routine/Scheduler.h"

#include <map>
#include <string>
#include <vector>

namespace ghostline {

class SubtitleDisplayer;

struct SubtitleInfo {
    std::string key;
    std::string baseFileName;
};

class SubtitleFileManager : public SceneSingleton<SubtitleFileManager> {
public:
    static constexpr const char* ResourceFormat = "Subtitles/{0}_{1}";
    static constexpr const char* FileExtension = ".srt";

    SubtitleDisplayer* subtitleDisplayer = nullptr;
    std::vector<SubtitleInfo> subtitleInfos;

    // Loads the rows' files now (the scene sets the rows before the first frame; Awake runs
    // before they are set, so the loading waits for Start or this call).
    void LoadFiles();
    void PlaySubtitle(const std::string& key);
    // Plays the file of a base name that is no row (a story's video, "MC4517" for
    // "MC4517.mp4") in the language chosen now, read on first use. False when there is none.
    bool PlaySubtitleFile(const std::string& baseFileName);
    void StopSubtitle();

    bool HasFile(const std::string& key) const { return fileMap.count(key) != 0; }
    const TextAsset* File(const std::string& key) const;
    bool IsShowing() const { return curRoutine.IsRunning(); }

    // "Subtitles/Memory01_en" for ("Memory01", "en").
    static std::string ResourceName(const std::string& baseFileName, const std::string& code);

protected:
    void Awake() override;
    void Start() override;

private:
    std::map<std::string, TextAsset> fileMap;
    // The files read for PlaySubtitleFile, by resource name (language included).
    std::map<std::string, TextAsset> byResource;
    plat::RoutineHandle curRoutine;
    bool loaded = false;
};

} // namespace ghostline
