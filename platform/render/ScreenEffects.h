// Effect passes over the whole screen (the camera effects of a scene, the glitch of
// black-screen mode). Whoever wants one sets it under its own name; the window's frame draws
// the canvases into a target and through the passes, in the order of their names, whenever
// any is set. Main thread only.
#pragma once

#include "platform/render/Effects.h"

#include <map>
#include <string>
#include <vector>

namespace plat {

class ScreenEffects {
public:
    static void Set(const std::string& name, const EffectPass& pass);
    static void Clear(const std::string& name);
    static bool IsSet(const std::string& name);
    // The passes in force, in name order; empty when none is set.
    static const std::vector<EffectPass>& Passes();

private:
    static std::map<std::string, EffectPass>& Named();
    static std::vector<EffectPass>& Ordered();
};

} // namespace plat
