// A message bubble: the line's text, its speaker, attached pictures and the typing state.
// Forum posts and notification entries are built the same way.
#pragma once

#include "platform/dialogue/runner/Subtitle.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ghostline {

class MessageBoxCtrler {
public:
    std::string text;
    std::string speakerName;
    int speakerActorID = -1;
    bool isPlayer = false;
    std::vector<std::string> pictures;
    bool picturesFromImageStore = false;
    const plat::DialogueEntry* entry = nullptr;
    uint32_t textColor = 0x202020FF;
    bool italic = false;
    bool active = false;

    // Fills the bubble from a line record.
    void SetContent(const plat::Subtitle& line);
    // Sets the text; a text ending in line breaks is shown without them.
    void SetMessage(const std::string& message);
    void Reset();
};

} // namespace ghostline
