// Loads the dialogue variables from the save cache and saves them back, for scenes that run
// without the dialogue store (the 3D school). Loads once before its first frame; saves when the
// app is paused (not on resume), when it quits, and when asked, at most once per 3 s of
// unscaled time after the first save, and never before it has loaded.
#pragma once

#include "platform/dialogue/database/ConversationDatabase.h"
#include "platform/dialogue/lua/LuaEnvironment.h"
#include "platform/engine/Component.h"

namespace ghostline {

class DialogVariableLoaderAndSaver : public plat::Component {
public:
    static constexpr double MinSaveInterval = 3.0; // seconds of unscaled run time

    // The database whose variables are loaded and saved and the environment holding them;
    // null: those of the conversation runner (DialogSysUtility).
    const plat::ConversationDatabase* database = nullptr;
    plat::LuaEnvironment* lua = nullptr;

    // Run time.
    bool isLoaded = false;
    double saveTime = -1; // unscaled time of the last save

    void SaveData();

protected:
    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    bool Resolve(const plat::ConversationDatabase*& db, plat::LuaEnvironment*& env) const;
};

} // namespace ghostline
