/*
 * Turns the --choices text into a policy and then answers reply menus with it, one call per menu.
 * A choices file is read completely up front into one list of positions per conversation, plus the
 * outings; the first faulty line stops the reading with its place in the error. Answering uses up
 * state, either the random generator or the front of a conversation's list, so the result depends
 * on the order in which menus come. Where a file has nothing to say, the first reply that is not
 * automatic is taken.
 */
#include "tools/story/sim/ChoicePolicy.h"

#include "platform/fs/FileRead.h"

#include <charconv>
#include <sstream>

namespace ghostline::story {

namespace {

// '\r' is trimmed too, so a file with Windows line ends reads the same: getline removes only the
// '\n'.
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Succeeds only if the number fills the whole text and fits T. from_chars skips no spaces and
// takes no '+', so "12x", " 3" and "+3" all fail.
template <class T> bool ParseWhole(const std::string& s, T& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

} // namespace

std::optional<ChoicePolicy> ChoicePolicy::Parse(const std::string& policyText, std::string& error) {
    ChoicePolicy p;
    if (policyText == "first") {
        p.kind = Kind::First;
        return p;
    }
    // rfind with position 0 tests for a prefix; the 7 below is the length of "random:".
    if (policyText.rfind("random:", 0) == 0) {
        uint64_t seed = 0;
        if (!ParseWhole(policyText.substr(7), seed)) {
            error = "--choices random:SEED needs a whole number as SEED, not '" +
                    policyText.substr(7) + "'";
            return std::nullopt;
        }
        p.kind = Kind::Random;
        p.rng.seed(seed);
        return p;
    }
    // Any other text is taken as a path. A file that is really named "first" can still be reached
    // as "./first".
    plat::FileRead file = plat::ReadWholeFile(policyText);
    if (!file.ok) {
        error = "--choices: cannot read the choices file '" + policyText +
                "' (or write first, or random:SEED)";
        return std::nullopt;
    }
    return FromText(file.bytes, policyText, error);
}

std::optional<ChoicePolicy> ChoicePolicy::FromText(const std::string& text,
                                                   const std::string& source, std::string& error) {
    ChoicePolicy p;
    p.kind = Kind::File;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Blank and comment lines are counted as well, so the number in an error matches the one
        // an editor shows.
        ++number;
        const std::string where = source + ":" + std::to_string(number) + ": ";
        // Cut before anything else is parsed, so '#' starts a comment anywhere in a line, and a
        // title containing one cannot be listed by title.
        if (size_t hash = line.find('#'); hash != std::string::npos)
            line.resize(hash);
        line = Trim(line);
        if (line.empty())
            continue;
        // Tested before the colon is looked for, so a conversation whose title begins with "when "
        // has to be listed by its id.
        if (line.rfind("when ", 0) == 0) {
            std::string why;
            std::optional<Outing> outing = ParseOuting(line.substr(5), why);
            if (!outing) {
                error = where + why;
                return std::nullopt;
            }
            p.outings.push_back(std::move(*outing));
            continue;
        }
        // The last colon divides the line, so titles may contain colons: "Act 2: Wei: 1 3" gives
        // the key "Act 2: Wei" and the choices 1 and 3.
        size_t colon = line.rfind(':');
        if (colon == std::string::npos) {
            error = where + "expected 'conversation: choices'";
            return std::nullopt;
        }
        std::string key = Trim(line.substr(0, colon));
        if (key.empty()) {
            error = where + "the conversation (title or id) is missing before ':'";
            return std::nullopt;
        }
        // Compares the text only: a title and the id of the same conversation are two different
        // keys, and Choose then prefers the title.
        if (p.planned.count(key)) {
            error = where + "conversation '" + key + "' is listed twice";
            return std::nullopt;
        }
        // Creates the entry even if no choices follow; an empty list behaves like one that has run
        // out.
        std::vector<int>& choices = p.planned[key];
        std::istringstream tokens(line.substr(colon + 1));
        std::string token;
        while (tokens >> token) {
            int n = 0;
            if (token == "auto") {
                choices.push_back(0);
            } else if (ParseWhole(token, n) && n >= 1) {
                choices.push_back(n);
            } else {
                error =
                    where + "'" + token + "' is neither a reply position (1, 2, ...) nor \"auto\"";
                return std::nullopt;
            }
        }
    }
    return p;
}

std::optional<size_t> ChoicePolicy::FirstChosen(const std::vector<MenuReply>& menu) {
    for (size_t i = 0; i < menu.size(); ++i)
        if (!menu[i].automatic)
            return i;
    return std::nullopt; // only automatic replies: the game sends one
}

std::optional<size_t> ChoicePolicy::Choose(const std::string& conversationTitle, int conversationID,
                                           const std::vector<MenuReply>& menu, std::string& note) {
    note.clear();
    switch (kind) {
    case Kind::First:
        return FirstChosen(menu);
    case Kind::Random: {
        // Holds menu indices, so the pick is a position in the full menu even when automatic
        // replies stand between the others.
        std::vector<size_t> open;
        for (size_t i = 0; i < menu.size(); ++i)
            if (!menu[i].automatic)
                open.push_back(i);
        // Returning before rng() is called means that a menu with nothing to choose does not shift
        // the later picks of the same seed.
        if (open.empty())
            return std::nullopt;
        // The standard fixes the sequence of mt19937_64 but not the results of
        // uniform_int_distribution, so the plain remainder keeps a seed's picks the same across
        // standard libraries.
        return open[size_t(rng() % open.size())];
    }
    case Kind::File:
        break;
    }
    auto it = planned.find(conversationTitle);
    if (it == planned.end())
        it = planned.find(std::to_string(conversationID));
    if (it == planned.end() || it->second.empty())
        return FirstChosen(menu);
    // The entry is removed before it is checked, so one that cannot be followed is used up too and
    // the next menu goes on with the following entry.
    const int choice = it->second.front();
    it->second.erase(it->second.begin());
    if (choice == 0) {
        for (const MenuReply& r : menu)
            if (r.automatic)
                return std::nullopt;
        note = "\"auto\" asked for, but this menu has no automatic reply; the first reply is taken";
        return FirstChosen(menu).value_or(0);
    }
    // FromText lets through only 0 or positions from 1 up, so the cast cannot wrap and `choice -
    // 1` below cannot go negative.
    if (size_t(choice) > menu.size()) {
        note = "reply " + std::to_string(choice) + " asked for, but the menu has " +
               std::to_string(menu.size()) + "; the first reply is taken";
        return FirstChosen(menu).value_or(0);
    }
    return size_t(choice - 1);
}

} // namespace ghostline::story
