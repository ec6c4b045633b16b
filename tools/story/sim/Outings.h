// What the simulated player does outside the chats, where a phone player would walk, point
// the phone or tap through a 3D scene. A choices file asks for it with "when" lines:
//
//     # once the dialogue variable reads true: the steps, in order
//     when schoolAsked: eye, lock 1130, leave
//     when cardsGiven: card Card01Locker, card Card02Tape, card Card03Mirror
//     when wantingDone: card SpecialCode01, leave
//     when hasPlayedCredit: memory 2
//
// Steps:
//   eye          the home page's eye button: into the 3D school when the player stands close
//                to it; tried again every minute until the player is there
//   lock CODE    in a 3D scene, taps the first locked door and enters CODE on its keypad
//   leave        in a 3D scene, taps the way out and answers yes
//   card NAME    holds the printed card NAME in front of the phone's camera, then takes it away
//   memory N     opens the memories page and taps the N-th cover
//
// Each step goes through the function the real button, keypad or camera event calls.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ghostline::story {

struct OutingStep {
    enum class Kind { Eye, Lock, Leave, Card, Memory };
    Kind kind = Kind::Eye;
    std::string argument; // the code, the card's name or the memory's number
};

struct Outing {
    std::string variable; // the dialogue variable that starts it once true
    std::vector<OutingStep> steps;
};

// The text after "when " of one line; empty and `error` set on a fault.
std::optional<Outing> ParseOuting(const std::string& text, std::string& error);

} // namespace ghostline::story
