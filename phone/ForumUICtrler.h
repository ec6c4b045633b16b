// The forum page: the player's post panel on top, then the published posts, newest or most
// recently commented first. A post with comments the player has not read yet (or a new post
// never opened) carries a "new" mark, and the forum tab a badge while any does; the marks
// live as long as the page (after a restart every post counts as read).
//
// Like the other lists the records work without UI; once the page has its nodes (BindView,
// the forum page's view) SyncView shows them there.
#pragma once

#include "phone/EntryPool.h"
#include "platform/core/IdMap.h"
#include "platform/engine/Component.h"
#include "platform/time/DateTime.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace plat::ui {
class Node;
class Text;
class Image;
class UIButton;
} // namespace plat::ui

namespace ghostline {

class ForumUICtrler;

class PostEntryCtrler {
public:
    int conversationID = -1;
    std::string message;     // the post's text
    std::string speakerName; // the author as the dialogue package names them
    int speakerActorID = -1;
    std::vector<std::string> pictures;
    bool picturesFromImageStore = false;
    std::string timeLabel; // "HH:mm"
    int commentNum = 0;    // entries in the post's history (the post itself among them)
    bool isNew = false;    // comments (or the post) the player has not read yet
    bool active = false;
    ForumUICtrler* list = nullptr; // the page that shows it

    // --- view (kept across Reset) ---
    plat::ui::Node* selfNode = nullptr;
    plat::ui::Text* nameLabel = nullptr;
    plat::ui::Text* timeText = nullptr;
    plat::ui::Text* msgLabel = nullptr;
    plat::ui::Text* commentInfo = nullptr;
    plat::ui::Image* portraitImg = nullptr;
    plat::ui::Node* picture = nullptr;
    plat::ui::Node* newMark = nullptr;
    plat::ui::UIButton* uiBtn = nullptr;

    // Fills the entry from the post's start entry; `numPictures` -1 shows them all.
    void SetContent(int postConversationID, int numPictures);
    void SetCommentNum(int count) { commentNum = count; }
    // The comments under the post: its history without the post's own entry.
    int CommentCount() const { return commentNum > 0 ? commentNum - 1 : 0; }
    // The entry's button: opens the post's thread.
    void ViewDetailButtonPressed();
    void Reset();
    // Takes the nodes of an entry built from the template: "Name", "Time", "Message",
    // "Comments", "Portrait", "Picture", "New" by name, the button on the node itself.
    void BindView(plat::ui::Node& node);
    void SyncView();
};

// The panel offering the player's own post until they press its post button.
class PlayerPostPanelCtrler {
public:
    int conversationID = -1;
    bool postPanelObjActive = false;
    bool postBtnInteractable = true;
    PostEntryCtrler content;
    // --- view ---
    plat::ui::Node* postPanelObj = nullptr;
    plat::ui::UIButton* postBtn = nullptr;

    void OnPostButtonPressed();
    void SyncView();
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
    // The player has the post's thread in front of them: everything in it counts as read.
    void MarkRead(int conversationID);
    bool HasUnread() const;

    // --- view (null without UI) ---
    plat::ui::Node* postRootNode = nullptr; // child 0 the panel's node, posts from child 1
    const plat::ui::Node* entryTemplate = nullptr;
    plat::ui::Node* unreadBadge = nullptr; // on the forum tab
    // The list's nodes in the records' order, and the badge.
    void SyncView();

    static std::string TimeLabel(const plat::DateTime& time);
    // The post's title as the player reads it: the conversation's title without its leading
    // post tag ("S2 Harbour rumours" is "Harbour rumours"); empty for an unknown post.
    static std::string PostTitle(int conversationID);

private:
    PostEntryCtrler* Find(int conversationID) const;
    void BindEntry(PostEntryCtrler& entry);
    void UpdateNewMark(PostEntryCtrler& entry);
    // History sizes the player has seen, per post.
    plat::IdMap<int> seenCount;
    EntryPool<PostEntryCtrler> pool;
    // postInstances by conversation (the first added of each): every pass asks for each post.
    // With the count last told and the `told` it was told at: a count told again, with nothing
    // else changed since, needs no look at the entry (the pass tells every post's count).
    struct Known {
        PostEntryCtrler* entry = nullptr;
        int count = -1;
        uint64_t at = 0;
    };
    plat::IdMap<Known> byConversation;
    uint64_t told = 1; // moves on whenever an entry's count or mark may change otherwise
};

} // namespace ghostline
