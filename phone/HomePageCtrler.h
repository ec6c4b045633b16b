// The home page with its tabs. The dialogue store initialises it at the story's start and
// refreshes it after a reset.
#pragma once

#include "platform/engine/Component.h"

namespace ghostline {

class HomePageCtrler : public plat::Component {
public:
    int initCount = 0;
    int refreshCount = 0;
    void Init() { ++initCount; }
    void Refresh() { ++refreshCount; }
};

} // namespace ghostline
