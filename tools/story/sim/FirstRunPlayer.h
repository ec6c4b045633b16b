// The simulated player's first run (`ghostline-story simulate --first-run`): the intro is
// skipped, the permissions agreed to, the registration filled in (a name, an e-mail, the
// portrait through the gallery and the crop view, as the player's picture or the content's
// default one), the quiz answered with each question's first option. Each step acts on the
// page the game shows, as a player's tap would, and says what it did.
#pragma once

#include <functional>
#include <string>

namespace ghostline {
struct MainUI;
}

namespace ghostline::story {

class FirstRunPlayer {
public:
    using Report = std::function<void(const std::string& text)>;

    FirstRunPlayer(MainUI& ui, Report report) : ui(ui), report(std::move(report)) {}

    // Before the scene's first frame.
    void SkipIntro();
    // Once a frame until Done: acts on the page shown, at most once a second of story time
    // (a page animates in and out).
    void Act(double elapsed);
    bool Done() const { return done; }

private:
    MainUI& ui;
    Report report;
    double lastAction = -1e9;
    bool done = false;
};

} // namespace ghostline::story
