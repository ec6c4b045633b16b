// The page sequence: the first-run pages one after the other by the saved progress, then the
// story's start and the home page.
#include "foundation/ESCacheMgr.h"
#include "platform/core/Log.h"
#include "story/FunctionsManager.h"

#include <memory>

namespace ghostline {

namespace {

// Runs an operation that calls back once and waits for that call.
plat::Routine WaitForCall(const std::function<void(PageSequenceHooks::Done)>& operation) {
    // A step that is not connected counts as done, so the page sequence goes on without it.
    if (!operation)
        co_return;
    // The flag is shared with the callback, which may outlive this routine; a local variable would
    // be gone by then. An operation that calls back before it returns needs no wait at all.
    auto done = std::make_shared<bool>(false);
    operation([done] { *done = true; });
    if (!*done)
        co_await plat::WaitUntil([done] { return *done; });
}

} // namespace

int FunctionsManager::currentPageProgress() const {
    return ESCacheMgr::Instance().Load<int32_t>(PageProgressKey, 0);
}

void FunctionsManager::SetCurrentPageProgress(int progress) {
    ESCacheMgr::Instance().Save(PageProgressKey, int32_t(progress));
}

void FunctionsManager::StartShowPage(bool immediate, bool noIncrement) {
    StartRoutine(ShowPage(immediate, noIncrement));
}

// With noIncrement the page of the saved progress is shown again. Otherwise the next number is
// saved before its page appears: a saved 0 becomes 1, and page 1 is shown.
plat::Routine FunctionsManager::ShowPage(bool immediate, bool noIncrement) {
    int progress = currentPageProgress();
    if (!noIncrement)
        SetCurrentPageProgress(++progress);

    // Page 0 appears without waiting for the app's data. From progress 1 on, initialisation has to
    // finish before location and AR are enabled and anything is shown.
    if (progress >= 1) {
        AppDataManager& app = AppDataManager::Instance();
        if (!app.InitFinished()) {
            app.StartInit();
            co_await plat::WaitUntil([&app] { return app.InitFinished(); });
        }
        app.EnableLocService();
        app.EnableAR();
    }

    // Pages are numbered from 0: with a pageCount of 5, progress 4 still shows a page, while 5
    // goes on to the story.
    if (progress < pageSequence.pageCount) {
        if (progress == pageSequence.quizPage && pageSequence.prepareQuiz)
            pageSequence.prepareQuiz();
        if (pageSequence.showPage)
            pageSequence.showPage(progress, immediate);
        else
            plat::Log::Warning("story functions: no first-run page " + std::to_string(progress) +
                               " to show");
        co_return;
    }

    auto showHome = [this] {
        if (pageSequence.showHome)
            pageSequence.showHome();
        else
            plat::Log::Info("story functions: no home page to show");
    };
    AppDataManager& app = AppDataManager::Instance();
    if (app.resetGame) {
        // Cleared before the wait, so that a page request arriving meanwhile does not run the
        // reset a second time.
        app.resetGame = false;
        co_await WaitForCall(pageSequence.finishReset);
        showHome();
        co_return;
    }
    co_await WaitForCall(pageSequence.startStory);
    if (IsBlackScreenMode()) {
        // Home shows once the mode is set up again; a set-up that fails never gets there.
        RestoreSavedMode([] {
            if (FunctionsManager* self = GetInstanceDirectly())
                if (self->pageSequence.showHome)
                    self->pageSequence.showHome();
        });
    } else if (GetVariable(BadEndVariable) == plat::DynValue(true)) {
        ShowBadEndUI();
    } else {
        showHome();
    }
}

void FunctionsManager::SaveDataManually() {
    if (saveDialogData)
        saveDialogData();
    else
        plat::Log::Warning("story functions: no dialogue data to save");
    ShowMessage("SaveSucceed", "GeneralMsgTitle", {});
}

} // namespace ghostline
