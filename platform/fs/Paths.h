// Where the game keeps its files: the XDG data folder (save file, image store, log) and the
// XDG config folder (preferences). `--data-dir DIR` puts both in DIR.
#pragma once

#include <string>

namespace plat {

class Paths {
public:
    // $XDG_DATA_HOME/ghostline, or ~/.local/share/ghostline.
    static std::string DataDir();
    // $XDG_CONFIG_HOME/ghostline, or ~/.config/ghostline.
    static std::string ConfigDir();
    // Overrides both folders (empty restores the XDG defaults).
    static void SetDataDirOverride(const std::string& dir);
    // The game's built-in content folder (content/ of the source tree unless overridden).
    static std::string ContentDir();
    static void SetContentDir(const std::string& dir);
    // Creates the folder and its parents; false (and an error line) when it cannot.
    static bool EnsureDir(const std::string& dir);
};

} // namespace plat
