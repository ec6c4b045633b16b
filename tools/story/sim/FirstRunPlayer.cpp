/*
 * Gets through the first-run pages by looking at what is visible each frame and calling the
 * matching page's own functions. No step counter is kept: the visible page decides the action, so
 * a page that stays up is acted on again a second later. It ends for good once the store is
 * initialised.
 */
#include "tools/story/sim/FirstRunPlayer.h"

#include "narrative/DialogDataManager.h"
#include "phone/DialogWindowCtrler.h"
#include "phone/PhonePages.h"
#include "phone/firstrun/FirstRunPages.h"
#include "phone/firstrun/PermissionPageCtrler.h"
#include "phone/firstrun/QuizPageCtrler.h"
#include "phone/firstrun/RegisterPageCtrler.h"
#include "phone/firstrun/WelcomePageCtrler.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UIAnimation.h"

namespace ghostline::story {

namespace {

namespace E = FirstRunElements;

constexpr const char* kName = "Player";
constexpr const char* kEmail = "player@example.com";

// An element that cannot be found counts as not shown, so asking early does no harm.
bool Shows(const char* element) {
    plat::ui::UIElement* e = plat::ui::UIElement::Find(E::Category, element);
    return e && e->IsVisible();
}

} // namespace

void FirstRunPlayer::SkipIntro() {
    if (ui.welcome)
        ui.welcome->skipVideo = true;
}

void FirstRunPlayer::Act(double elapsed) {
    if (done)
        return;
    // Tested before the one-second pause, so the end is noticed in the very frame the store is
    // ready.
    if (ui.store && ui.store->IsInited()) {
        done = true;
        report("done; the story begins");
        return;
    }
    if (elapsed - lastAction < 1)
        return;
    // A message window comes before the pages, so it is closed before anything else is tapped.
    if (DialogWindowCtrler* windows = DialogWindowCtrler::GetInstanceDirectly();
        windows && windows->IsShowing()) {
        report("closes the message \"" + windows->ShownText() + "\"");
        windows->ConfirmBtnPressed();
    } else if (Shows(E::Permission) && ui.permission) {
        report("agrees to the permissions");
        ui.permission->AgreePermission();
    } else if (Shows(E::Register) && ui.registration) {
        RegisterPageCtrler& page = *ui.registration;
        // Fields and picture are filled in before DoRegistration; a missing field is skipped.
        if (page.nameField)
            page.nameField->SetText(kName);
        if (page.emailField)
            page.emailField->SetText(kEmail);
        page.SelectImageAndCropIt();
        report(std::string("registers as ") + kName + " <" + kEmail + ">");
        page.DoRegistration();
    } else {
        for (QuizPageCtrler* quiz : {ui.quiz, ui.quiz2}) {
            // The empty test also guards optUICtrlers[0] below. The break after answering keeps it
            // to one quiz per action.
            if (!quiz || quiz->optUICtrlers.empty() || !quiz->selfElement ||
                !quiz->selfElement->IsVisible())
                continue;
            report("answers the quiz's question with its first option");
            quiz->SelectOption(quiz->optUICtrlers[0]);
            quiz->GoToNextQuestion();
            break;
        }
    }
    // Set even if nothing matched, so the next look is also a second away.
    lastAction = elapsed;
}

} // namespace ghostline::story
