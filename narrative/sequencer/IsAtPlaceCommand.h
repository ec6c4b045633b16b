// IsAtPlace(period = 30, placeType, boolVariable, nameVariable): asks the story functions
// whether the player stands at a place of that type, at once and then every `period` seconds
// with at most one check in flight. On a yes it sets boolVariable to true and nameVariable to
// the place's name, and ends. Without a place type it ends at once; a type name that is no
// member of the vocabulary checks for Other.
#pragma once

#include "platform/dialogue/sequencer/SequencerCommand.h"
#include "services/BackendConfig.h"

#include <string>

namespace ghostline {

class IsAtPlaceCommand : public plat::SequencerCommand {
public:
    void Start(const plat::SequencerParams& params) override;
    void Update(double deltaTime) override;

private:
    double period = 30;
    double timer = 0;
    bool pending = false;
    PlaceType placeType = PlaceType::Other;
    std::string boolVariable;
    std::string nameVariable;
};

} // namespace ghostline
