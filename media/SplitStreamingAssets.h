// Makes the target collection readable by the tracker: copies the collection (its table and
// the card pictures it names) out of the app's read-only content into the cache folder once
// per install, then points the tracker on the same object at the copy. The copy blocks the
// start for at most TimeoutSeconds; a failed copy leaves the tracker on its own path.
#pragma once

#include "platform/engine/Component.h"

#include <string>

namespace ghostline {

class SplitStreamingAssets : public plat::Component {
public:
    static constexpr double TimeoutSeconds = 2;

    // The app's read-only content and its temporary cache (defaults: the content folder and
    // "cache" in the data folder).
    std::string streamingAssetsPath;
    std::string temporaryCachePath;

    static std::string DefaultCachePath();

protected:
    void Awake() override;
};

} // namespace ghostline
