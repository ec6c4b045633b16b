/*
 * Decides what follows a tap on a lock, a submitted code, a key press or an object being switched
 * on or off, and hands the result to callbacks wired from outside. A tap takes the pass-through or
 * the puzzle according to the stored condition. A submitted code is compared with the key and
 * raises success or failure, and neither outcome writes the condition here. An unset callback
 * simply means that nothing happens.
 */
#include "school/Locks.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Node.h"
#include "school/PlayerController.h"
#include "school/SceneLoading.h"

#include <variant>

namespace ghostline {

namespace {
std::string Trimmed(const std::string& s) {
    const char* ws = " \t\r\n\f\v";
    size_t b = s.find_first_not_of(ws);
    if (b == std::string::npos)
        return {};
    // The end index is inclusive, hence the + 1: for "  ab " the bounds are 2 and 3, giving a
    // length of 2.
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}
} // namespace

bool Lock::isUnlocked() const {
    // Unequal works as an exclusive or: a stored true opens a plain lock, a stored false an
    // inverted one.
    return StoredCondition::ReadBool(methodType, lockStateKey) != checkInverted;
}

void Lock::Unlock() {
    if (isUnlocked()) {
        if (bypassEvent)
            bypassEvent();
    } else if (showPuzzleAction) {
        showPuzzleAction();
    }
}

void Lock::Submit(const plat::ui::InputField& field) {
    if (!field.GetNode().ActiveInHierarchy() || field.GetText().empty())
        return;
    Submit(field.GetText());
}

void Lock::Submit(const std::string& text) {
    if (isKeyMatched(text)) {
        if (unlockSucceedEvent)
            unlockSucceedEvent();
    } else if (unlockFailedEvent) {
        unlockFailedEvent();
    }
}

bool Lock::isKeyMatched(const std::string& text) const {
    return lockKey == Trimmed(text);
}

void Lock::ClearData(plat::ui::InputField& field) {
    field.SetText("");
}

void Lock::SetViewMode(bool enable) {
    GameManager* gm = GameManager::GetInstanceDirectly();
    if (!gm || !gm->player)
        return;
    if (enable && envItemInfo)
        gm->player->View2DItem(*envItemInfo);
    else if (!enable)
        gm->player->DisableItemView();
}

void ConditionalObjectSetter::TestAndSetVal(bool val) {
    // When the condition does not hold the target keeps its present state; it is not set to the
    // opposite of val.
    if (StoredCondition::ReadBool(conditionType, conditionName, /*createCache=*/false) ==
        checkInverted)
        return;
    if (targetType == TargetType::GO && targetGO)
        targetGO->SetActive(val);
    else if (targetType == TargetType::Component && targetComp)
        targetComp->SetEnabled(val);
}

void KeyboardTrigger::Update() {
    plat::Input* input = plat::Input::Current();
    if (!input || !funcToTrigger)
        return;
    for (const plat::InputEvent& e : input->Events())
        if (const auto* k = std::get_if<plat::KeyEvent>(&e);
            k && k->down && !k->repeat && k->key == key) {
            funcToTrigger();
            // Stops at the first match, so two presses within one frame call the function once.
            return;
        }
}

void EnableDisableEventTrigger::OnEnable() {
    if (onEnableCalled && GameManager::Instance().canTriggerTelePtEvent)
        onEnableCalled();
}

void EnableDisableEventTrigger::OnDisable() {
    // This lookup can give null, and the event is then dropped.
    GameManager* gm = GameManager::GetInstanceDirectly();
    if (onDisableCalled && gm && gm->canTriggerTelePtEvent)
        onDisableCalled();
}

} // namespace ghostline
