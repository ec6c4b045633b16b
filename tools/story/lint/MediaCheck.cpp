/*
 * Holds the media names in the content against the files on disk. CheckPictures and CheckVideos
 * start from the dialogue entries and look for the file each one names, while CheckSubtitles
 * starts from the folder and compares the languages with each other. They share no state, append
 * to the caller's findings and ask the file system through error codes, so a path that cannot be
 * examined counts as missing instead of throwing.
 */
#include "tools/story/lint/MediaCheck.h"

#include "foundation/ResourcesManager.h"
#include "narrative/DialogSysUtility.h"
#include "platform/dialogue/sequencer/SequenceParser.h"

#include <filesystem>
#include <map>
#include <set>

namespace ghostline::story {

namespace fs = std::filesystem;

namespace {

// A name with brackets or braces is filled in during play, so there is no file to look for yet.
bool IsLiteral(const std::string& name) {
    return name.find_first_of("[]{}") == std::string::npos;
}

} // namespace

void CheckPictures(const LintContent& content, std::vector<LintFinding>& findings) {
    const fs::path images = fs::path(content.dir) / "pictures" / ResourcesManager::ImagesFolder;
    std::error_code ec;
    for (const plat::Conversation& conversation : content.database.Conversations())
        for (const plat::DialogueEntry& entry : conversation.entries) {
            if (DialogSysUtility::IsImageFromImageStore(entry))
                continue;
            // Copied: the utility hands out one shared list.
            const std::vector<std::string> pictures = DialogSysUtility::GetAttachedImagePath(entry);
            for (const std::string& picture : pictures) {
                // The file is looked up by its bare name, while the message gives both forms so
                // that the writer can see what was searched for. An empty bare name is reported
                // without a lookup.
                const std::string bare = ResourcesManager::BareName(picture);
                if (!bare.empty() && (fs::is_regular_file(images / (bare + ".png"), ec) ||
                                      fs::is_regular_file(images / (bare + ".jpg"), ec)))
                    continue;
                findings.push_back({entry.source.file, entry.conversationId, entry.id,
                                    "Pictures: no picture \"" + picture +
                                        "\" in pictures/Images (as " + bare + ".png or .jpg)"});
            }
        }
}

// Unlike a picture, a video is looked up exactly as written, extension included. Commands in the
// reply menu sequence are checked as well as those in the main one.
void CheckVideos(const LintContent& content, std::vector<LintFinding>& findings) {
    const fs::path media = fs::path(content.dir) / "media";
    std::error_code ec;
    for (const plat::Conversation& conversation : content.database.Conversations())
        for (const plat::DialogueEntry& entry : conversation.entries)
            for (const auto& [text, which] :
                 {std::pair{&entry.sequence, "sequence"},
                  std::pair{&entry.responseMenuSequence, "reply menu sequence"}})
                for (const plat::SequenceCommand& command :
                     plat::SequenceParser::Parse(*text).commands) {
                    if ((command.name != "PlayVideo" && command.name != "PlayFullPageVideo") ||
                        command.params.empty())
                        continue;
                    const std::string& file = command.params[0];
                    if (file.empty() || !IsLiteral(file) || fs::is_regular_file(media / file, ec))
                        continue;
                    findings.push_back({entry.source.file, entry.conversationId, entry.id,
                                        std::string(which) + " " + command.pos.ToString() + ": " +
                                            command.name + ": no video \"" + file +
                                            "\" in media/"});
                }
}

void CheckSubtitles(const LintContent& content, std::vector<LintFinding>& findings) {
    const fs::path folder = fs::path(content.dir) / "Subtitles";
    std::error_code ec;
    // Content without a subtitle folder is accepted and gives no findings.
    if (!fs::is_directory(folder, ec))
        return;
    // Each subtitle name with the languages it is given in.
    std::map<std::string, std::set<std::string>> given;
    for (const fs::directory_entry& file : fs::directory_iterator(folder, ec)) {
        if (file.path().extension() != ".srt")
            continue;
        const std::string stem = file.path().stem().string();
        for (const std::string& code : content.languageCodes) {
            // With the languages en and de, a lone intro_en.srt is filed as "intro" under en, and
            // the finding then names Subtitles/intro_de.srt. The size test drops a file called
            // just _en.srt, which would leave an empty name.
            const std::string suffix = "_" + code;
            if (stem.size() > suffix.size() && stem.ends_with(suffix))
                given[stem.substr(0, stem.size() - suffix.size())].insert(code);
        }
    }
    // A name enters the map together with its first language, so codes is not empty and its first
    // element can be read. A file whose name ends in no known language code never gets here.
    for (const auto& [name, codes] : given)
        for (const std::string& code : content.languageCodes)
            if (!codes.count(code))
                findings.push_back({"Subtitles/" + name + "_" + code + ".srt", -1, -1,
                                    "no subtitle \"" + name + "\" in the language " + code +
                                        " (it is given in " + *codes.begin() + ")"});
}

} // namespace ghostline::story
