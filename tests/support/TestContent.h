// Game content for tests: a conversation database from JSON text and characters given in code.
#pragma once

#include "app/scene/GameContent.h"

#include <memory>
#include <vector>

namespace ghostline::testing {

struct TestCharacter {
    int actor;
    int conversation;
    int defaultOrder;
};

// Loading faults of the JSON fail the running test. Unread keys are "actor{N}_unreadMsgNum".
std::unique_ptr<GameContent> MakeTestContent(const char* json, const char* fileName,
                                             const std::vector<TestCharacter>& characters);

} // namespace ghostline::testing
