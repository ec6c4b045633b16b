/*
 * Hides the permission page, plays the confirm sound if a sound manager is set, then moves the
 * page sequence on.
 */
#include "phone/firstrun/PermissionPageCtrler.h"

#include "phone/UISoundEffectManager.h"
#include "platform/ui/UIAnimation.h"
#include "story/FunctionsManager.h"

namespace ghostline {

void PermissionPageCtrler::AgreePermission() {
    if (selfElement)
        selfElement->Hide(true);
    if (seMgr)
        seMgr->PlayConfirmSound();
    FunctionsManager::Instance().StartShowPage(false, false);
}

} // namespace ghostline
