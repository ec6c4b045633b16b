// The line record built from a stored dialogue entry, for replaying a history as bubbles.
#pragma once

#include "platform/dialogue/database/DialogueTypes.h"
#include "platform/dialogue/database/FormattedText.h"

#include <string>

namespace ghostline {

enum class DialogCharacterType { PC, NPC };

// Who speaks or listens in a line.
struct DialogCharacterInfo {
    int id = plat::kNoActor;
    std::string nameInDatabase;
    std::string name; // "Display Name" as stored, not localized
    DialogCharacterType characterType = DialogCharacterType::PC;
    std::string portrait; // picture name, empty without

    bool IsPlayer() const { return characterType == DialogCharacterType::PC; }
};

struct DialogSubtitle {
    const DialogCharacterInfo* speakerInfo = nullptr;
    const DialogCharacterInfo* listenerInfo = nullptr;
    plat::FormattedText formattedText;
    std::string sequence;
    std::string responseMenuSequence;
    const plat::DialogueEntry* dialogueEntry = nullptr;
    std::string entrytag;
};

} // namespace ghostline
