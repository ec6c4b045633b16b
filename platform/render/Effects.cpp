/*
 * Gives each effect kind a short fixed name, and "?" for other values.
 */
#include "platform/render/Effects.h"

namespace plat {

const char* EffectName(EffectKind kind) {
    switch (kind) {
    case EffectKind::Blur:
        return "blur";
    case EffectKind::Glitch:
        return "glitch";
    case EffectKind::Blend:
        return "blend";
    }
    return "?";
}

} // namespace plat
