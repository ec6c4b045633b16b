/*
 * Keeps the passes twice: a map by name, which gives the order and lets a pass be replaced, and a
 * flat vector that Passes returns by reference. Set and a successful Clear refill that vector, so
 * do not call them while iterating over it.
 */
#include "platform/render/ScreenEffects.h"

namespace plat {

std::map<std::string, EffectPass>& ScreenEffects::Named() {
    static std::map<std::string, EffectPass> named;
    return named;
}

std::vector<EffectPass>& ScreenEffects::Ordered() {
    static std::vector<EffectPass> ordered;
    return ordered;
}

void ScreenEffects::Set(const std::string& name, const EffectPass& pass) {
    Named()[name] = pass;
    std::vector<EffectPass>& ordered = Ordered();
    ordered.clear();
    for (const auto& [n, p] : Named())
        ordered.push_back(p);
}

void ScreenEffects::Clear(const std::string& name) {
    if (Named().erase(name) == 0)
        return;
    std::vector<EffectPass>& ordered = Ordered();
    ordered.clear();
    for (const auto& [n, p] : Named())
        ordered.push_back(p);
}

bool ScreenEffects::IsSet(const std::string& name) {
    return Named().count(name) != 0;
}

const std::vector<EffectPass>& ScreenEffects::Passes() {
    return Ordered();
}

} // namespace plat
