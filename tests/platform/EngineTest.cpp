#include "platform/engine/Engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plat;

namespace {

std::vector<std::string>* gTrace = nullptr;

struct Probe : Component {
    std::string tag;
    explicit Probe(std::string t = "p") : tag(std::move(t)) {}
    void Log(const char* what) { gTrace->push_back(tag + ":" + what); }
    void Awake() override { Log("awake"); }
    void OnEnable() override { Log("enable"); }
    void Start() override { Log("start"); }
    void Update() override { Log("update"); }
    void OnApplicationPause(bool p) override { Log(p ? "pause" : "resume"); }
    void OnApplicationQuit() override { Log("quit"); }
    void OnDisable() override { Log("disable"); }
    void OnDestroy() override { Log("destroy"); }
};

struct EngineTest : ::testing::Test {
    std::vector<std::string> trace;
    EngineTest() { gTrace = &trace; }
    ~EngineTest() override { gTrace = nullptr; }
};

using Trace = std::vector<std::string>;

} // namespace

TEST_F(EngineTest, LifecycleOrderFromCreationToDestruction) {
    Engine engine;
    GameObject& obj = engine.CreateObject("obj");
    Probe& p = obj.AddComponent<Probe>();
    engine.Step(0.016);
    engine.SetPaused(true);
    engine.SetPaused(false);
    p.SetEnabled(false);
    engine.Step(0.016); // disabled: no update
    p.SetEnabled(true);
    engine.Destroy(obj);
    EXPECT_EQ(engine.FindObject("obj"), nullptr);
    engine.Step(0.016);
    EXPECT_EQ(trace, (Trace{"p:awake", "p:enable", "p:start", "p:update", "p:pause", "p:resume",
                            "p:disable", "p:enable", "p:update", "p:disable", "p:destroy"}));
}

TEST_F(EngineTest, InactiveObjectsWakeOnFirstActivationAndChildrenFollowParent) {
    Engine engine;
    GameObject& parent = engine.CreateObject("parent");
    parent.SetActive(false);
    GameObject* child = parent.CreateChild("child");
    child->AddComponent<Probe>("c");
    EXPECT_TRUE(trace.empty());
    parent.SetActive(true);
    EXPECT_EQ(trace, (Trace{"c:awake", "c:enable"}));
    parent.SetActive(false);
    EXPECT_EQ(trace.back(), "c:disable");
    engine.Step(0.016);
    EXPECT_EQ(trace.back(), "c:disable"); // not started while inactive
}

TEST_F(EngineTest, SingleSceneLoadKeepsMarkedObjectsAndFiresActiveSceneChanged) {
    Engine engine;
    engine.RegisterScene("A", [](Engine& e, Scene&) {
        e.CreateObject("a").AddComponent<Probe>("a");
        GameObject& kept = e.CreateObject("kept");
        kept.AddComponent<Probe>("k");
        e.KeepAcrossScenes(kept);
    });
    engine.RegisterScene("B", [](Engine& e, Scene&) { e.CreateObject("b"); });
    std::vector<std::string> changes;
    engine.OnActiveSceneChanged(
        [&](const std::string& prev, Scene& next) { changes.push_back(prev + ">" + next.Name()); });
    engine.LoadScene("A");
    engine.Step(0.016);
    trace.clear();
    engine.LoadScene("B");
    EXPECT_EQ(trace, (Trace{"a:disable", "a:destroy"}));
    EXPECT_NE(engine.FindObject("kept"), nullptr);
    EXPECT_NE(engine.FindObject("b"), nullptr);
    EXPECT_EQ(engine.FindObject("a"), nullptr);
    EXPECT_EQ(changes, (std::vector<std::string>{"Untitled>A", "A>B"}));
    trace.clear();
    engine.Quit();
    EXPECT_EQ(trace, (Trace{"k:quit", "k:disable", "k:destroy"}));
}

TEST_F(EngineTest, SceneLoadRequestedInsideAFrameHappensAtItsEnd) {
    struct Loader : Component {
        void Update() override { GetEngine().LoadScene("Next"); }
    };
    Engine engine;
    engine.CreateObject("loader").AddComponent<Loader>();
    engine.Step(0.016);
    ASSERT_NE(engine.ActiveScene(), nullptr);
    EXPECT_EQ(engine.ActiveScene()->Name(), "Next");
    EXPECT_EQ(engine.FindObject("loader"), nullptr);
}

TEST_F(EngineTest, FrameClocksFollowTimeScale) {
    Engine engine;
    engine.SetTimeScale(0.5);
    for (int i = 0; i < 10; ++i)
        engine.Step(0.1);
    EXPECT_NEAR(engine.Time().time, 0.5, 1e-9);
    EXPECT_NEAR(engine.Time().unscaledTime, 1.0, 1e-9);
    EXPECT_NEAR(engine.Time().deltaTime, 0.05, 1e-12);
    EXPECT_EQ(engine.Time().frameCount, 10u);
}

TEST_F(EngineTest, SiblingOrderMovesAndClamps) {
    Engine engine;
    GameObject& root = engine.CreateObject("root");
    GameObject* a = root.CreateChild("a");
    GameObject* b = root.CreateChild("b");
    GameObject* c = root.CreateChild("c");
    c->SetAsFirstSibling();
    a->SetSiblingIndex(99);
    EXPECT_EQ(root.Children(), (std::vector<GameObject*>{c, b, a}));
    EXPECT_EQ(b->GetSiblingIndex(), 1);
}

// A builder that gives up on its scene and asks for another (a 3D scene whose model cannot be
// read goes back to the phone): the other scene loads after the first has been announced,
// and every listener sees a live scene.
TEST(EngineScenes, ALoadAskedForWhileASceneLoadsComesAfterIt) {
    plat::Engine engine;
    engine.RegisterScene("Broken", [](plat::Engine& e, plat::Scene&) { e.LoadScene("Home"); });
    engine.RegisterScene("Home", [](plat::Engine& e, plat::Scene&) { e.CreateObject("home"); });
    std::vector<std::string> announced;
    engine.OnActiveSceneChanged([&](const std::string& previous, plat::Scene& next) {
        announced.push_back(previous + ">" + next.Name());
    });
    engine.LoadScene("Broken");
    EXPECT_EQ(announced, (std::vector<std::string>{"Untitled>Broken", "Broken>Home"}));
    ASSERT_NE(engine.ActiveScene(), nullptr);
    EXPECT_EQ(engine.ActiveScene()->Name(), "Home");
    EXPECT_NE(engine.FindObject("home"), nullptr);

    // The same from inside a frame.
    announced.clear();
    struct Loader : plat::Component {
        void Update() override {
            if (!done)
                GetEngine().LoadScene("Broken");
            done = true;
        }
        bool done = false;
    };
    engine.CreateObject("loader").AddComponent<Loader>();
    engine.Step(0.1);
    engine.Step(0.1);
    EXPECT_EQ(announced, (std::vector<std::string>{"Home>Broken", "Broken>Home"}));
    EXPECT_EQ(engine.ActiveScene()->Name(), "Home");
}

// The frame loop keeps its own list of the components that update. It must follow the
// registry: creation order after destroys and additions, a component turned on during the
// frame still updated in it, one destroyed during the frame never reached again, and a
// component without an Update of its own never standing in the way of those with one.
TEST_F(EngineTest, UpdatesFollowCreationOrderThroughDestroysAndChanges) {
    struct Idle : Component {}; // the default Update
    struct Switcher : Component {
        Probe* target = nullptr;
        std::string unload;
        void Update() override {
            gTrace->push_back("s:update");
            if (target)
                target->SetEnabled(true);
            if (!unload.empty())
                GetEngine().UnloadScene(unload);
        }
    };
    Engine engine;
    GameObject& first = engine.CreateObject("a");
    first.AddComponent<Idle>();
    first.AddComponent<Probe>("a");
    engine.CreateObject("idle").AddComponent<Idle>();
    GameObject& b = engine.CreateObject("b");
    b.AddComponent<Probe>("b");
    engine.CreateObject("c").AddComponent<Probe>("c");
    engine.Step(0.016);
    engine.Step(0.016);
    trace.clear();

    engine.Destroy(b);
    engine.CreateObject("d").AddComponent<Probe>("d");
    engine.Step(0.016); // d starts; b is destroyed at the frame's end
    trace.clear();
    engine.Step(0.016);
    EXPECT_EQ(trace, (Trace{"a:update", "c:update", "d:update"}));

    // Switched on by a component before it in the same frame: updated in that frame.
    Switcher& s = engine.CreateObject("s").AddComponent<Switcher>();
    Probe& e = engine.CreateObject("e").AddComponent<Probe>("e");
    engine.Step(0.016);
    e.SetEnabled(false);
    s.target = &e;
    trace.clear();
    engine.Step(0.016);
    EXPECT_EQ(trace,
              (Trace{"a:update", "c:update", "d:update", "s:update", "e:enable", "e:update"}));

    // A scene unloaded during the frame: its later components are not updated again.
    engine.RegisterScene("Extra",
                         [](Engine& en, Scene&) { en.CreateObject("x").AddComponent<Probe>("x"); });
    engine.LoadScene("Extra", LoadSceneMode::Additive);
    engine.Step(0.016);
    s.target = nullptr;
    s.unload = "Extra";
    trace.clear();
    engine.Step(0.016);
    EXPECT_EQ(trace, (Trace{"a:update", "c:update", "d:update", "s:update", "x:disable",
                            "x:destroy", "e:update"}));
    trace.clear();
    s.unload.clear();
    engine.Step(0.016);
    EXPECT_EQ(trace, (Trace{"a:update", "c:update", "d:update", "s:update", "e:update"}));
}
