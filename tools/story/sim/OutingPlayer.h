// Plays the choices file's "when" lines (tools/story/sim/Outings.h): once an outing's
// dialogue variable reads true and the player has no chat open, its steps are done one after
// the other, a few story seconds apart, each through the function the real button, keypad or
// camera event calls. A step whose moment has not come (the school is not near yet, the 3D
// scene is still loading) is tried again later.
#pragma once

#include "tools/story/sim/Outings.h"

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace plat {
class Engine;
}

namespace ghostline {
class AREffectManager;
struct MainUI;
} // namespace ghostline

namespace ghostline::story {

class OutingPlayer {
public:
    using Report = std::function<void(const std::string& text)>;

    OutingPlayer(std::vector<Outing> outings, Report report)
        : outings(std::move(outings)), done(this->outings.size(), false),
          report(std::move(report)) {}

    // Every frame. `ui` is the phone's scene while it is the active one, else null; `cards`
    // the card effects the player holds cards up to; `chatOpen` keeps the player's hands busy.
    void Act(plat::Engine& engine, MainUI* ui, AREffectManager* cards, double elapsed,
             bool chatOpen);
    // When the player next does something, if nothing else happens first.
    double NextTime() const;
    // Inside an outing: the simulator steps every frame.
    bool Busy() const { return current != kNone; }

private:
    static constexpr size_t kNone = std::numeric_limits<size_t>::max();
    // True when the step is done; false to try it again at `nextAt`.
    bool Do(const OutingStep& step, plat::Engine& engine, MainUI* ui, AREffectManager* cards,
            double elapsed);
    bool Eye(MainUI* ui, double elapsed);
    bool Lock(plat::Engine& engine, const std::string& code, double elapsed);
    bool Leave(plat::Engine& engine, double elapsed);
    bool Memory(MainUI* ui, const std::string& number);

    std::vector<Outing> outings;
    std::vector<bool> done;
    Report report;
    size_t current = kNone;
    size_t step = 0;
    double nextAt = 0;
    enum class EyeState { Idle, Asking, Near, Far };
    EyeState eye = EyeState::Idle; // the eye button's school check
    bool farTold = false;          // "no school near" is said once per eye step
};

} // namespace ghostline::story
