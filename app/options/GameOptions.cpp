#include "app/GameOptions.h"

#include <charconv>

namespace ghostline {

const char* GameUsage() {
    return "usage: ghostline [options]\n"
           "  --headless        run without a window, frames as fast as possible\n"
           "  --frames N        stop after N frames\n"
           "  --data-dir DIR    keep the save file, pictures, preferences and log in DIR\n"
           "  --content DIR     play the content in DIR instead of the built-in content\n"
           "  --help            show this text\n";
}

std::optional<GameOptions> ParseGameOptions(const std::vector<std::string>& args,
                                            std::string& error) {
    GameOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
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
            o.help = true;
        } else if (a == "--frames") {
            const std::string* v = value("--frames");
            if (!v)
                return std::nullopt;
            int64_t n = 0;
            auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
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
        } else {
            error = "unknown option '" + a + "'";
            return std::nullopt;
        }
    }
    return o;
}

} // namespace ghostline
