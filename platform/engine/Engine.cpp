/*
 * Runs the object world: scenes own game objects, objects own components, and a registry of raw
 * component pointers serves searches and the frame loop. Step moves the clocks, starts new
 * components, runs updates, routines and late updates, and then carries out queued destroys and
 * scene loads. Destroy just marks and queues; DestroyNow does the teardown and leaves null slots
 * in the component lists until FlushDestroyed or RebuildUpdaters closes them. A single scene load
 * unloads, builds and announces in that order.
 */
#include "platform/engine/Engine.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

namespace plat {

namespace {
Engine* current = nullptr;
}

std::vector<GameObject*> Scene::RootObjects() const {
    std::vector<GameObject*> roots;
    for (const auto& o : objects)
        if (!o->Parent())
            roots.push_back(o.get());
    return roots;
}

Engine::Engine() {
    if (current)
        Log::Warning("a second Engine was created; Engine::Current now names the new one");
    current = this;
    // The kept scene stays out of the scenes list, so single loads, GetScene and LoadedScenes pass
    // it by.
    keptScene = std::make_unique<Scene>("KeptAcrossScenes", 0);
    activeScene = &NewScene("Untitled");
}

Engine::~Engine() {
    // Destroy everything so that OnDestroy runs and singleton slots are emptied.
    for (auto& s : scenes)
        UnloadSceneNow(*s);
    UnloadSceneNow(*keptScene);
    scenes.clear();
    FlushDestroyed();
    scheduler.StopAll();
    // A newer engine may have taken the slot, which must then stay. Cleared last, so OnDestroy can
    // still use Current().
    if (current == this)
        current = nullptr;
}

// An engine must exist. The assert is gone in builds with NDEBUG, so ask HasCurrent where that is
// in doubt.
Engine& Engine::Current() {
    assert(current && "no Engine exists");
    return *current;
}

bool Engine::HasCurrent() {
    return current != nullptr;
}

// --- objects -------------------------------------------------------------------------------

Scene& Engine::NewScene(const std::string& name) {
    scenes.push_back(std::make_unique<Scene>(name, nextSceneHandle++));
    return *scenes.back();
}

GameObject& Engine::CreateObject(std::string name) {
    // No scene is active after Quit or once the last scene was unloaded; a fresh one then takes
    // the object.
    if (!activeScene)
        activeScene = &NewScene("Untitled");
    auto obj = std::make_unique<GameObject>(*this, activeScene, std::move(name));
    GameObject& ref = *obj;
    activeScene->objects.push_back(std::move(obj));
    return ref;
}

void Engine::Register(Component& c) {
    c.registryIndex = registry.size();
    registry.push_back(&c);
    updatersStale = true;
}

void Engine::ComponentBecameLive(Component& c) {
    // Set before OnEnable, because StartRoutine refuses components that are not live. A component
    // toggled before its Start can be queued twice; the started flag keeps Start to one call.
    c.live = true;
    if (!c.started)
        pendingStart.push_back(&c);
    c.OnEnable();
}

void Engine::ComponentStopsBeingLive(Component& c) {
    // Cleared first, so a routine started from OnDisable is refused; StopOwner has already run by
    // then and would miss it.
    c.live = false;
    scheduler.StopOwner(&c);
    c.OnDisable();
}

void Engine::Destroy(GameObject& object) {
    if (object.destroyPending)
        return;
    object.destroyPending = true;
    StopRoutinesOf(object); // a destroyed object's routines end now, not at the frame's end
    destroyObjects.push_back(&object);
}

void Engine::Destroy(Component& component) {
    if (component.destroyPending)
        return;
    component.destroyPending = true;
    scheduler.StopOwner(&component);
    destroyComponents.push_back(&component);
}

void Engine::StopRoutinesOf(GameObject& o) {
    for (const auto& c : o.components)
        scheduler.StopOwner(c.get());
    for (GameObject* child : o.children)
        StopRoutinesOf(*child);
}

void Engine::DestroyNow(Component& c) {
    if (c.destroyed)
        return;
    // Marks direct teardowns too, so that searches skip the component and SetEnabled cannot make
    // it live again from OnDisable or OnDestroy.
    c.destroyPending = true;
    if (c.live)
        ComponentStopsBeingLive(c);
    scheduler.StopOwner(&c);
    if (c.awoken)
        c.OnDestroy();
    c.destroyed = true;
    // Nulled, not erased: erasing would shift the later entries, so their registryIndex would be
    // wrong and a walk in progress would skip one.
    registry[c.registryIndex] = nullptr;
    registryHoles = true;
    // A list being walked in this frame must not reach it again.
    if (c.updaterIndex < updaters.size() && updaters[c.updaterIndex] == &c)
        updaters[c.updaterIndex] = nullptr;
    if (c.lateUpdaterIndex < lateUpdaters.size() && lateUpdaters[c.lateUpdaterIndex] == &c)
        lateUpdaters[c.lateUpdaterIndex] = nullptr;
    updatersStale = true;
    std::erase(pendingStart, &c);
    GameObject& o = *c.gameObject;
    auto it = std::find_if(o.components.begin(), o.components.end(),
                           [&](const auto& p) { return p.get() == &c; });
    if (it != o.components.end())
        o.components.erase(it);
}

void Engine::DestroyNow(GameObject& o) {
    o.destroyPending = true;
    // Children go first, the last one leading. Each call removes its object from this list, which
    // is what ends the loop; the component loop below works the same way.
    while (!o.children.empty())
        DestroyNow(*o.children.back());
    while (!o.components.empty())
        DestroyNow(*o.components.back());
    if (o.parent)
        std::erase(o.parent->children, &o);
    // A child queued by itself may go down with its parent, so its entry must leave the queue
    // before the object is freed.
    std::erase(destroyObjects, &o);
    auto& list = o.scene->objects;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &o; });
    if (it != list.end())
        list.erase(it); // frees o
}

void Engine::FlushDestroyed() {
    // OnDestroy may queue further destroys, so this runs until both queues are empty.
    while (!destroyComponents.empty() || !destroyObjects.empty()) {
        auto comps = std::move(destroyComponents);
        destroyComponents.clear();
        for (Component* c : comps)
            DestroyNow(*c);
        // Objects are taken one at a time from the member queue, because destroying a parent also
        // removes its queued children there; a moved-out copy would keep pointers to freed
        // objects.
        if (!destroyObjects.empty()) {
            GameObject* o = destroyObjects.back();
            destroyObjects.pop_back();
            DestroyNow(*o);
        }
    }
    if (!registryHoles)
        return; // nothing was destroyed: a steady frame does not walk the registry
    registryHoles = false;
    // Closing the gaps moves entries, so the indexes are set again: A, null, C becomes A, C, and
    // C's index goes from 2 to 1.
    std::erase(registry, nullptr);
    for (size_t i = 0; i < registry.size(); ++i)
        registry[i]->registryIndex = i;
}

void Engine::MoveToScene(GameObject& o, Scene& target) {
    Scene& from = *o.scene;
    auto it = std::find_if(from.objects.begin(), from.objects.end(),
                           [&](const auto& p) { return p.get() == &o; });
    if (it == from.objects.end())
        return;
    // Only the owning pointer moves; the object keeps its address, so references to it stay valid.
    // Children are owned by their scene, not by their parent, so each needs its own move.
    target.objects.push_back(std::move(*it));
    from.objects.erase(it);
    o.scene = &target;
    for (GameObject* child : o.children)
        MoveToScene(*child, target);
}

void Engine::KeepAcrossScenes(GameObject& object) {
    // Starts from the topmost parent: the whole hierarchy is kept, even when a child was passed.
    GameObject* root = &object;
    while (root->parent)
        root = root->parent;
    // Moving within one scene would append to the very list that MoveToScene's iterator points
    // into.
    if (root->scene != keptScene.get())
        MoveToScene(*root, *keptScene);
}

GameObject* Engine::FindObject(std::string_view name) const {
    auto search = [&](const Scene& s) -> GameObject* {
        for (const auto& o : s.objects)
            if (o->Name() == name && !o->destroyPending && o->ActiveInHierarchy())
                return o.get();
        return nullptr;
    };
    // Loaded scenes are searched in the order they were created, then the kept one; the first
    // match wins, as names need not be unique.
    for (const auto& s : scenes)
        if (GameObject* o = search(*s))
            return o;
    return search(*keptScene);
}

// --- scenes --------------------------------------------------------------------------------

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) {
    sceneBuilders[name] = std::move(builder);
}

void Engine::LoadScene(const std::string& name, LoadSceneMode mode) {
    // A single load asked for by a builder or a scene-change listener waits until the load
    // under way has finished: loading now would free the scene that is still being announced.
    // An additive one frees nothing and is built at once, as a scene's own parts are.
    if (inFrame || (loadingScene && mode == LoadSceneMode::Single)) {
        pendingLoads.emplace_back(name, mode);
        return;
    }
    DoLoadScene(name, mode);
    RunPendingLoads();
}

void Engine::RunPendingLoads() {
    while (!pendingLoads.empty() && !inFrame && !loadingScene) {
        // Taken out first, as a load may queue more while this runs; the outer loop picks those up
        // in another round.
        auto loads = std::move(pendingLoads);
        pendingLoads.clear();
        for (auto& [name, mode] : loads)
            DoLoadScene(name, mode);
    }
}

void Engine::DoLoadScene(const std::string& name, LoadSceneMode mode) {
    struct Loading {
        bool& flag;
        explicit Loading(bool& f) : flag(f) { flag = true; }
        // Runs on an exception too; a flag left set would hold back later single loads.
        ~Loading() { flag = false; }
    } loading{loadingScene};
    if (mode == LoadSceneMode::Single) {
        // Unload all but the kept objects; the active-scene change fires once, for the new one.
        auto old = std::move(scenes);
        // Emptied before the teardown, so OnDestroy code no longer finds the old scenes by name.
        scenes.clear();
        std::string previous = activeScene ? activeScene->Name() : std::string();
        activeScene = nullptr;
        for (auto& s : old)
            UnloadSceneNow(*s);
        FlushDestroyed();
        Scene& scene = NewScene(name);
        activeScene = &scene;
        if (auto it = sceneBuilders.find(name); it != sceneBuilders.end())
            it->second(*this, scene);
        else
            Log::Warning("scene " + name + " has no builder; it loads empty");
        FlushDestroyed();
        for (auto& [id, cb] : std::vector(sceneChangedCallbacks))
            cb(previous, scene);
        AnnounceLoaded(scene, mode);
        return;
    }
    Scene& scene = NewScene(name);
    Scene* previousActive = activeScene;
    activeScene = &scene; // the builder's objects go into the new scene
    if (auto it = sceneBuilders.find(name); it != sceneBuilders.end())
        it->second(*this, scene);
    // An additive load puts the active scene back, even if the builder changed it, and this calls
    // no scene-change listener. Only when none was active does the new scene take over.
    activeScene = previousActive ? previousActive : &scene;
    FlushDestroyed();
    AnnounceLoaded(scene, mode);
}

void Engine::AnnounceLoaded(Scene& scene, LoadSceneMode mode) {
    // A listener may remove itself or another one while the others are called.
    for (auto& [id, cb] : std::vector(sceneLoadedCallbacks))
        if (std::any_of(sceneLoadedCallbacks.begin(), sceneLoadedCallbacks.end(),
                        [id = id](const auto& p) { return p.first == id; }))
            cb(scene, mode);
}

int Engine::OnSceneLoaded(SceneLoaded callback) {
    // Both listener lists draw ids from one counter, so an id passed to the wrong Remove method
    // matches nothing.
    int id = nextCallbackId++;
    sceneLoadedCallbacks.emplace_back(id, std::move(callback));
    return id;
}

void Engine::RemoveSceneLoaded(int id) {
    std::erase_if(sceneLoadedCallbacks, [id](const auto& p) { return p.first == id; });
}

void Engine::UnloadSceneNow(Scene& scene) {
    // RootObjects returns a copy, which is needed because DestroyNow erases from the scene's own
    // list.
    for (GameObject* root : scene.RootObjects())
        DestroyNow(*root);
}

void Engine::UnloadScene(const std::string& name) {
    auto it = std::find_if(scenes.begin(), scenes.end(),
                           [&](const auto& s) { return s->Name() == name; });
    if (it == scenes.end())
        return;
    Scene* s = it->get();
    UnloadSceneNow(*s);
    bool wasActive = s == activeScene;
    std::string previous = s->Name();
    scenes.erase(it);
    if (wasActive) {
        activeScene = nullptr;
        if (!scenes.empty())
            ChangeActiveScene(scenes.front().get());
    }
}

Scene* Engine::GetScene(const std::string& name) const {
    for (const auto& s : scenes)
        if (s->Name() == name)
            return s.get();
    return nullptr;
}

std::vector<Scene*> Engine::LoadedScenes() const {
    std::vector<Scene*> out;
    for (const auto& s : scenes)
        out.push_back(s.get());
    return out;
}

void Engine::SetActiveScene(Scene& scene) {
    if (&scene != activeScene)
        ChangeActiveScene(&scene);
}

void Engine::ChangeActiveScene(Scene* next) {
    std::string previous = activeScene ? activeScene->Name() : std::string();
    activeScene = next;
    // With no next scene the change is silent, since listeners are handed a reference.
    if (next)
        for (auto& [id, cb] : std::vector(sceneChangedCallbacks))
            cb(previous, *next);
}

int Engine::OnActiveSceneChanged(SceneChanged callback) {
    int id = nextCallbackId++;
    sceneChangedCallbacks.emplace_back(id, std::move(callback));
    return id;
}

void Engine::RemoveActiveSceneChanged(int id) {
    std::erase_if(sceneChangedCallbacks, [id](const auto& p) { return p.first == id; });
}

// --- frame loop ----------------------------------------------------------------------------

template <class F> void Engine::ForEachLive(F&& f) {
    // Goes by index and reads the size anew, as a callback may add components and reallocate the
    // registry.
    for (size_t i = 0; i < registry.size(); ++i) {
        Component* c = registry[i];
        if (c && c->live && !c->destroyPending)
            f(*c);
    }
}

void Engine::RebuildUpdaters() {
    // Indexes are reset first, so a component that drops out keeps no old place; SIZE_MAX fails
    // the bounds test in DestroyNow.
    for (Component* c : updaters)
        if (c)
            c->updaterIndex = SIZE_MAX;
    for (Component* c : lateUpdaters)
        if (c)
            c->lateUpdaterIndex = SIZE_MAX;
    updaters.clear();
    lateUpdaters.clear();
    for (Component* c : registry) {
        if (!c)
            continue;
        if (c->updates) {
            c->updaterIndex = updaters.size();
            updaters.push_back(c);
        }
        if (c->lateUpdates) {
            c->lateUpdaterIndex = lateUpdaters.size();
            lateUpdaters.push_back(c);
        }
    }
    updatersStale = false;
}

// Components added during the walk are not started yet, so they wait for the next frame's
// list; those destroyed during it are taken out of the list at once (DestroyNow). A component
// whose call turned out to be the default is left out from the next rebuild on.
void Engine::RunUpdaters(std::vector<Component*> Engine::*list, void (Component::*call)(),
                         bool Component::*overrides) {
    if (updatersStale)
        RebuildUpdaters();
    std::vector<Component*>& components = this->*list;
    for (size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i];
        if (!c || !c->live || c->destroyPending || !c->started)
            continue;
        (c->*call)();
        // The slot is compared first because the call may have destroyed its component, which
        // nulls the slot and frees c. A component with neither override is called once for each
        // list: frame 1's Update marks the lists stale, its LateUpdate run rebuilds and marks them
        // again, and from frame 2 it is in neither. An override that calls the base method drops
        // out in the same way.
        if (components[i] == c && !(c->*overrides))
            updatersStale = true;
    }
}

void Engine::Step(double dt) {
    if (quitDone)
        return;
    if (dt < 0)
        dt = 0;
    inFrame = true;
    frameTime.unscaledDeltaTime = dt;
    // With dt 0.02 and timeScale 0.5, scaled time gains 0.01 and unscaled time 0.02. At timeScale
    // 0 the frame still runs in full, with a deltaTime of 0.
    frameTime.deltaTime = dt * frameTime.timeScale;
    frameTime.time += frameTime.deltaTime;
    frameTime.unscaledTime += dt;
    ++frameTime.frameCount;

    // Components that become live during a Start go into the emptied queue and start next frame.
    // One that is disabled by now is dropped here, and ComponentBecameLive queues it again.
    auto starts = std::move(pendingStart);
    pendingStart.clear();
    for (Component* c : starts)
        if (!c->destroyed && c->live && !c->started) {
            // Set before the call, so a component that disables and enables itself in Start is not
            // queued again.
            c->started = true;
            c->Start();
        }
    RunUpdaters(&Engine::updaters, &Component::Update, &Component::updates);
    scheduler.Tick(frameTime.frameCount, frameTime.time, frameTime.unscaledTime);
    RunUpdaters(&Engine::lateUpdaters, &Component::LateUpdate, &Component::lateUpdates);
    // Must be cleared before RunPendingLoads, which does nothing while it is set.
    inFrame = false;

    FlushDestroyed();
    RunPendingLoads();
}

void Engine::SetPaused(bool p) {
    if (p == paused)
        return;
    // Pausing only records the state and tells the components; Step does not read it, so frames
    // run on for as long as the caller steps.
    paused = p;
    ForEachLive([p](Component& c) { c.OnApplicationPause(p); });
}

void Engine::Quit() {
    if (quitDone)
        return;
    // Comes before the teardown, while components can still find each other.
    ForEachLive([](Component& c) { c.OnApplicationQuit(); });
    quitDone = true;
    auto old = std::move(scenes);
    scenes.clear();
    activeScene = nullptr;
    for (auto& s : old)
        UnloadSceneNow(*s);
    // Kept objects go after the scenes, so OnDestroy code in a scene can still reach them.
    UnloadSceneNow(*keptScene);
    FlushDestroyed();
    scheduler.StopAll();
}

} // namespace plat
