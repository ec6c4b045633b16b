// The forum page: the player's post panel on top, then the published posts, newest or most
// recently commented first.
#pragma once

#include "phone/EntryPool.h"
#include "platform/engine/Component.h"
#include "platform/time/DateTime.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace ghostline {

class PostEntryCtrler {
public:
    int conversationID = -1;
    std::string message;     // the post's text
    std::string speakerName; // the author as the dialogue package names them
    int speakerActorID = -1;
    std::vector<std::string> pictures;
    bool picturesFromImageStore = false;
    std::string timeLabel; // "HH:mm"
    int commentNum = 0;
    bool active = false;

    // Fills the entry from the post's start entry; `numPictures` -1 shows them all.
    void SetContent(int postConversationID, int numPictures);
    void SetCommentNum(int count) { commentNum = count; }
    // The entry's button: opens the post's thread.
    void ViewDetailButtonPressed();
    void Reset();
};

// The panel offering the player's own post until they press its post button.
class PlayerPostPanelCtrler {
public:
    int conversationID = -1;
    bool postPanelObjActive = false;
    bool postBtnInteractable = true;
    PostEntryCtrler content;

    void OnPostButtonPressed();
};

class ForumUICtrler : public plat::Component {
public:
    static constexpr int postDialogEntryID = 0;

    PlayerPostPanelCtrler postPanelCtrler;
    std::vector<PostEntryCtrler*> postInstances; // in the order added
    // The list below the panel, top first.
    std::vector<PostEntryCtrler*> postRoot;

    void AddPost(int index, int conversationID);
    void MakePostAtTop(int conversationID);
    void ShowPlayerPostPanel(int conversationID);
    void HidePlayPostPannel();
    void DespawnAll();
    void UpdateCommentNum(int conversationID, int count);
    // The list again from the store's order (top first); an offered player post stays offered.
    void ReloadPosts(const std::vector<int32_t>& order);
    void RefreshUI();

    static std::string TimeLabel(const plat::DateTime& time);
    // The post's title as the player reads it: the conversation's title without its leading
    // post tag ("S2 Harbour rumours" is "Harbour rumours"); empty for an unknown post.
    static std::string PostTitle(int conversationID);

private:
    PostEntryCtrler* Find(int conversationID) const;
    EntryPool<PostEntryCtrler> pool;
    // postInstances by conversation (the first added of each): every pass asks for each post.
    std::unordered_map<int, PostEntryCtrler*> byConversation;
};

} // namespace ghostline
