// Code locks guarding teleport points, and the small condition and trigger components the 3D
// scenes are wired with.
#pragma once

#include "platform/engine/Component.h"
#include "platform/input/Input.h"
#include "school/StoredCondition.h"

#include <functional>
#include <string>

namespace plat::ui {
class InputField;
}

namespace ghostline {

class EnvItemInfo;

// A code puzzle. Its state lives in the save cache or a dialogue variable under lockStateKey;
// the lock never writes it itself: the targets of its events record it (usually onUnlocked
// writing the key), and until then it stays closed.
class Lock : public plat::Component {
public:
    EnvItemInfo* envItemInfo = nullptr; // the 2D puzzle panel
    bool checkInverted = false;
    std::string lockStateKey;
    CheckMethodType methodType = CheckMethodType::CheckSaveCache;
    std::string lockKey;
    std::function<void()> unlockSucceedEvent;
    std::function<void()> unlockFailedEvent;
    std::function<void()> bypassEvent;
    std::function<void()> showPuzzleAction;

    bool isUnlocked() const;
    // The point was tapped: the pass-through when open, the puzzle when closed.
    void Unlock();
    // Checks the field's text when the field is shown and not empty.
    void Submit(const plat::ui::InputField& field);
    void Submit(const std::string& text);
    bool isKeyMatched(const std::string& text) const;
    void ClearData(plat::ui::InputField& field);
    void SetViewMode(bool enable);
};

enum class TargetType { GO = 0, Component = 1 };

class ConditionalObjectSetter : public plat::Component {
public:
    CheckMethodType conditionType = CheckMethodType::CheckSaveCache;
    std::string conditionName;
    bool checkInverted = false;
    TargetType targetType = TargetType::GO;
    plat::GameObject* targetGO = nullptr;
    plat::Component* targetComp = nullptr;

    void TestAndSetVal(bool val);
};

class KeyboardTrigger : public plat::Component {
public:
    plat::Key key = plat::Key::Unknown;
    std::function<void()> funcToTrigger;

protected:
    void Update() override;
};

// Events when switched on or off, silent once the player has confirmed leaving.
class EnableDisableEventTrigger : public plat::Component {
public:
    std::function<void()> onEnableCalled;
    std::function<void()> onDisableCalled;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace ghostline
