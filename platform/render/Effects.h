// Full-screen effect passes: a picture (a texture, often a render target's) drawn through a
// chain of passes, each reading the previous one's result. The camera effects and the
// black-screen mode build on these three.
#pragma once

#include "platform/render/RenderTypes.h"

#include <string>

namespace plat {

enum class EffectKind {
    Blur,   // Gaussian blur; amount = radius in source pixels
    Glitch, // shifted horizontal bands and split colour channels; amount 0..1, time animates
    Blend,  // mixes the picture towards `colour` by amount 0..1 (1 with black: faded out)
};

struct EffectPass {
    EffectKind kind = EffectKind::Blend;
    float amount = 1;
    Colour colour{0, 0, 0, 1};
    float time = 0; // seconds, for the glitch's pattern
    friend bool operator==(const EffectPass&, const EffectPass&) = default;
};

const char* EffectName(EffectKind kind);

// A target to draw into and then use as a texture.
struct RenderTargetId {
    uint32_t value = 0;
    bool Valid() const { return value != 0; }
    friend bool operator==(const RenderTargetId&, const RenderTargetId&) = default;
};

} // namespace plat
