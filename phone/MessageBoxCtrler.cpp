/*
 * Keeps a bubble's data as a plain record and copies it to UI nodes on demand. SetContent and the
 * other setters change the record, BindView attaches nodes, and SyncView writes the differences to
 * them, so most of the record works with no view. Pictures are the exception: SetAttachedImage
 * spawns their nodes directly from a shared pool, and Reset returns them. A typing animation
 * borrows the text, colour and style, which are saved first and restored when it ends.
 */
#include "phone/MessageBoxCtrler.h"

#include "foundation/ESCacheMgr.h"
#include "narrative/DialogSysUtility.h"
#include "phone/ImageContainer.h"
#include "phone/theme/Theme.h"
#include "platform/core/LinkFinder.h"
#include "platform/core/Log.h"
#include "platform/os/OpenUrl.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Node.h"
#include "platform/ui/ObjectPool.h"
#include "platform/ui/Text.h"

#include <cstdio>
#include <utility>

namespace ghostline {

std::function<bool(const std::string&)> MessageBoxCtrler::urlOpener = [](const std::string& u) {
    return plat::OpenUrl(u);
};
std::function<std::shared_ptr<plat::Image>(const std::string&)>
    MessageBoxCtrler::resourceImageLoader;

// Created on first use and shared, so a picture node given back by one bubble can be reused by
// another.
plat::ui::ObjectPool& MessageBoxCtrler::PicturePool() {
    static plat::ui::ObjectPool pool;
    return pool;
}

// Only records the picture names of the entry; loading and showing them is left to
// SetAttachedImage.
void MessageBoxCtrler::SetContent(const plat::Subtitle& line) {
    SetMessage(line.formattedText.text);
    speakerName = line.speaker.displayName.empty() ? line.speaker.name : line.speaker.displayName;
    speakerActorID = line.speaker.actorId;
    isPlayer = line.speaker.isPlayer;
    entry = line.dialogueEntry;
    if (entry) {
        pictures = DialogSysUtility::GetAttachedImagePath(*entry);
        picturesFromImageStore = DialogSysUtility::IsImageFromImageStore(*entry);
    }
}

void MessageBoxCtrler::SetMessage(const std::string& message, bool adjustHeight) {
    // "Hi\n\n" becomes "Hi", and a message of line feeds alone becomes empty. Line feeds inside
    // the text stay.
    size_t end = message.size();
    while (end > 0 && message[end - 1] == '\n')
        --end;
    text = message.substr(0, end);
    if (adjustHeight)
        RefreshHeight();
}

void MessageBoxCtrler::RefreshHeight() {
    if (selfRectTrans)
        selfRectTrans->MarkLayoutDirty();
}

void MessageBoxCtrler::SetTimeLabel(const plat::DateTime& time) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d:%02d", time.Hour(), time.Minute());
    timeText = buf;
}

void MessageBoxCtrler::SetAttachedImage(const std::vector<std::string>& names, bool fromImageStore,
                                        int count) {
    // Copies go in from the template's own position onwards, which keeps the order of the names.
    // With the template at 2, picture A goes to 2 and pushes it to 3, then B goes to 3 and pushes
    // it to 4.
    int position = imgContainer ? imgContainer->SiblingIndex() : 0;
    int taken = 0;
    for (const std::string& name : names) {
        // Names are counted, not loaded pictures: with count 2 and names A, B, C, where A fails to
        // load, only B is shown.
        if (count >= 1 && taken >= count)
            break;
        std::shared_ptr<plat::Image> picture;
        ESCacheMgr* cache = ESCacheMgr::GetInstanceDirectly();
        // A name the image store does not have falls through to the app's own loader. A stored
        // picture that fails to load does not, and is skipped.
        if (fromImageStore && cache && cache->ImageExists(name)) {
            if (auto img = cache->LoadImage(name))
                picture = std::make_shared<plat::Image>(std::move(*img));
        } else if (resourceImageLoader) {
            picture = resourceImageLoader(name);
        }
        if (picture) {
            // Recorded even without a view, so the list of pictures does not depend on any node.
            attachedImages.push_back(picture);
            if (imgContainer && imgContainer->Parent()) {
                plat::ui::Node& copy = PicturePool().Spawn(*imgContainer, *imgContainer->Parent());
                ImageContainer container{copy.GetWidget<plat::ui::Image>()};
                container.SetImage(theme::TextureFor(picture));
                if (auto* tap = copy.GetWidget<plat::ui::Button>()) {
                    // A reused copy keeps its old handler: one handler per use.
                    tap->onClick.RemoveAllListeners();
                    // The handler keeps its own copy of the container, since the local one ends
                    // with this loop pass.
                    tap->onClick.AddListener(
                        [container]() mutable { container.ViewImageInFullSize(); });
                }
                copy.SetActive(true);
                copy.SetSiblingIndex(position);
                otherImgContainers.push_back(&copy);
            }
        }
        ++position;
        ++taken;
    }
}

// Finding a link adds a click handler, and handlers collect until Reset. Finding none turns the
// whole button off, even if other handlers were registered before.
void MessageBoxCtrler::DetectURLAndBindListener(const std::string& message) {
    // A scanner, not std::regex: its recursion overflows the stack on a long address.
    if (std::string_view link = plat::FindWebLink(message); !link.empty()) {
        msgURL = std::string(link);
        RegisterBtnListener([this] { OpenURL(); });
    } else {
        msgURL.clear();
        DisableBtn();
    }
}

void MessageBoxCtrler::RegisterBtnListener(std::function<void()> handler) {
    buttonEnabled = true;
    clickHandlers.push_back(std::move(handler));
    if (actionBtn)
        actionBtn->SetInteractable(true);
}

void MessageBoxCtrler::DisableBtn() {
    buttonEnabled = false;
    if (actionBtn)
        actionBtn->SetInteractable(false);
}

void MessageBoxCtrler::OpenURL() {
    if (msgURL.empty() || !urlOpener)
        return;
    if (!urlOpener(msgURL))
        plat::Log::Warning("could not open " + msgURL);
}

void MessageBoxCtrler::Click() {
    // Checked here as well as on the button, because Click can be called directly and a bubble may
    // have no button.
    if (!buttonEnabled)
        return;
    // A handler may add handlers; run the ones present at the click.
    auto handlers = clickHandlers;
    // Walking the copy also lets a handler call Reset, which empties clickHandlers, without
    // disturbing this loop.
    for (auto& h : handlers)
        h();
}

// The typing routine writes into the bubble, so it must be stopped before the bubble is gone.
MessageBoxCtrler::~MessageBoxCtrler() {
    StopTyping();
}

void MessageBoxCtrler::BeginTyping(uint32_t typingColor) {
    // Saved only on the first call. A second call during typing would otherwise store the typing
    // text and colour as the line's own, and EndTyping would restore those.
    if (!typing) {
        typedText = text;
        typedColor = textColor;
        typedItalic = italic;
        typing = true;
    }
    textColor = typingColor;
    italic = true;
}

void MessageBoxCtrler::EndTyping() {
    if (!typing)
        return;
    typing = false;
    textColor = typedColor;
    italic = typedItalic;
    SetMessage(typedText);
    typedText.clear();
}

void MessageBoxCtrler::StopTyping() {
    // Stopping the routine may come back here through its own clean-up: take the handle first.
    plat::RoutineHandle routine = std::exchange(typingRoutine, {});
    routine.Stop();
    EndTyping();
}

void MessageBoxCtrler::Reset() {
    // Must come first: ending the animation writes the saved text, colour and style back, which
    // would undo the clearing below if it ran later.
    StopTyping();
    // The nodes go back to the pool before the list is emptied, as the list is what remembers them
    // here.
    for (plat::ui::Node* n : otherImgContainers)
        PicturePool().Despawn(*n);
    otherImgContainers.clear();
    attachedImages.clear();
    clickHandlers.clear();
    DisableBtn();
    checkPosTrigger = false;
    verticalTriggerPos = 0;
    text.clear();
    speakerName.clear();
    timeText.clear();
    speakerActorID = -1;
    isPlayer = false;
    pictures.clear();
    picturesFromImageStore = false;
    entry = nullptr;
    textColor = 0x202020FF;
    italic = false;
    active = false;
    portrait.reset();
    showPortrait = true;
    msgURL.clear();
}

// Call it once per node: each call adds another click listener to the button, and Reset does not
// remove it. The listener holds this record's address, so the record must stay alive as long as
// the button can be clicked.
void MessageBoxCtrler::BindView(plat::ui::Node& node) {
    selfRectTrans = &node;
    // Within this method `text` names this lookup and hides the member. It gives null for a
    // missing node or one without a Text.
    auto text = [&](const char* name) {
        plat::ui::Node* n = node.FindDeep(name);
        return n ? n->GetWidget<plat::ui::Text>() : nullptr;
    };
    msgLabel = text("Message");
    nameLabel = text("Name");
    timeLabel = text("Time");
    if (plat::ui::Node* p = node.FindDeep("Portrait"))
        portraitImg = p->GetWidget<plat::ui::Image>();
    // Found by widget type, whatever its node is called.
    actionBtn = node.GetWidgetInChildren<plat::ui::Button>(true);
    if (actionBtn) {
        actionBtn->onClick.AddListener([this] { Click(); });
        // The record may have been given its link before it had a view, so the button takes over
        // the current state.
        actionBtn->SetInteractable(buttonEnabled);
    }
    // Serves as the template for attached pictures and stays hidden; SetAttachedImage activates
    // the copies.
    imgContainer = node.FindDeep("Picture");
    if (imgContainer)
        imgContainer->SetActive(false);
}

// Runs every frame for shown bubbles, so values are compared before they are written, to avoid
// needless layout work.
void MessageBoxCtrler::SyncView() {
    if (!selfRectTrans)
        return;
    if (msgLabel) {
        if (msgLabel->GetText() != text)
            msgLabel->SetText(text);
        plat::Colour c = plat::Colour::Hex(textColor);
        if (msgLabel->color != c)
            msgLabel->SetColor(c);
        // The style is a plain field, so writing it does not request a layout; the node is marked
        // by hand because slanted text can measure differently.
        if (msgLabel->italic != italic) {
            msgLabel->italic = italic;
            msgLabel->GetNode().MarkLayoutDirty();
        }
    }
    if (nameLabel) {
        // The name follows the portrait: with showPortrait off both are hidden, even when a
        // speaker is set.
        bool show = !speakerName.empty() && showPortrait;
        if (nameLabel->GetNode().ActiveSelf() != show)
            nameLabel->GetNode().SetActive(show);
        if (show && nameLabel->GetText() != speakerName)
            nameLabel->SetText(speakerName);
    }
    if (timeLabel && timeLabel->GetText() != timeText)
        timeLabel->SetText(timeText);
    if (portraitImg) {
        plat::ui::Node& holder = portraitImg->GetNode();
        if (holder.ActiveSelf() != showPortrait)
            holder.SetActive(showPortrait);
        if (showPortrait) {
            // Without a portrait of its own, the bubble shows the fallback chosen by the speaker's
            // actor id.
            auto tex =
                portrait ? theme::TextureFor(portrait) : theme::FallbackPortrait(speakerActorID);
            if (portraitImg->sprite.texture != tex)
                portraitImg->SetSprite(plat::ui::Sprite{tex});
            theme::SetInitial(holder, speakerName, portrait != nullptr);
        }
    }
}

// Pairs the bytes low byte first and encodes each pair as a character. "Hi" is 48 69 in hex, which
// reads as the unit 0x6948 and comes out as the bytes E6 A5 88.
std::string GarbleText(const std::string& utf8) {
    std::string out;
    // Writes one code point as one to four UTF-8 bytes, six bits in each byte after the first.
    auto put = [&out](uint32_t cp) {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | cp >> 6);
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | cp >> 12);
            out += char(0x80 | (cp >> 6 & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | cp >> 18);
            out += char(0x80 | (cp >> 12 & 0x3F));
            out += char(0x80 | (cp >> 6 & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    };
    // Read as unsigned, so bytes from 0x80 up do not turn negative when they are widened and
    // combined.
    const auto* b = reinterpret_cast<const unsigned char*>(utf8.data());
    size_t n = utf8.size();
    size_t i = 0;
    // Written as i + 1 < n because n - 1 would wrap around for an empty string.
    while (i + 1 < n) {
        uint32_t u = b[i] | uint32_t(b[i + 1]) << 8;
        i += 2;
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < n) {
            uint32_t lo = b[i] | uint32_t(b[i + 1]) << 8;
            if (lo >= 0xDC00 && lo < 0xE000) {
                // Joins a surrogate pair: 0xD83D and 0xDE00 give 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600.
                put(0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
                i += 2;
                continue;
            }
        }
        // A high surrogate without its partner is replaced alone. The unit after it has not been
        // consumed and is decoded on the next pass.
        put(u >= 0xD800 && u < 0xE000 ? 0xFFFD : u);
    }
    // Three bytes such as "abc" give the unit 0x6261 and then one U+FFFD for the byte left over.
    if (i < n)
        put(0xFFFD);
    return out;
}

} // namespace ghostline
