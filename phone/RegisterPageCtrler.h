// The registration page: the player's name, e-mail and portrait. A reset empties it.
#pragma once

#include "platform/engine/Component.h"

#include <string>

namespace ghostline {

class RegisterPageCtrler : public plat::Component {
public:
    std::string nameField;
    std::string emailField;
    bool hasPortrait = false;
    void Reset() {
        nameField.clear();
        emailField.clear();
        hasPortrait = false;
    }
};

} // namespace ghostline
