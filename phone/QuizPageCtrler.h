// The quiz page. A reset clears the answers given.
#pragma once

#include "platform/engine/Component.h"

#include <vector>

namespace ghostline {

class QuizPageCtrler : public plat::Component {
public:
    std::vector<int> answers;
    void Reset() { answers.clear(); }
};

} // namespace ghostline
