// The engine core: scenes of objects with components, the frame loop and its clocks, the
// routine scheduler, pause and quit.
//
// One Engine exists at a time; Engine::Current() reaches it (a service locator for the
// singleton managers). A frame is Step(dt):
//   1. clocks advance (scaled time by dt * timeScale, unscaled by dt)
//   2. Start of components that have not started
//   3. Update of every active, enabled component, in creation order
//   4. routines resume whose waits ended
//   5. LateUpdate
//   6. pending destroys and scene loads take effect
#pragma once

#include "platform/engine/Scene.h"
#include "platform/routine/Scheduler.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace plat {

struct FrameTime {
    double deltaTime = 0;         // scaled seconds of the last frame
    double unscaledDeltaTime = 0; // real seconds of the last frame
    double time = 0;              // scaled seconds since start
    double unscaledTime = 0;      // real seconds since start
    double timeScale = 1;
    uint64_t frameCount = 0;
};

enum class LoadSceneMode { Single, Additive };

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static bool HasCurrent();

    // --- time ---
    const FrameTime& Time() const { return frameTime; }
    void SetTimeScale(double scale) { frameTime.timeScale = scale < 0 ? 0 : scale; }

    // --- objects ---
    // A new root object in the active scene.
    GameObject& CreateObject(std::string name);
    // Destroyed at the end of the frame, or at the next FlushDestroyed outside a frame; until
    // then it is marked pending and no search finds it.
    void Destroy(GameObject& object);
    void Destroy(Component& component);
    void FlushDestroyed();
    // Keeps a root object alive across Single scene loads.
    void KeepAcrossScenes(GameObject& object);

    template <class T> T* FindObjectOfType() const {
        for (Component* c : registry)
            if (c && !c->destroyPending && c->gameObject->ActiveInHierarchy())
                if (auto* t = dynamic_cast<T*>(c))
                    return t;
        return nullptr;
    }
    template <class T> std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> out;
        for (Component* c : registry)
            if (c && !c->destroyPending && c->gameObject->ActiveInHierarchy())
                if (auto* t = dynamic_cast<T*>(c))
                    out.push_back(t);
        return out;
    }
    GameObject* FindObject(std::string_view name) const;

    // --- scenes ---
    using SceneBuilder = std::function<void(Engine&, Scene&)>;
    void RegisterScene(const std::string& name, SceneBuilder builder);
    bool HasScene(const std::string& name) const { return sceneBuilders.count(name) != 0; }
    // Loads a registered scene (or an empty one of that name). Inside a frame the load
    // happens at the frame's end. Single unloads every other scene but the kept objects.
    void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    void UnloadScene(const std::string& name);
    Scene* ActiveScene() const { return activeScene; }
    Scene* GetScene(const std::string& name) const;
    std::vector<Scene*> LoadedScenes() const;
    void SetActiveScene(Scene& scene);

    // Called with the previously active scene's name (empty if none) and the new one.
    using SceneChanged = std::function<void(const std::string& previous, Scene& next)>;
    int OnActiveSceneChanged(SceneChanged callback);
    void RemoveActiveSceneChanged(int id);
    // Called after every scene load, single or additive, with the scene just built.
    using SceneLoaded = std::function<void(Scene& scene, LoadSceneMode mode)>;
    int OnSceneLoaded(SceneLoaded callback);
    void RemoveSceneLoaded(int id);

    // --- frame loop ---
    void Step(double unscaledDeltaSeconds);
    void SetPaused(bool paused);
    bool IsPaused() const { return paused; }
    // Runs OnApplicationQuit on every component, then destroys every scene.
    void Quit();
    void RequestQuit() { quitRequested = true; }
    bool QuitRequested() const { return quitRequested; }
    bool HasQuit() const { return quitDone; }

    Scheduler& Routines() { return scheduler; }

private:
    friend class GameObject;
    friend class Component;

    void Register(Component& c);
    void ComponentBecameLive(Component& c);
    void ComponentStopsBeingLive(Component& c);
    void StopRoutinesOf(GameObject& object);
    void DestroyNow(GameObject& object);
    void DestroyNow(Component& component);
    void DoLoadScene(const std::string& name, LoadSceneMode mode);
    void RunPendingLoads();
    void AnnounceLoaded(Scene& scene, LoadSceneMode mode);
    void UnloadSceneNow(Scene& scene);
    void ChangeActiveScene(Scene* next);
    void MoveToScene(GameObject& object, Scene& target);
    Scene& NewScene(const std::string& name);
    template <class F> void ForEachLive(F&& f);
    void RunUpdaters(std::vector<Component*> Engine::*list, void (Component::*call)(),
                     bool Component::*overrides);
    void RebuildUpdaters();

    FrameTime frameTime;
    Scheduler scheduler;
    std::vector<Component*> registry; // creation order; nullptr where destroyed
    bool registryHoles = false;       // a component was destroyed since the last compaction
    // The components whose Update or LateUpdate may do something, in registry order (nullptr
    // where destroyed); rebuilt when a component is added or destroyed or turns out to have
    // only the default.
    std::vector<Component*> updaters;
    std::vector<Component*> lateUpdaters;
    bool updatersStale = true;
    std::vector<Component*> pendingStart;
    std::vector<GameObject*> destroyObjects;
    std::vector<Component*> destroyComponents;
    std::vector<std::pair<std::string, LoadSceneMode>> pendingLoads;
    std::vector<std::unique_ptr<Scene>> scenes;
    std::unique_ptr<Scene> keptScene; // objects kept across scene loads
    Scene* activeScene = nullptr;
    std::map<std::string, SceneBuilder> sceneBuilders;
    std::vector<std::pair<int, SceneChanged>> sceneChangedCallbacks;
    std::vector<std::pair<int, SceneLoaded>> sceneLoadedCallbacks;
    int nextCallbackId = 1;
    int nextSceneHandle = 1;
    bool inFrame = false;
    bool loadingScene = false; // a scene is being built and announced
    bool paused = false;
    bool quitRequested = false;
    bool quitDone = false;
};

} // namespace plat
