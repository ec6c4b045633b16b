/*
 * Keeps two stores of subtitle text: one by row key, filled in a single pass, and one by resource
 * name, filled a file at a time as base names are asked for. Both ways of playing find the file
 * first, then stop the running display, hand the displayer a pointer into the store and start
 * Begin on it, keeping the handle for StopSubtitle. A request whose file is not found therefore
 * leaves the present subtitles running.
 */
#include "media/SubtitleFileManager.h"

#include "media/SubtitleDisplayer.h"
#include "platform/core/Log.h"
#include "platform/localization/Localization.h"
#include "platform/ui/Node.h"
#include "platform/ui/Text.h"

namespace ghostline {

std::string SubtitleFileManager::ResourceName(const std::string& baseFileName,
                                              const std::string& code) {
    return "Subtitles/" + baseFileName + "_" + code;
}

void SubtitleFileManager::Awake() {
    SingletonAwake();
}

void SubtitleFileManager::Start() {
    if (!isDestroyed)
        LoadFiles();
}

void SubtitleFileManager::LoadFiles() {
    if (loaded || isDestroyed)
        return;
    // Set before the loop, so there is one pass whatever its outcome: failed rows are not retried
    // and rows added afterwards are not read.
    loaded = true;
    const std::string code = plat::Localization::Shared().CurrentLanguageCode();
    for (const SubtitleInfo& row : subtitleInfos) {
        // A row that cannot be loaded or added is skipped: its key then plays nothing.
        std::optional<TextAsset> asset =
            TextAsset::Load(ResourceName(row.baseFileName, code), FileExtension);
        // When rows share a key, the first one whose file loads keeps it.
        if (!asset || fileMap.count(row.key))
            continue;
        fileMap.emplace(row.key, std::move(*asset));
    }
}

// The pointer stays valid while files are added, since a std::map does not move its entries and
// nothing here erases them; the displayer holds on to it.
const TextAsset* SubtitleFileManager::File(const std::string& key) const {
    auto it = fileMap.find(key);
    return it == fileMap.end() ? nullptr : &it->second;
}

void SubtitleFileManager::PlaySubtitle(const std::string& key) {
    // Covers a call that comes before Start; later calls return at once.
    LoadFiles();
    const TextAsset* file = File(key);
    if (!file || !subtitleDisplayer)
        return;
    StopSubtitle();
    subtitleDisplayer->Subtitle = file;
    curRoutine = subtitleDisplayer->StartRoutine(subtitleDisplayer->Begin());
}

bool SubtitleFileManager::PlaySubtitleFile(const std::string& baseFileName) {
    if (baseFileName.empty() || !subtitleDisplayer)
        return false;
    // The language is part of the lookup name, so after a change from "en" to "fr" the same base
    // name leads to a different entry.
    const std::string name =
        ResourceName(baseFileName, plat::Localization::Shared().CurrentLanguageCode());
    auto it = byResource.find(name);
    if (it == byResource.end()) {
        std::optional<TextAsset> asset = TextAsset::Load(name, FileExtension);
        if (!asset)
            return false; // most videos have none; asked again at the next play
        it = byResource.emplace(name, std::move(*asset)).first;
    }
    StopSubtitle();
    subtitleDisplayer->Subtitle = &it->second;
    curRoutine = subtitleDisplayer->StartRoutine(subtitleDisplayer->Begin());
    return true;
}

void SubtitleFileManager::StopSubtitle() {
    if (curRoutine)
        curRoutine.Stop();
    curRoutine = {};
    // Fades already under way on the lines go on; the lines are switched off.
    if (subtitleDisplayer) {
        if (subtitleDisplayer->Text)
            subtitleDisplayer->Text->GetNode().SetActive(false);
        if (subtitleDisplayer->Text2)
            subtitleDisplayer->Text2->GetNode().SetActive(false);
    }
}

} // namespace ghostline
