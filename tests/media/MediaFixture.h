// A headless engine with a canvas, the subtitle manager and its two display lines, stepped at
// a fixed frame time; subtitle files in a temporary content folder.
#pragma once

#include "media/SubtitleDisplayer.h"
#include "media/SubtitleFileManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/fs/Paths.h"
#include "platform/localization/Localization.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Node.h"
#include "platform/ui/Text.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace mediatest {

// Supplies scoped surroundings for media tests: a temporary content folder, a language setting,
// and an engine with the subtitle components wired up. The first two change shared state and put
// the earlier value back when they go out of scope, so nested ones must end in reverse order.
// Subtitle files have to be written, and the language chosen, before SubtitleScene is built,
// because its constructor loads them.
class TempContent {
public:
    TempContent() {
        dir = std::filesystem::temp_directory_path() /
              ("ghostline-media-" + std::to_string(::getpid()) + "-" + std::to_string(++count));
        std::filesystem::create_directories(dir / "Subtitles");
        previous = plat::Paths::ContentDir();
        plat::Paths::SetContentDir(dir.string());
    }
    ~TempContent() {
        // The old folder is restored first, so the shared path does not point at a deleted one.
        plat::Paths::SetContentDir(previous);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Makes missing parent folders first. Binary mode keeps the line endings exactly as given,
    // which matters for subtitle text.
    void Write(const std::string& relative, const std::string& text) {
        std::filesystem::create_directories((dir / relative).parent_path());
        std::ofstream(dir / relative, std::ios::binary) << text;
    }
    std::filesystem::path dir;

private:
    std::string previous;
    static inline int count = 0;
};

// Sets the current language of the shared localization for the scope.
class ScopedLanguage {
public:
    // Loads the localization only if no language is current yet, and reads the language to restore
    // after that, so the loaded default counts as the previous one.
    explicit ScopedLanguage(const std::string& code) {
        auto& loc = plat::Localization::Shared();
        if (loc.CurrentLanguageCode().empty())
            loc.LoadFolder(std::string(GHOSTLINE_SOURCE_DIR) + "/content/localization");
        previous = loc.CurrentLanguageCode();
        loc.SetCurrentLanguage(code);
    }
    ~ScopedLanguage() {
        if (!previous.empty())
            plat::Localization::Shared().SetCurrentLanguage(previous);
    }

private:
    std::string previous;
};

struct SubtitleScene {
    // Sets every field before the step of zero length, which runs Start without moving any fade or
    // subtitle time.
    explicit SubtitleScene(std::vector<ghostline::SubtitleInfo> rows, float fadeTime = 0.3f) {
        auto& ui = engine.CreateObject("ui");
        canvas = &ui.AddComponent<plat::ui::Canvas>();
        line1 = &canvas->Root().CreateChild("Text").AddWidget<plat::ui::Text>("", 28);
        line2 = &canvas->Root().CreateChild("Text2").AddWidget<plat::ui::Text>("", 28);
        auto& obj = engine.CreateObject("subtitles");
        displayer = &obj.AddComponent<ghostline::SubtitleDisplayer>();
        displayer->Text = line1;
        displayer->Text2 = line2;
        displayer->FadeTime = fadeTime;
        manager = &obj.AddComponent<ghostline::SubtitleFileManager>();
        manager->subtitleDisplayer = displayer;
        manager->subtitleInfos = std::move(rows);
        engine.Step(0); // Start: the files are loaded
    }
    // At 0.05 s a frame, 20 frames make one second and the default fade of 0.3 s takes 6.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine.Step(dt);
    }
    // The text of the line that shows the block (empty while none).
    std::string Showing() const {
        // There may be no current line, and a line whose node is inactive counts as showing
        // nothing even if it still holds text.
        plat::ui::Text* line = displayer->CurrentLine();
        return line && line->GetNode().ActiveSelf() ? line->GetText() : "";
    }

    plat::Engine engine;
    plat::ui::Canvas* canvas = nullptr;
    plat::ui::Text* line1 = nullptr;
    plat::ui::Text* line2 = nullptr;
    ghostline::SubtitleDisplayer* displayer = nullptr;
    ghostline::SubtitleFileManager* manager = nullptr;
    double dt = 0.05;
};

} // namespace mediatest
