// Registers a list of scene sources with the sound manager, each in its group, once before
// the first frame. (A source destroyed later leaves the manager's groups by itself.)
#pragma once

#include "phone/SoundMgr.h"
#include "platform/engine/Component.h"

#include <vector>

namespace ghostline {

class SimpleSoundRegister : public plat::Component {
public:
    struct SoundData {
        plat::AudioSource* src = nullptr;
        SoundMgr::SoundType soundType = SoundMgr::SoundType::SE;
    };

    std::vector<SoundData> soundDataList;

protected:
    void Start() override;
};

} // namespace ghostline
