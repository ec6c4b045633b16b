// How much the dialogue package reports about its own decisions (triggers that fire or skip).
// Errors and warnings are always logged; informational lines only at Info.
#pragma once

namespace plat {

class DialogueDebug {
public:
    enum class Level { Errors, Warnings, Info };

    static Level GetLevel() { return level; }
    static void SetLevel(Level l) { level = l; }
    static bool LogInfo() { return level == Level::Info; }

private:
    static inline Level level = Level::Warnings;
};

} // namespace plat
