/*
 * Turns the command line into a GameOptions record and supplies the usage text. ParseGameOptions
 * walks the arguments once from left to right, and the first one it can't accept ends the parse
 * with an empty result and a message in `error`, which main prints above GameUsage. The --location
 * options have no branch here: main runs LocationProviderSetup::ParseArgs first and passes on the
 * list that call fills.
 */
#include "app/options/GameOptions.h"

#include <charconv>
#include <cstdlib>

namespace ghostline {

// A string literal, so the caller frees nothing. It ends in a newline because main prints it last,
// without adding one. An option added to the parser needs its line here by hand.
const char* GameUsage() {
    return "usage: ghostline [options]\n"
           "  --headless        run without a window, frames as fast as possible\n"
           "  --frames N        stop after N frames\n"
           "  --data-dir DIR    keep the save file, pictures, preferences and log in DIR\n"
           "  --content DIR     play the content in DIR instead of the built-in content\n"
           "  --clock \"YYYY-MM-DD HH:MM\"  start the game clock at that time\n"
           "  --time-scale X    run the game clock and the game X times faster\n"
           "  --gallery         show the widget gallery instead of the game\n"
           "  --screenshot FILE write the last frame as PNG (with --frames N)\n"
           "  --camera FILE     a video, a picture or a folder of them as the camera\n"
           "  --location LAT,LNG          stand at a fixed position\n"
           "  --location-track FILE       replay a recorded GPX or NMEA track\n"
           "  --location-gpsd [HOST:PORT] read a real receiver through gpsd\n"
           "  --location-off              the player has turned location off\n"
           "  --help            show this text\n"
           "exit status: 0 after a normal quit, 1 when the content has faults, 2 for a wrong\n"
           "command line, 3 when the last save failed (progress was lost)\n";
}

std::optional<GameOptions> ParseGameOptions(const std::vector<std::string>& args,
                                            std::string& error) {
    GameOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the argument after the current one and moves `i` onto it, so the loop doesn't read
        // the value as an option. The pointer leads into `args`; null means the list ended, with
        // `error` already set.
        auto value = [&](const char* name) -> const std::string* {
            if (i + 1 >= args.size()) {
                error = std::string(name) + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--help" || a == "-h") {
            // Parsing goes on after this, so "--help --bogus" still fails on the second argument.
            o.help = true;
        } else if (a == "--frames") {
            const std::string* v = value("--frames");
            if (!v)
                return std::nullopt;
            int64_t n = 0;
            auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
            // from_chars stops at the first character that doesn't fit, so "12x" is caught by
            // `end` and a number too large for int64_t by `ec`. Zero passes; refusing negatives
            // keeps the default of -1 for runs without --frames.
            if (ec != std::errc() || end != v->data() + v->size() || n < 0) {
                error = "--frames needs a whole number of frames, not '" + *v + "'";
                return std::nullopt;
            }
            o.frames = n;
        } else if (a == "--data-dir") {
            const std::string* v = value("--data-dir");
            if (!v)
                return std::nullopt;
            o.dataDir = *v;
        } else if (a == "--content") {
            const std::string* v = value("--content");
            if (!v)
                return std::nullopt;
            o.contentDir = *v;
        } else if (a == "--gallery") {
            o.gallery = true;
        } else if (a == "--camera") {
            const std::string* v = value("--camera");
            if (!v)
                return std::nullopt;
            o.camera = *v;
        } else if (a == "--screenshot") {
            const std::string* v = value("--screenshot");
            if (!v)
                return std::nullopt;
            o.screenshotPath = *v;
        } else if (a == "--clock") {
            const std::string* v = value("--clock");
            if (!v)
                return std::nullopt;
            o.clockStart = plat::DateTime::Parse(*v);
            if (!o.clockStart) {
                error = "--clock needs a date and time like \"2026-12-24 20:00\", not '" + *v + "'";
                return std::nullopt;
            }
        } else if (a == "--time-scale") {
            const std::string* v = value("--time-scale");
            if (!v)
                return std::nullopt;
            char* end = nullptr;
            o.timeScale = std::strtod(v->c_str(), &end);
            // An empty value needs its own test, since strtod then leaves `end` on the terminating
            // null just as after a full match. Writing !(x > 0) also refuses NaN, which x <= 0
            // would let through; the upper limit stops infinity.
            if (v->empty() || *end || !(o.timeScale > 0) || o.timeScale > 100000) {
                error = "--time-scale needs a positive number, not '" + *v + "'";
                return std::nullopt;
            }
        } else {
            error = "unknown option '" + a + "'";
            return std::nullopt;
        }
    }
    return o;
}

} // namespace ghostline
