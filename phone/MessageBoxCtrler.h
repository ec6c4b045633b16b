// A message bubble: the line's text, its speaker, attached pictures, a link that makes it
// clickable, and the seen-trigger mark. Forum posts and notification entries are built the
// same way.
//
// The record works without any UI (the dialogue store's tests); once BindView gives it a node
// built from a bubble template, SyncView shows the record there. The store writes `text`
// directly while a character types, so the window syncs its bubbles every frame.
#pragma once

#include "platform/dialogue/runner/Subtitle.h"
#include "platform/routine/Scheduler.h"
#include "platform/time/DateTime.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {
struct Image;
}
namespace plat::ui {
class Node;
class Text;
class Image;
class Button;
class ObjectPool;
} // namespace plat::ui

namespace ghostline {

class MessageBoxCtrler {
public:
    // The web links a bubble opens, as found by plat::FindWebLink.
    static constexpr const char* UrlPattern =
        R"(https?:\/\/[-a-zA-Z0-9@:%._\+~#=]{2,256}\.[a-z]{2,6}\b([-a-zA-Z0-9@:%_\+.~#?&\/\/=]*))";
    // Opens a link in the browser; tests replace it.
    static std::function<bool(const std::string&)> urlOpener;
    // Loads a picture among the app's own (not the player's image store).
    static std::function<std::shared_ptr<plat::Image>(const std::string&)> resourceImageLoader;

    std::string text;
    std::string speakerName;
    std::string timeText;
    int speakerActorID = -1;
    bool isPlayer = false;
    std::vector<std::string> pictures;
    bool picturesFromImageStore = false;
    const plat::DialogueEntry* entry = nullptr;
    uint32_t textColor = 0x202020FF;
    bool italic = false;
    bool active = false;
    std::shared_ptr<plat::Image> portrait;
    bool showPortrait = true;

    bool checkPosTrigger = false;
    float verticalTriggerPos = 0;
    std::string msgURL;
    bool buttonEnabled = false;
    std::vector<std::function<void()>> clickHandlers;
    // Pictures shown, in the order of their names (their containers' pictures).
    std::vector<std::shared_ptr<plat::Image>> attachedImages;

    // --- view (kept across Reset: the node goes back to the pool with the record) ---
    plat::ui::Node* selfRectTrans = nullptr;
    plat::ui::Text* msgLabel = nullptr;
    plat::ui::Text* nameLabel = nullptr;
    plat::ui::Text* timeLabel = nullptr;
    plat::ui::Image* portraitImg = nullptr;
    plat::ui::Button* actionBtn = nullptr;
    plat::ui::Node* imgContainer = nullptr; // picture template inside the bubble
    std::vector<plat::ui::Node*> otherImgContainers;
    const void* poolKey = nullptr; // which template's pool the record came from

    // Fills the bubble from a line record (text without link detection).
    void SetContent(const plat::Subtitle& line);
    // Sets the text; a text ending in line feeds is shown without them. The height follows
    // the text through the list's layout, so `adjustHeight` only asks for a new layout.
    void SetMessage(const std::string& message, bool adjustHeight = true);
    void RefreshHeight();
    void SetTimeLabel(const plat::DateTime& time);
    // Adds pictures in the order of the names; count <= 0 shows all. A name that cannot be
    // loaded adds nothing but still counts.
    void SetAttachedImage(const std::vector<std::string>& names, bool fromImageStore, int count);
    void DetectURLAndBindListener(const std::string& message);
    void RegisterBtnListener(std::function<void()> handler);
    void DisableBtn();
    void OpenURL();
    // The bubble's click (its button): runs the handlers.
    void Click();
    // Returns the bubble to a blank state; a typing animation in it is stopped first.
    void Reset();

    // The typing animation: while it runs the bubble shows typing texts in another colour and
    // in italics. EndTyping gives back the line's own text (with a new height), colour and
    // style. StopTyping also stops the routine that animates it, so that it never writes
    // into the bubble again (the bubble may go back to the pool and carry another line).
    void BeginTyping(uint32_t typingColor);
    void SetTypingRoutine(plat::RoutineHandle routine) { typingRoutine = std::move(routine); }
    void EndTyping();
    void StopTyping();
    bool IsTyping() const { return typing; }

    // Takes the nodes of a bubble built from a template: "Message", "Name", "Time",
    // "Portrait", "Button" and "Picture" are looked up by name; any may be missing.
    void BindView(plat::ui::Node& node);
    // Shows the record in the bound nodes (cheap when nothing changed).
    void SyncView();

    // The pool of picture containers shared by every bubble.
    static plat::ui::ObjectPool& PicturePool();

    MessageBoxCtrler() = default;
    MessageBoxCtrler(const MessageBoxCtrler&) = delete;
    MessageBoxCtrler& operator=(const MessageBoxCtrler&) = delete;
    ~MessageBoxCtrler();

private:
    bool typing = false;
    std::string typedText;
    uint32_t typedColor = 0;
    bool typedItalic = false;
    plat::RoutineHandle typingRoutine;
};

// A text's UTF-8 bytes read as UTF-16 little-endian code units, back in UTF-8: the garbled
// look of an encoded message. Unpaired surrogates and a trailing odd byte become U+FFFD.
std::string GarbleText(const std::string& utf8);

} // namespace ghostline
