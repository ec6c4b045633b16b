// Videos and endings: the delayed full-page video of a conversation, the credits popup, the
// bad end.
#include "foundation/PathUtility.h"
#include "platform/core/Log.h"
#include "story/FunctionsManager.h"

namespace ghostline {

namespace {

// The delayed video is not bound to the story functions' object: it keeps waiting when that
// object is disabled.
const char kVideoDelayOwner = 0;

// Both parameters are taken by value so that they live in the coroutine's frame; a reference could
// dangle while the routine is suspended. A zero or negative delay skips the wait.
plat::Routine PlayAfter(double delay, std::function<void()> play) {
    if (delay > 0)
        co_await plat::WaitForSeconds(delay);
    play();
}

} // namespace

std::string FunctionsManager::GetStreamingAssetURL(const std::string& fileName) {
    return PathUtility::GetStreamingAssetURL(fileName);
}

void FunctionsManager::PlayVideoWithDelay(const std::string& videoName, bool notTransparent,
                                          bool cannotBeStopped, bool portrait, double delay,
                                          Completion onEnd) {
    plat::Scheduler& routines = GetEngine().Routines();
    // Tested ahead of Start, which has the same drop rule, so that a refused request leaves a line
    // in the log.
    if (routines.IsTagRunning(PlayVideoDelayTag)) {
        plat::Log::Info("story functions: video " + videoName + " dropped, another one waits");
        return;
    }
    std::string url = GetStreamingAssetURL(videoName);
    // The lambda captures the finished address and the flags but not this object, which it looks
    // up again after the wait. The flags become numbers here: notTransparent gives background
    // index 1, portrait gives orientation 1, otherwise 0.
    routines.Start(&kVideoDelayOwner, PlayVideoDelayTag, plat::TagRule::DropIfRunning,
                   PlayAfter(delay, [url, notTransparent, cannotBeStopped, portrait, onEnd] {
                       // The object may be gone by now; the video then has nobody to play it.
                       if (FunctionsManager* self = GetInstanceDirectly())
                           self->PlayFullPageVideo(url, notTransparent ? 1 : 0, onEnd,
                                                   cannotBeStopped, portrait ? 1 : 0);
                   }));
}

// With no player connected, onEnd runs before this method returns, so whatever waits for the end
// of the video still goes on. Callers must therefore be ready for an immediate callback.
void FunctionsManager::PlayFullPageVideo(const std::string& url, int backgroundColorIndex,
                                         Completion onEnd, bool cannotBeStopped, int orientation) {
    if (hooks.playFullPageVideo) {
        hooks.playFullPageVideo(url, backgroundColorIndex, std::move(onEnd), cannotBeStopped,
                                orientation);
        return;
    }
    plat::Log::Info("story functions: no video player; " + url + " counts as played");
    if (onEnd)
        onEnd();
}

// Follows the same rule as PlayFullPageVideo: without a window the message counts as closed and
// onClose runs at once. An empty onClose is allowed.
void FunctionsManager::ShowMessage(const std::string& messageKey, const std::string& titleKey,
                                   Completion onClose) {
    if (hooks.showMessage) {
        hooks.showMessage(messageKey, titleKey, std::move(onClose));
        return;
    }
    plat::Log::Info("story functions: no message window; " + messageKey + " counts as closed");
    if (onClose)
        onClose();
}

void FunctionsManager::ShowEndingPopup() {
    if (GetVariable(EndingVariable) == plat::DynValue(1.0))
        ShowBadEndDialog();
    else
        ShowMessage("AfterCreditMsg", GeneralMsgTitle, {});
    // Both variables are set as soon as the call above returns, not in the window's close
    // callback.
    SetVariable(HasPlayedCreditVariable, true);
    SetVariable(HPMsgEncodedVariable, false);
}

// Gives no choice: closing the window is what resets the game. ShowResetDialog uses the same text
// but asks first.
void FunctionsManager::ShowBadEndDialog() {
    ShowMessage(BadEndDialogMsg, GeneralMsgTitle, [] {
        FunctionsManager* self = GetInstanceDirectly(); // the window may outlive this object
        if (self && self->hooks.resetGame)
            self->hooks.resetGame();
        else
            plat::Log::Warning("story functions: no game reset connected");
    });
}

void FunctionsManager::ShowResetDialog() {
    // Captures nothing, so a window can hold it longer than this object exists; the instance is
    // looked up when the answer comes.
    auto answer = [](int button) {
        FunctionsManager* self = GetInstanceDirectly();
        if (button != 0 || !self)
            return;
        if (self->hooks.resetGame)
            self->hooks.resetGame();
        else
            plat::Log::Warning("story functions: no game reset connected");
    };
    if (hooks.showYesNo) {
        hooks.showYesNo(BadEndDialogMsg, std::move(answer));
        return;
    }
    plat::Log::Info("story functions: no yes/no window; the reset question counts as no");
    // Any value but 0 takes the early return in the lambda, so a missing window never resets the
    // game, unlike the fallback of ShowMessage, which runs its callback.
    answer(1);
}

// Only records the bad end in the dialogue variable; showing the page is a separate call to
// ShowBadEndUI.
void FunctionsManager::SetBadEnd() {
    SetVariable(BadEndVariable, true);
}

void FunctionsManager::ShowBadEndUI() {
    if (hooks.showBadEndPage)
        hooks.showBadEndPage();
    else
        plat::Log::Info("story functions: no bad-end page to show");
}

} // namespace ghostline
