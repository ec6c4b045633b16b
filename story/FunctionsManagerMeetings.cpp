// A meeting set a number of minutes from now, for conversations that arrange to meet soon (the
// picked dates of the date picker are saved the same way: the variable's name + "_detail").
#include "foundation/ESCacheMgr.h"
#include "foundation/TimeManager.h"
#include "platform/core/Log.h"
#include "story/FunctionsManager.h"

#include <charconv>
#include <cstdio>

namespace ghostline {

void FunctionsManager::SetMeetAtLibraryTimeIn(const std::string& minutesText) {
    double minutes = 0;
    auto [end, ec] =
        std::from_chars(minutesText.data(), minutesText.data() + minutesText.size(), minutes);
    if (ec != std::errc() || end != minutesText.data() + minutesText.size() || minutes < 0) {
        plat::Log::Error("SetMeetAtLibraryTimeIn: \"" + minutesText + "\" is no number of minutes");
        return;
    }
    plat::DateTime at = TimeManager::CurrentTime().AddSeconds(minutes * 60);
    ESCacheMgr::Instance().Save(MeetAtLibraryTimeDetailKey, at);
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", at.Hour(), at.Minute());
    SetVariable(MeetAtLibraryTimeVariable, std::string(text));
}

} // namespace ghostline
