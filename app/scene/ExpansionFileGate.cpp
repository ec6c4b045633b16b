/*
 * Reads the expansion-file settings and, when they name an address, puts a gate in front of the
 * welcome page. A settings value that fails its check leaves the default in place. The gate
 * disables the welcome page and leaves `obb` a callback that opens the save and enables the page
 * again, so the page waits until that callback runs.
 */
#include "app/scene/ExpansionFileGate.h"

#include "app/scene/DownloadOBBView.h"
#include "foundation/ESCacheMgr.h"
#include "media/DownloadOBB.h"
#include "phone/PhonePages.h"
#include "phone/firstrun/WelcomePageCtrler.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "services/ServiceSettings.h"

#include <cctype>
#include <cmath>

namespace ghostline {

namespace {

// A SHA-256 digest is 32 bytes, two hex digits each; upper and lower case both pass.
bool IsHexDigest(const std::string& s) {
    if (s.size() != 64)
        return false;
    // isxdigit is undefined for negative values, which a plain char may hold, hence the cast.
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

} // namespace

ExpansionFileSettings ExpansionFileSettings::FromFile() {
    ExpansionFileSettings s;
    plat::JsonValue v = ServiceSettings::Load(SettingsFileName);
    s.contentDeliveryUrl = ServiceSettings::Text(v, "contentDeliveryUrl", "");
    // The download address is the base, "/" and the file name.
    while (!s.contentDeliveryUrl.empty() && s.contentDeliveryUrl.back() == '/')
        s.contentDeliveryUrl.pop_back();
    const std::string id = ServiceSettings::Text(v, "applicationId", s.applicationId);
    if (!id.empty() && id.find_first_of("/\\ ") == std::string::npos)
        s.applicationId = id;
    const double version = ServiceSettings::Number(v, "versionCode", s.versionCode);
    // Checked before the cast, since converting a double outside int's range is undefined.
    // 2147483648 is one above the largest int; 2.9 becomes 2.
    if (std::isfinite(version) && version >= 1 && version < 2147483648.0)
        s.versionCode = int(version);
    const double size = ServiceSettings::Number(v, "expectedSize", -1);
    // The limit lies just under 2^53, up to which a double holds each whole number exactly. A
    // value that fails leaves -1.
    if (std::isfinite(size) && size > 0 && size < 9e15)
        s.expectedSize = int64_t(size);
    s.sha256 = ServiceSettings::Text(v, "sha256", "");
    if (!s.sha256.empty() && !IsHexDigest(s.sha256)) {
        plat::Log::Error("settings file expansion.json: sha256 must be 64 hex digits; the "
                         "download is not checked against it");
        s.sha256.clear();
    }
    return s;
}

DownloadOBB* ConnectExpansionFileGate(plat::Engine& engine, MainUI& ui,
                                      const ExpansionFileSettings& settings) {
    if (!settings.HasAddress())
        return nullptr;
    WelcomePageCtrler* welcome = ui.welcome;
    if (!welcome) {
        // Without the welcome page the story starts by itself; nothing to hold back.
        plat::Log::Info("expansion file: not checked, this start has no welcome page");
        return nullptr;
    }
    // Held back until the gate lets the player through; it then starts on its first frame.
    welcome->SetEnabled(false);

    plat::GameObject& object = engine.CreateObject("Expansion File Gate");
    DownloadOBB& obb = object.AddComponent<DownloadOBB>();
    obb.contentDeliveryUrl = settings.contentDeliveryUrl;
    obb.applicationId = settings.applicationId;
    obb.versionCode = settings.versionCode;
    obb.expectedSize = settings.expectedSize;
    obb.sha256 = settings.sha256;
    obb.startWhenDownloaded = true;
    // Captures the pointer by value, as the local is gone when this runs. The cache opens first,
    // so that the page does not start before the save is loaded.
    obb.startApp = [welcome] {
        // Opens a cache set to open late; one already open stays as it is.
        if (ESCacheMgr* cache = ESCacheMgr::GetInstanceDirectly())
            cache->LoadFromStorage();
        welcome->SetEnabled(true);
    };
    // The returned buttons are not needed here: their listeners are already connected.
    BuildDownloadOBBView(engine, obb);
    return &obb;
}

} // namespace ghostline
