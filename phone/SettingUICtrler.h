// The settings page. The dialogue store initialises it when the story starts.
#pragma once

#include "platform/engine/Component.h"

namespace ghostline {

class SettingUICtrler : public plat::Component {
public:
    int initCount = 0;
    void Init() { ++initCount; }
};

} // namespace ghostline
