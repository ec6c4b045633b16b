// The memories page's scene data (its videos, covers, titles and unlocking conditions), its
// player, and the story functions' full-page videos played on it.
#pragma once

namespace plat {
class GameObject;
}

namespace ghostline {

class MemoryPageCtrler;

void ConnectMemories(plat::GameObject& phone, MemoryPageCtrler& memories);

} // namespace ghostline
