/*
 * Turns the words after "simulate" into a SimulateOptions and holds the help text for them. The
 * parser walks the list once, and two local helpers share its index: one takes the next word as an
 * option's value, the other also reads that word as a duration. Whatever is not given keeps the
 * default from the struct. The first bad argument ends the parse with a message in `error`.
 */
#include "tools/story/sim/SimulateOptions.h"

#include "tools/story/sim/Duration.h"

#include <charconv>

namespace ghostline::story {

// The defaults quoted here are plain text, so they must be changed together with the initial
// values in SimulateOptions: 1d is 86400 seconds, 5m is 300, and 30s is 30.
const char* StoryUsage() {
    return "usage: ghostline-story simulate [options]\n"
           "  --content DIR        the content folder to play (default: the built-in content/)\n"
           "  --start \"Y-M-D H:M\"  the clock at the start (default 2026-12-24 20:00)\n"
           "  --for DURATION       how long to play, e.g. 3d, 12h, 90m, 1h30m (default 1d)\n"
           "  --data-dir DIR       keep the save in DIR and go on from it (default: a fresh\n"
           "                       temporary folder, removed at the end)\n"
           "  --read-after DUR     open a chat this long after its first unread message (5m)\n"
           "  --stay DUR           leave a chat once nothing happened there for this long (30s)\n"
           "  --choices POLICY     first, random:SEED, or a choices file (default first)\n"
           "  --seed N             seed of the forum's random comment trickle (default 1)\n"
           "  --language CODE      the language of the texts, e.g. zh-TW or en\n"
           "  --every-frame        step every 1/64-s frame instead of fast-forwarding (slow;\n"
           "                       the transcript must come out the same)\n"
           "  --location LAT,LNG   the player stands here (default: location unavailable)\n"
           "  --location-track FILE  the player walks a recorded track (GPX or NMEA)\n"
           "  --offline-services   start the game's own places and photo-analysis services\n"
           "  --photo FILE         the picture the player takes or picks for photo tasks\n"
           "  --gallery FILE       the picture picked from the gallery instead (default --photo)\n"
           "  --first-run          start as a new player: the first-run pages are played first\n"
           "  --help               show this text\n";
}

// Later options overwrite earlier ones, so "--seed 1 --seed 2" leaves 2.
std::optional<SimulateOptions> ParseSimulateArgs(const std::vector<std::string>& args,
                                                 std::string& error) {
    SimulateOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves the loop's index onto the value, so the loop's own increment then goes on to the
        // next option. The word is taken as it stands, even if it looks like an option: "--photo
        // --help" makes "--help" the picture. `a` stays bound to the option's name, which keeps
        // the messages right after the index has moved.
        auto value = [&]() -> const std::string* {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        // Writes `out` only on success. On failure `error` is already set, here or in value(), so
        // callers just return.
        auto duration = [&](double& out) {
            const std::string* v = value();
            if (!v)
                return false;
            std::optional<double> d = ParseDuration(*v);
            if (!d) {
                error =
                    a + " needs a duration such as 3d, 12h, 90m, 45s or 1h30m, not '" + *v + "'";
                return false;
            }
            out = *d;
            return true;
        };
        // Asking for help does not end the loop: a bad argument after it still makes the whole
        // parse fail.
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--every-frame") {
            o.fastForward = false;
        } else if (a == "--content") {
            const std::string* v = value();
            if (!v)
                return std::nullopt;
            o.contentDir = *v;
        } else if (a == "--data-dir") {
            const std::string* v = value();
            if (!v)
                return std::nullopt;
            o.dataDir = *v;
        } else if (a == "--start") {
            const std::string* v = value();
            if (!v)
                return std::nullopt;
            std::optional<plat::DateTime> t = plat::DateTime::Parse(*v);
            if (!t) {
                error =
                    "--start needs a date and time such as \"2026-12-24 20:00\", not '" + *v + "'";
                return std::nullopt;
            }
            o.start = *t;
        } else if (a == "--for") {
            if (!duration(o.durationSeconds))
                return std::nullopt;
            // With a length of zero the simulator's loop would end before its first frame. The
            // other two durations are not held to this rule.
            if (o.durationSeconds <= 0) {
                error = "--for needs a duration above 0";
                return std::nullopt;
            }
        } else if (a == "--read-after") {
            if (!duration(o.readAfterSeconds))
                return std::nullopt;
        } else if (a == "--stay") {
            if (!duration(o.staySeconds))
                return std::nullopt;
        } else if (a == "--choices") {
            const std::string* v = value();
            if (!v)
                return std::nullopt;
            o.choices = *v;
        } else if (a == "--seed") {
            const std::string* v = value();
            if (!v)
                return std::nullopt;
            // Success alone is not enough, since from_chars stops at the first character that does
            // not fit: "12x" yields 12 with `end` at the x, hence the second test. The seed is
            // unsigned, so "-1" matches nothing and fails, as does an empty word. A number too
            // large for 64 bits is reported through `ec`.
            auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), o.seed);
            if (ec != std::errc() || end != v->data() + v->size()) {
                error = "--seed needs a whole number, not '" + *v + "'";
                return std::nullopt;
            }
        } else if (a == "--first-run") {
            o.firstRun = true;
        } else if (a == "--location" || a == "--location-track" || a == "--photo" ||
                   a == "--gallery") {
            // The conditional chain picks the field itself, not a copy, because its branches are
            // all lvalues of the same optional string type. The last branch stands for
            // --location-track, so an option added to the condition above needs its own branch
            // here.
            const std::string* v = value();
            if (!v)
                return std::nullopt;
            (a == "--location"  ? o.location
             : a == "--photo"   ? o.photo
             : a == "--gallery" ? o.gallery
                                : o.locationTrack) = *v;
        } else if (a == "--offline-services") {
            o.offlineServices = true;
        } else if (a == "--language") {
            const std::string* v = value();
            if (!v)
                return std::nullopt;
            o.language = *v;
        } else {
            // Words without dashes end up here as well, as there are no positional arguments.
            error = "unknown option '" + a + "'";
            return std::nullopt;
        }
    }
    return o;
}

} // namespace ghostline::story
