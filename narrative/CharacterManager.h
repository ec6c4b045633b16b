// Owns the characters at run time: the friend-list order across launches, the unread counts,
// online status from the weekly hours, and the portrait pictures.
#pragma once

#include "foundation/SceneSingleton.h"
#include "narrative/CharacterDataCollection.h"
#include "platform/core/Event.h"
#include "platform/image/Image.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace plat {
class ConversationDatabase;
}

namespace ghostline {

class CharacterManager : public SceneSingleton<CharacterManager> {
public:
    static constexpr const char* CharacterOrderKey = "CharacterOrder";

    // Scene settings.
    CharacterDataCollection* charDataCollection = nullptr;
    plat::ConversationDatabase* database = nullptr; // who is a player, portrait names
    bool allCharacterAlwaysOnline = false;
    // Loads an actor's portrait picture by name; empty answer when there is none.
    std::function<std::shared_ptr<plat::Image>(const std::string& pictureName)> portraitLoader;

    plat::Event<CharacterData&> characterStatusChangeEvent;
    plat::Event<int> characterStatusRefreshEvent;

    void CheckAllCharacterStatus();
    bool isCharacterOnline(int actorID) const;
    void SetUnreadMsgNum(int conversationID, int num);
    void UpdateSprite(int actorID, std::shared_ptr<plat::Image> sprite);
    std::shared_ptr<plat::Image> GetCharacterPortrait(int actorID);
    void SaveData();
    void ReorderBasedOnSavedOrder();

protected:
    void Awake() override;

private:
    std::map<int, std::shared_ptr<plat::Image>> portraits;
};

} // namespace ghostline
