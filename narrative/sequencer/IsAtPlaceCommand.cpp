/*
 * Polls the story functions for the player's place and, on a yes, writes the result to Lua
 * variables and ends. Update starts the checks; their answers come back through a callback that
 * clears the pending flag.
 */
#include "narrative/sequencer/IsAtPlaceCommand.h"

#include "narrative/DialogSysUtility.h"
#include "story/FunctionsManager.h"

namespace ghostline {

void IsAtPlaceCommand::Start(const plat::SequencerParams& params) {
    period = params.GetDouble(0, 30);
    if (!params.Has(1)) {
        End();
        return;
    }
    placeType = BackendConfig::PlaceTypeFromName(params.GetString(1)).value_or(PlaceType::Other);
    boolVariable = params.GetString(2);
    nameVariable = params.GetString(3);
    // With period 30 the timer starts at 30.1, already past the limit.
    timer = period + 0.1; // the first check starts on the first frame
}

void IsAtPlaceCommand::Update(double deltaTime) {
    if (!(timer > period)) {
        timer += deltaTime;
        return;
    }
    // The timer stays past the period while an answer is outstanding, so an overdue check starts
    // on the first update after it arrives.
    if (pending)
        return;
    timer = 0;
    pending = true;
    std::weak_ptr<const bool> living = LifetimeToken();
    FunctionsManager::Instance().IsAtPlace(placeType, [this, living](const CheckTypeResponse& r) {
        // The token is tested first, since IsEnded may only be called on a command that still
        // exists.
        if (living.expired() || IsEnded())
            return;
        pending = false;
        if (!r.result)
            return; // keep polling
        if (plat::LuaEnvironment* lua = DialogSysUtility::Lua()) {
            if (!boolVariable.empty())
                lua->SetVariable(boolVariable, true);
            if (!nameVariable.empty())
                lua->SetVariable(nameVariable, r.place.name);
        }
        End();
    });
}

} // namespace ghostline
