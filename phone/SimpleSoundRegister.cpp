/*
 * Hands the listed scene sources to the sound manager when the component starts; an entry without
 * a source is logged and skipped, so the rest still register.
 */
#include "phone/SimpleSoundRegister.h"

#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"

namespace ghostline {

void SimpleSoundRegister::Start() {
    SoundMgr& mgr = SoundMgr::Instance();
    for (const SoundData& data : soundDataList) {
        if (!data.src) {
            plat::Log::Error("SimpleSoundRegister on " + Owner().Name() +
                             ": a sound data entry has no source");
            continue;
        }
        mgr.Register(data.src, data.soundType);
    }
}

} // namespace ghostline
