// How the simulated player answers reply menus: always the first reply, a seeded random one,
// or the replies a file lists per conversation.
//
// Choices file (one conversation per line; '#' starts a comment):
//
//     # conversation (title or id): menu positions in the order the menus come
//     Yuqing: 2 1
//     Wei: 1
//     3: auto 2
//
// Positions count from 1 in the menu as shown. "auto" leaves the menu alone so that the game
// sends its automatic reply. A conversation without a line, or whose list has run out, gets
// the first reply. Menus that hold automatic replies only are left to the game by every
// policy and use up no line entry. Lines beginning "when " plan what the player does outside
// the chats (tools/story/sim/Outings.h).
#pragma once

#include "tools/story/sim/Outings.h"

#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace ghostline::story {

struct MenuReply {
    std::string text;
    bool automatic = false; // a "PlayerAuto" reply the game sends by itself
};

class ChoicePolicy {
public:
    enum class Kind { First, Random, File };

    // "first", "random:SEED" or the path of a choices file; empty and `error` set on a fault.
    static std::optional<ChoicePolicy> Parse(const std::string& policyText, std::string& error);
    // A choices file's text; `source` names it in error messages.
    static std::optional<ChoicePolicy> FromText(const std::string& text, const std::string& source,
                                                std::string& error);

    // The 0-based index of the reply to choose, or empty to wait for the automatic reply.
    // `note` explains a choice the policy could not follow as asked (empty otherwise).
    std::optional<size_t> Choose(const std::string& conversationTitle, int conversationID,
                                 const std::vector<MenuReply>& menu, std::string& note);

    Kind GetKind() const { return kind; }
    // The "when" lines, in file order.
    const std::vector<Outing>& Outings() const { return outings; }

private:
    static std::optional<size_t> FirstChosen(const std::vector<MenuReply>& menu);

    Kind kind = Kind::First;
    std::mt19937_64 rng;
    // Conversation title or id text → the remaining choices (0 = auto, else a position).
    std::map<std::string, std::vector<int>> planned;
    std::vector<Outing> outings;
};

} // namespace ghostline::story
