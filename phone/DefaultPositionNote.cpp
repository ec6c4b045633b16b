/*
 * Polls until the note can open or proves needless, then stays idle through `done`.
 */
#include "phone/DefaultPositionNote.h"

#include "foundation/ESCacheMgr.h"
#include "narrative/DialogDataManager.h"
#include "phone/UIUtility.h"
#include "platform/localization/Localization.h"

namespace ghostline {

void DefaultPositionNote::Update() {
    if (done)
        return;
    ESCacheMgr* cache = ESCacheMgr::GetInstanceDirectly();
    // Without a cache the flag cannot be read, and the note counts as not yet shown.
    if (position.empty() || (cache && cache->Load<bool>(ShownKey, false))) {
        done = true;
        return;
    }
    DialogWindowCtrler* windows = DialogWindowCtrler::GetInstanceDirectly();
    if ((store && !store->IsInited()) || !windows || windows->IsShowing())
        return; // a window opened now would be covered, or would replace another
    // Set before the window opens, so later updates cannot open it again.
    done = shown = true;
    std::string text = plat::Localization::Shared().Translate(
        std::string(UIUtility::MessageCategory) + MessageKey, position);
    UIUtility::ShowMessage(DialogWindowCtrler::DialogType::normal, text, [] {
        // Looked up again because this runs on closing, when the cache may be gone.
        if (ESCacheMgr* c = ESCacheMgr::GetInstanceDirectly()) {
            c->Save(ShownKey, true);
            c->SyncToStorage();
        }
    });
}

} // namespace ghostline
