/*
 * Copies dialogue variables between the save cache and the Lua environment, with the database's
 * variable list deciding which names take part. Start loads and sets `isLoaded`; pause and quit
 * both go through SaveData, which refuses to run before that.
 */
#include "narrative/DialogVariableLoaderAndSaver.h"

#include "foundation/ESCacheMgr.h"
#include "narrative/DialogSysUtility.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"

namespace ghostline {

bool DialogVariableLoaderAndSaver::Resolve(const plat::ConversationDatabase*& db,
                                           plat::LuaEnvironment*& env) const {
    // Each falls back on its own, so a set database can be paired with the runner's environment.
    db = database ? database : DialogSysUtility::MasterDatabase();
    env = lua ? lua : DialogSysUtility::Lua();
    if (db && env)
        return true;
    plat::Log::Error("DialogVariableLoaderAndSaver: no conversation database or Lua environment");
    return false;
}

void DialogVariableLoaderAndSaver::Start() {
    const plat::ConversationDatabase* db = nullptr;
    plat::LuaEnvironment* env = nullptr;
    if (!Resolve(db, env))
        return;
    ESCacheMgr& cache = ESCacheMgr::Instance();
    // A variable without a saved key is skipped and keeps the value the environment already has.
    for (const plat::Variable& v : db->Variables())
        if (cache.KeyExists(v.name))
            env->SetVariable(v.name, cache.Load<plat::DynValue>(v.name));
    // Set even when no key was found. Until then saving is blocked, so values that were never
    // loaded can't overwrite the stored ones.
    isLoaded = true;
}

void DialogVariableLoaderAndSaver::SaveData() {
    if (!isLoaded)
        return;
    const double now = GetEngine().Time().unscaledTime;
    // The initial -1 lets the first save through; after one at 10.0 the next is accepted from 13.0
    // on.
    if (saveTime > 0 && now - saveTime < MinSaveInterval)
        return;
    const plat::ConversationDatabase* db = nullptr;
    plat::LuaEnvironment* env = nullptr;
    if (!Resolve(db, env))
        return;
    // Stamped only once Resolve has succeeded, so a failed attempt doesn't hold back the next one.
    saveTime = now;
    ESCacheMgr& cache = ESCacheMgr::Instance();
    for (const plat::Variable& v : db->Variables())
        cache.Save(v.name, env->GetVariable(v.name));
    cache.SyncToStorage();
}

void DialogVariableLoaderAndSaver::OnApplicationPause(bool paused) {
    if (paused)
        SaveData();
}

void DialogVariableLoaderAndSaver::OnApplicationQuit() {
    SaveData();
}

} // namespace ghostline
