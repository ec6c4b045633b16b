// The memories page. The dialogue store initialises it at the start and refreshes it after a
// reset.
#pragma once

#include "platform/engine/Component.h"

namespace ghostline {

class MemoryPageCtrler : public plat::Component {
public:
    int initCount = 0;
    int refreshCount = 0;
    void Init() { ++initCount; }
    void RefreshUI() { ++refreshCount; }
};

} // namespace ghostline
