// The characters of every chat's lines rasterised during spare frames after the story starts,
// and those of new lines after each update pass, so that the first open of a chat draws its bubbles
// from glyphs already in the atlas instead of rasterising a screenful of CJK at once.
#pragma once

namespace ghostline {

struct MainUI;
class DialogDataManager;

// Listens to the store; the bubbles' look comes from the chat window's bubble templates.
void ConnectChatGlyphWarmUp(MainUI& ui, DialogDataManager& store);

} // namespace ghostline
