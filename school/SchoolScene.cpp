/*
 * Turns a model file into a playable 3D scene and draws it. Build loads the model, lets Check
 * reject bad node properties, then creates the objects, the camera rig, the interface and the
 * locks, and wires them together with callbacks. Draw runs per frame: it finds the scene's
 * SchoolResources, which uploads meshes and textures at first use, and renders the cameras in
 * depth order with blur, blend and fade on top. Mesh indices tie the parts together: a
 * MeshRenderer holds an index into the model's meshes, and the uploaded ids are stored in the same
 * order.
 */
#include "school/SchoolScene.h"

#include "foundation/ESCacheMgr.h"
#include "narrative/DialogSysUtility.h"
#include "narrative/DialogVariableLoaderAndSaver.h"
#include "platform/core/Log.h"
#include "platform/render/Renderer.h"
#include "platform/scene3d/Frustum.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Node.h"
#include "platform/ui/Text.h"
#include "school/Camera3D.h"
#include "school/CameraEffects.h"
#include "school/Collider.h"
#include "school/EnvItemInfo.h"
#include "school/ItemViewCtrlers.h"
#include "school/Locks.h"
#include "school/MeshRenderer.h"
#include "school/PlayerController.h"
#include "school/Raycasters.h"
#include "school/SceneLoading.h"
#include "school/TelePoints.h"
#include "school/Transform.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

namespace ghostline {

namespace {

using plat::ui::Node;
using UiVec2 = plat::ui::Vec2;

// The empty string is listed because an untagged node reads as "" through Extra and must pass the
// check.
const std::set<std::string>& KnownTags() {
    static const std::set<std::string> tags = {"",           "ViewableItem",    "door",
                                               "exit",       "upstair",         "downstair",
                                               "TelePoints", "ItemViewDisabler"};
    return tags;
}

// A key missing from this set makes Check fail the whole model, so a property newly read in Build
// has to be added here too.
const std::set<std::string>& KnownKeys() {
    static const std::set<std::string> keys = {
        "tag",  "collider",  "telept",     "lock",  "lockState", "lockVar", "exit",
        "item", "itemEuler", "itemOffset", "panel", "hidden",    "showIf",  "label"};
    return keys;
}

// True only when three numbers were read. Components are written as they are parsed, so "1,2" sets
// x and y and still returns false, while an empty text changes nothing.
bool ParseVec3(const std::string& text, plat::Vec3& out) {
    return std::sscanf(text.c_str(), "%f,%f,%f", &out.x, &out.y, &out.z) == 3;
}

// A missing property and an empty one both give "". Where the difference matters, as for a lock
// without a key, callers test node.extras.count first.
std::string Extra(const plat::ModelNode& node, const char* key) {
    auto it = node.extras.find(key);
    return it == node.extras.end() ? std::string() : it->second;
}

// The renderer's copies of the model's meshes and textures, made at the first draw and
// released with the scene.
class SchoolResources : public plat::Component {
public:
    std::shared_ptr<plat::Model> model;
    plat::Renderer* renderer = nullptr;
    // meshes and textures run parallel to model->meshes, so one mesh index serves all three. A
    // mesh without a texture still gets a default id to keep the positions aligned.
    std::vector<plat::MeshId> meshes;
    std::vector<plat::TextureId> textures;
    plat::RenderTargetId mainTarget, blendTarget;
    // Size of both render targets in pixels, not in interface units; Draw compares it to decide
    // whether they must be made again.
    plat::Vec2 targetSize;

    // Called on each Draw and returns at once for a known renderer. Ids belong to the renderer
    // that made them, so a different renderer first has the old ones destroyed and then gets its
    // own set.
    void Ensure(plat::Renderer& r) {
        if (renderer == &r)
            return;
        Release();
        renderer = &r;
        for (const plat::ModelMesh& m : model->meshes) {
            meshes.push_back(r.CreateMesh(m.data));
            textures.push_back(m.texture ? r.CreateTexture(*m.texture) : plat::TextureId{});
        }
    }
    // Clearing renderer at the end makes a second call do nothing, so an explicit release may be
    // followed by the one in OnDestroy. The renderer must still exist when this runs, because the
    // ids are given back through it.
    void Release() {
        if (!renderer)
            return;
        for (plat::MeshId m : meshes)
            if (m.Valid())
                renderer->DestroyMesh(m);
        for (plat::TextureId t : textures)
            if (!t.IsWhite())
                renderer->DestroyTexture(t);
        if (mainTarget.Valid())
            renderer->DestroyRenderTarget(mainTarget);
        if (blendTarget.Valid())
            renderer->DestroyRenderTarget(blendTarget);
        meshes.clear();
        textures.clear();
        mainTarget = blendTarget = {};
        renderer = nullptr;
    }

protected:
    void OnDestroy() override { Release(); }
};

// Switches a UI panel with the object's own active state (2D items and the lock's puzzle are
// objects whose "item" is a panel of the interface).
class PanelLink : public plat::Component {
public:
    Node* panel = nullptr;

protected:
    void OnEnable() override {
        if (panel)
            panel->SetActive(true);
    }
    void OnDisable() override {
        // Destroyed with its scene, the link leaves the panel alone: the canvas that holds it
        // may be gone already.
        if (panel && !IsDestroyPending())
            panel->SetActive(false);
    }
};

// The scene's own yes/no window (the phone's message windows stay in "MainUI").
class QuestionPanel : public plat::Component {
public:
    Node* panel = nullptr;
    plat::ui::Text* text = nullptr;
    std::function<void(int)> answer;

    // Holds one question at a time: asking again before an answer replaces the callback, and the
    // earlier one is never called.
    void Ask(const std::string& message, std::function<void(int)> cb) {
        answer = std::move(cb);
        if (text)
            text->SetText(message);
        if (panel)
            panel->SetActive(true);
    }
    void Answer(int choice) {
        if (panel)
            panel->SetActive(false);
        // The callback is moved out and the member emptied before the call, so a callback that
        // asks a new question does not have its new answer wiped afterwards.
        auto cb = std::move(answer);
        answer = nullptr;
        if (cb)
            cb(choice);
    }
};

const plat::Colour kPanel = plat::Colour::Rgba8(250, 248, 240, 235);
const plat::Colour kInk = plat::Colour::Rgba8(30, 30, 36);
const plat::Colour kAccent = plat::Colour::Rgba8(40, 110, 200);

plat::ui::Text& Label(Node& parent, const std::string& name, const std::string& s, float size,
                      plat::Colour colour = kInk) {
    Node& n = parent.CreateChild(name);
    n.StretchToParent();
    auto& t = n.AddWidget<plat::ui::Text>(s, size);
    t.color = colour;
    t.alignment = plat::ui::TextAnchor::MiddleCenter;
    // The label covers its whole parent, so it must not take taps meant for the button or field
    // under it.
    t.raycastTarget = false;
    return t;
}

plat::ui::Button& MakeButton(Node& parent, const std::string& name, const std::string& s,
                             UiVec2 anchor, UiVec2 size) {
    Node& n = parent.CreateChild(name);
    n.Place(anchor, UiVec2{0, 0}, size);
    auto& img = n.AddWidget<plat::ui::Image>(kAccent);
    n.SetPivot(UiVec2{0.5f, 0}); // centred on its anchor, standing on the position
    auto& b = n.AddWidget<plat::ui::Button>();
    b.targetGraphic = &img;
    Label(n, "Text", s, 36, plat::Colour::White());
    return b;
}

// Panels start hidden. Later a PanelLink or the QuestionPanel switches them on.
Node& MakePanel(Node& root, const std::string& name, UiVec2 size) {
    Node& n = root.CreateChild(name);
    n.Place(UiVec2{0.5f, 0.5f}, UiVec2{0, 0}, size);
    n.AddWidget<plat::ui::Image>(kPanel);
    n.SetActive(false);
    return n;
}

// Totals of the latest Draw, summed over its cameras: a mesh drawn for both a camera and its blend
// source counts twice.
size_t lastDrawn = 0, lastCulled = 0;

} // namespace

// Gathers all faults instead of stopping at the first, so a model can be corrected in one go.
// Build leans on the result: it indexes meshes and uses teleport points without testing them
// again.
std::vector<std::string> SchoolScene::Check(const plat::Model& model, const std::string& file) {
    std::vector<std::string> faults;
    bool hasStart = false;
    for (const plat::ModelNode& node : model.nodes) {
        std::string where = file + ": node '" + node.name + "': ";
        for (const auto& [key, value] : node.extras)
            if (!KnownKeys().count(key))
                faults.push_back(where + "unknown property '" + key + "'");
        std::string tag = Extra(node, "tag");
        if (!KnownTags().count(tag))
            faults.push_back(where + "unknown tag '" + tag + "'");
        std::string collider = Extra(node, "collider");
        if (!collider.empty() && collider != "box" && collider != "mesh")
            faults.push_back(where + "collider must be box or mesh, not '" + collider + "'");
        // Build takes the triangles from model->meshes at this index, so a negative one has to be
        // stopped here.
        if (collider == "mesh" && node.mesh < 0)
            faults.push_back(where + "a mesh collider needs a mesh");
        if (node.extras.count("lock")) {
            if (Extra(node, "lock").empty())
                faults.push_back(where + "lock without a key");
            if (Extra(node, "lockState").empty())
                faults.push_back(where + "lock without a state key (lockState)");
            // Build fetches the TelePt of a locked node and writes to it without a null test,
            // which holds only because of this rule.
            if (Extra(node, "telept") != "true")
                faults.push_back(where + "a lock must sit on a teleport point");
        }
        std::string item = Extra(node, "item");
        if (!item.empty() && item != "3d" && item != "2d")
            faults.push_back(where + "item must be 3d or 2d, not '" + item + "'");
        plat::Vec3 v;
        // v is scratch space; only the success of the parse counts here, and Build parses the text
        // again into the item's own fields.
        for (const char* key : {"itemEuler", "itemOffset"})
            if (node.extras.count(key) && !ParseVec3(Extra(node, key), v))
                faults.push_back(where + key + " must be three numbers \"x,y,z\"");
        if (!item.empty() && tag != "ViewableItem")
            faults.push_back(where + "an item must be tagged ViewableItem");
        if (node.name == "StartPoint")
            hasStart = true;
    }
    if (!hasStart)
        faults.push_back(file + ": no node named 'StartPoint'");
    return faults;
}

// Both failure returns come before the first CreateObject, so a rejected model leaves no
// half-built objects in the engine. On success the record's pointers refer to components of the
// new scene and are of use only as long as it lives.
bool SchoolScene::Build(plat::Engine& engine, const SchoolSceneOptions& options,
                        SchoolSceneRecord& record, std::vector<std::string>& errors) {
    std::string error;
    std::optional<plat::Model> loaded = plat::LoadGlb(options.modelPath, error);
    if (!loaded) {
        errors.push_back(error);
        return false;
    }
    errors = Check(*loaded, options.modelPath);
    if (!errors.empty())
        return false;
    // Shared between the record and SchoolResources. Pointers to its nodes are kept in
    // pendingLocks below, so the node list must not change while Build runs.
    auto model = std::make_shared<plat::Model>(std::move(*loaded));
    record.model = model;

    plat::GameObject& managers = engine.CreateObject("GameManager");
    auto& resources = managers.AddComponent<SchoolResources>();
    resources.model = model;
    TelePointsManager& points = managers.AddComponent<TelePointsManager>();
    auto& saver = managers.AddComponent<DialogVariableLoaderAndSaver>();

    // The interface over the view.
    auto& canvas = engine.CreateObject("School Canvas").AddComponent<plat::ui::Canvas>();
    canvas.sortOrder = 10;
    Node& root = canvas.Root();
    // The hint over what the centre of the view rests on: a caption of what a tap does there
    // (the model carries no icon pictures).
    Node& hint = root.CreateChild("Hint Icon");
    hint.Place(UiVec2{0.5f, 0.5f}, UiVec2{0, 0}, UiVec2{200, 72});
    auto& hintImage = hint.AddWidget<plat::ui::RawImage>();
    hintImage.color = plat::Colour{0, 0, 0, 0.55f};
    hintImage.raycastTarget = false;
    plat::ui::Text& hintText = Label(hint, "Text", "", 32, plat::Colour::White());
    hint.SetActive(false);

    Node& closeBtnNode = root.CreateChild("Close Item View");
    closeBtnNode.SetActive(false);

    // The objects of the model.
    std::vector<plat::GameObject*> objects;
    std::map<std::string, plat::GameObject*> byName;
    // Locks wait until the camera rig exists, because their callbacks move the player through
    // MovePosition, which is created after the node loop.
    struct PendingLock {
        plat::GameObject* object;
        const plat::ModelNode* node;
    };
    std::vector<PendingLock> pendingLocks;
    std::vector<std::pair<plat::GameObject*, std::string>> conditional;
    for (const plat::ModelNode& node : model->nodes) {
        // A parent has to come before its children in model->nodes: objects holds just the nodes
        // built so far, at the same indices as in the model.
        plat::GameObject& object = node.parent >= 0
                                       ? *objects[size_t(node.parent)]->CreateChild(node.name)
                                       : engine.CreateObject(node.name);
        objects.push_back(&object);
        byName[node.name] = &object;
        Transform& t = object.AddComponent<Transform>();
        t.localPosition = node.translation;
        t.localRotation = node.rotation;
        t.localScale = node.scale;
        t.tag = Extra(node, "tag");
        // Grown from the mesh's vertices in the node's own space; it stays empty for a node
        // without a mesh, which the collider below relies on.
        plat::Aabb bounds;
        if (node.mesh >= 0) {
            auto& r = object.AddComponent<MeshRenderer>();
            r.meshIndex = node.mesh;
            const plat::ModelMesh& mesh = model->meshes[size_t(node.mesh)];
            r.colour = mesh.colour;
            r.lit = mesh.lit;
            for (const plat::MeshVertex& v : mesh.data.vertices)
                bounds.Grow(v.position);
            r.localBounds = bounds;
        }
        std::string collider = Extra(node, "collider");
        if (!collider.empty()) {
            auto& c = object.AddComponent<Collider>();
            // A node without a mesh gets a cube from -0.5 to 0.5, one unit along each axis around
            // its origin, so invisible trigger areas can be placed in the model as plain nodes.
            c.localBounds =
                bounds.Empty() ? plat::Aabb{{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}} : bounds;
            if (collider == "mesh") {
                // The mesh's indices refer to vertices by position in the list, so all positions
                // are copied in order, with none merged or dropped.
                std::vector<plat::Vec3> pos;
                const plat::ModelMesh& mesh = model->meshes[size_t(node.mesh)];
                for (const plat::MeshVertex& v : mesh.data.vertices)
                    pos.push_back(v.position);
                c.shape = Collider::Shape::Mesh;
                c.bvh = std::make_shared<plat::Bvh>(pos, mesh.data.indices);
            }
        }
        if (Extra(node, "telept") == "true")
            object.AddComponent<TelePt>();
        if (node.extras.count("lock"))
            pendingLocks.push_back({&object, &node});
        if (Extra(node, "exit") == "true")
            object.AddComponent<SimpleSceneLoader>();
        if (Extra(node, "hidden") == "true")
            object.AddComponent<RendererHider>();
        if (std::string key = Extra(node, "showIf"); !key.empty())
            conditional.push_back({&object, key});
        if (std::string item = Extra(node, "item"); !item.empty()) {
            auto& info = object.AddComponent<EnvItemInfo>();
            // The results can be ignored: Check has refused malformed values, and for a missing
            // property the empty text leaves the defaults of EnvItemInfo in place.
            ParseVec3(Extra(node, "itemEuler"), info.eulerAngles);
            ParseVec3(Extra(node, "itemOffset"), info.posOffset);
            // A 3D item is the node's object itself. A 2D item is an extra child object whose
            // PanelLink carries its active state over to a panel of the interface, so both kinds
            // are given to EnvItemInfo as a game object.
            if (item == "3d") {
                info.itemType = ItemType::item3D;
                info.item = &object;
            } else {
                info.itemType = ItemType::item2D;
                plat::GameObject& panelObject = *object.CreateChild(node.name + " Panel");
                Node& panel = MakePanel(root, node.name + " Panel", UiVec2{600, 700});
                Label(panel, "Caption", Extra(node, "panel"), 40);
                panelObject.AddComponent<PanelLink>().panel = &panel;
                // The panel already starts hidden; the object is switched off to match, so
                // activating it later is a real change that PanelLink passes on.
                panelObject.SetActive(false);
                info.item = &panelObject;
            }
        }
    }

    // The player rig: container, main camera, item-view camera, blend camera.
    plat::GameObject& container = engine.CreateObject("Camera Container");
    TransformOf(container);
    plat::GameObject& camObject = *container.CreateChild("Main Camera");
    TransformOf(camObject).localPosition = {0, 1.55f, 0};
    auto& mainCam = camObject.AddComponent<Camera3D>();
    mainCam.screenSize = options.screenSize;
    auto& blur = camObject.AddComponent<ScreenBlur>();
    auto& blend = camObject.AddComponent<TwoCameraBlend>();
    blend.SetEnabled(false);
    auto& mainRay = camObject.AddComponent<ClickRaycaster>();
    auto& autoRay = camObject.AddComponent<AutoRaycaster>();
    autoRay.indicatorDisplay = &hint;
    autoRay.indicatorText = &hintText;
    autoRay.indicatorLabels = {"查看 Look", "門 Door", "出口 Exit", "上樓 Up", "下樓 Down"};
    auto& blender = camObject.AddComponent<CameraBlendingAnimator>();
    auto& move = camObject.AddComponent<MovePosition>();
    auto& player = camObject.AddComponent<PlayerController>();

    // Created outside the container, so moving the player rig does not carry this camera along and
    // it can keep the old view during a transition.
    plat::GameObject& blendCamObject = engine.CreateObject("Blend Camera");
    TransformOf(blendCamObject);
    auto& blendCam = blendCamObject.AddComponent<Camera3D>();
    blendCam.screenSize = options.screenSize;
    blendCam.SetEnabled(false);
    blend.source = &blendCam;
    blender.blendFromCam = &blendCam;
    blender.blender = &blend;

    plat::GameObject& viewCamObject = *camObject.CreateChild("Item View Camera");
    TransformOf(viewCamObject);
    auto& viewCam = viewCamObject.AddComponent<Camera3D>();
    viewCam.screenSize = options.screenSize;
    viewCam.depth = 1;
    // Matched against a renderer's layer bit by bit: layer 1 gives 1 & 2 = 0 and is skipped, layer
    // 2 gives 2 and is drawn. The callbacks below move an item between these two layers.
    viewCam.cullingMask = 2;
    // Draw then leaves out the sky rectangle for this camera, so the scene already on the screen
    // stays visible around the item. That needs it to come after the main camera, which its depth
    // is for.
    viewCam.clearDepthOnly = true;
    auto& viewRay = viewCamObject.AddComponent<ClickRaycaster>();
    viewRay.SetEnabled(false);
    plat::GameObject& placeHolder = *camObject.CreateChild("Item Place Holder");
    // The item sits 0.6 along the camera's negative z axis and the disabler box 3, so a tap ray
    // meets the item first and reaches the box only when it misses the item.
    TransformOf(placeHolder).localPosition = {0, 0, -0.6f};
    // The area that closes a 3D item view: a box behind the viewed item, there while the
    // item-view camera's object is.
    plat::GameObject& disabler = *viewCamObject.CreateChild("Item View Disabler");
    TransformOf(disabler).localPosition = {0, 0, -3};
    TransformOf(disabler).tag = "ItemViewDisabler";
    auto& disablerBox = disabler.AddComponent<Collider>();
    disablerBox.localBounds = {{-4, -6, -0.1f}, {4, 6, 0.1f}};

    player.blurry = &blur;
    player.cameraParent = &container;
    player.mainCamRaycaster = &mainRay;
    player.viewItemCamRaycaster = &viewRay;
    player.placeHolder = &placeHolder;
    player.autoRaycaster = &autoRay;
    player.viewItemCam = &viewCam;
    player.movPos = &move;
    move.telePointsManager = &points;
    move.mainCam = &mainCam;
    move.transitioner = &blender;
    // A viewed 3D item is drawn by the item-view camera alone, over the blurred scene.
    for (plat::GameObject* object : objects)
        if (auto* info = object->GetComponent<EnvItemInfo>();
            info && info->itemType == ItemType::item3D) {
            // The object pointer is captured by value, since the loop variable is gone when the
            // callback runs. Only this object's own renderer changes layer; child nodes keep
            // theirs.
            info->onPickedUp = [object] {
                if (auto* r = object->GetComponent<MeshRenderer>())
                    r->layer = 2;
            };
            info->onPutDown = [object] {
                if (auto* r = object->GetComponent<MeshRenderer>())
                    r->layer = 1;
            };
        }

    // The button that closes a 2D item view.
    closeBtnNode.Place(UiVec2{0.5f, 0.1f}, UiVec2{0, 0}, UiVec2{300, 96});
    closeBtnNode.AddWidget<plat::ui::Image>(kAccent);
    auto& closeBtn = closeBtnNode.AddWidget<plat::ui::Button>();
    Label(closeBtnNode, "Text", "關閉 Close", 36, plat::Colour::White());
    auto& itemButtons = managers.AddComponent<ItemViewModeCtrler>();
    closeBtn.onClick.AddListener([&itemButtons] { itemButtons.DisableItemViewMode(); });
    // Covers the items made from model nodes. The lock puzzles built further down are child
    // objects missing from this list, and they close through their own Cancel button instead.
    for (plat::GameObject* object : objects)
        if (auto* info = object->GetComponent<EnvItemInfo>();
            info && info->itemType == ItemType::item2D) {
            info->onPickedUp = [&closeBtnNode] { closeBtnNode.SetActive(true); };
            info->onPutDown = [&closeBtnNode] { closeBtnNode.SetActive(false); };
        }

    // Conditions: objects shown only while their key holds.
    std::vector<ConditionalObjectSetter*> setters;
    for (auto& [object, key] : conditional) {
        auto& setter = managers.AddComponent<ConditionalObjectSetter>();
        setter.conditionName = key;
        setter.targetGO = object;
        // Forced off until applyConditions first runs at the end of Build, so nothing conditional
        // is on while the rest is being wired.
        object->SetActive(false);
        setters.push_back(&setter);
    }
    // Copies the list, because the unlock callbacks keep this lambda after Build has returned. It
    // must therefore be created after the loop that fills setters; one added later would be
    // missed.
    auto applyConditions = [setters] {
        for (ConditionalObjectSetter* s : setters)
            s->TestAndSetVal(true);
    };

    // Locks: a puzzle panel with a code field; the right code records the state and lets the
    // player through.
    for (const PendingLock& p : pendingLocks) {
        auto& lock = p.object->AddComponent<Lock>();
        lock.lockKey = Extra(*p.node, "lock");
        lock.lockStateKey = Extra(*p.node, "lockState");
        // Decides where the state is written on success: to a Lua variable when lockVar is "true",
        // otherwise to the save cache.
        lock.methodType = Extra(*p.node, "lockVar") == "true" ? CheckMethodType::CheckDialogVar
                                                              : CheckMethodType::CheckSaveCache;
        TelePt* pt = p.object->GetComponent<TelePt>();
        pt->theLock = &lock;
        record.locks.push_back(&lock);

        plat::GameObject& puzzle = *p.object->CreateChild(p.node->name + " Puzzle");
        Node& panel = MakePanel(root, p.node->name + " Puzzle", UiVec2{620, 520});
        Label(panel, "Title", "密碼鎖 Code lock", 44)
            .GetNode()
            .Place(UiVec2{0.5f, 1}, UiVec2{0, -70}, UiVec2{600, 80});
        Node& fieldNode = panel.CreateChild("Code");
        fieldNode.Place(UiVec2{0.5f, 0.5f}, UiVec2{0, 30}, UiVec2{420, 90});
        fieldNode.AddWidget<plat::ui::Image>(plat::Colour::White());
        auto& field = fieldNode.AddWidget<plat::ui::InputField>();
        field.contentType = plat::ui::ContentType::IntegerNumber;
        field.textComponent = &Label(fieldNode, "Text", "", 44);
        plat::ui::Text& status = Label(panel, "Status", "", 30);
        status.GetNode().Place(UiVec2{0.5f, 0.5f}, UiVec2{0, -50}, UiVec2{600, 50});
        // The anchors are fractions of the panel's width of 620: 0.3 puts the centre at 186 and
        // 0.7 at 434. With buttons 220 wide, that leaves a gap of 28 between the two.
        auto& submit = MakeButton(panel, "Submit", "確定 OK", UiVec2{0.3f, 0}, UiVec2{220, 90});
        submit.GetNode().SetAnchoredPosition(UiVec2{0, 80});
        auto& cancel = MakeButton(panel, "Cancel", "取消 Back", UiVec2{0.7f, 0}, UiVec2{220, 90});
        cancel.GetNode().SetAnchoredPosition(UiVec2{0, 80});
        puzzle.AddComponent<PanelLink>().panel = &panel;
        puzzle.SetActive(false);
        auto& info = puzzle.AddComponent<EnvItemInfo>();
        info.itemType = ItemType::item2D;
        info.item = &puzzle;
        lock.envItemInfo = &info;

        // pendingLocks ends with Build, so the callbacks hold pointers to the components
        // themselves and nothing that belongs to p.
        Lock* l = &lock;
        auto* f = &field;
        auto* st = &status;
        lock.showPuzzleAction = [l] { l->SetViewMode(true); };
        lock.bypassEvent = [pt, &move] { move.MoveToPt(*pt, false); };
        // The order matters: the state is stored first so that applyConditions sees it, and the
        // puzzle is closed before the player moves. What is stored is the value that counts as
        // open: true for a normal lock, false for one with checkInverted set.
        lock.unlockSucceedEvent = [l, pt, &move, applyConditions] {
            if (l->methodType == CheckMethodType::CheckDialogVar) {
                if (plat::LuaEnvironment* lua = DialogSysUtility::Lua())
                    lua->SetVariable(l->lockStateKey, !l->checkInverted);
            } else {
                ESCacheMgr::Instance().Save(l->lockStateKey, !l->checkInverted);
            }
            l->SetViewMode(false);
            applyConditions();
            move.MoveToPt(*pt, false);
        };
        // The view mode is left alone, so the puzzle stays open for another try.
        lock.unlockFailedEvent = [l, f, st] {
            st->SetText("密碼錯誤 Wrong code");
            l->ClearData(*f);
        };
        submit.onClick.AddListener([l, f] { l->Submit(*f); });
        cancel.onClick.AddListener([l] { l->SetViewMode(false); });
    }

    // The question before leaving.
    Node& questionNode = MakePanel(root, "Question", UiVec2{620, 400});
    auto& question = managers.AddComponent<QuestionPanel>();
    question.panel = &questionNode;
    question.text = &Label(questionNode, "Message", "", 38);
    question.text->GetNode().Place(UiVec2{0.5f, 1}, UiVec2{0, -120}, UiVec2{580, 200});
    auto& yes = MakeButton(questionNode, "Yes", "是 Yes", UiVec2{0.3f, 0}, UiVec2{220, 90});
    yes.GetNode().SetAnchoredPosition(UiVec2{0, 80});
    auto& no = MakeButton(questionNode, "No", "否 No", UiVec2{0.7f, 0}, UiVec2{220, 90});
    no.GetNode().SetAnchoredPosition(UiVec2{0, 80});
    // The answer is the index of the choice, 0 for yes and 1 for no, and is handed unchanged to
    // the callback given to askYesNo.
    yes.onClick.AddListener([&question] { question.Answer(0); });
    no.onClick.AddListener([&question] { question.Answer(1); });
    // A key other than LeaveSchoolQuestion gets the living-room wording, so a third kind of
    // question would need its own case here.
    move.askYesNo = [&question](const std::string& key, std::function<void(int)> answer) {
        question.Ask(key == MovePosition::LeaveSchoolQuestion ? "要離開學校嗎？\nLeave the school?"
                                                              : "要離開客廳嗎？\nLeave the room?",
                     std::move(answer));
    };

    auto& fade = managers.AddComponent<CameraFade>();
    fade.type = FadeType::In;
    fade.autoStart = true;
    fade.duration = 0.6f;

    GameManager& gm = managers.AddComponent<GameManager>();
    gm.telePointsManager = &points;
    gm.player = &player;
    gm.camFade = &fade;
    gm.saver = &saver;
    gm.autoInit = options.autoInit;
    move.gameManager = &gm;
    // First evaluation of the showIf objects, which were all switched off above. Later ones follow
    // each successful unlock.
    applyConditions();

    record.gameManager = &gm;
    record.player = &player;
    record.mainCam = &mainCam;
    return true;
}

size_t SchoolScene::LastDrawn() {
    return lastDrawn;
}
size_t SchoolScene::LastCulled() {
    return lastCulled;
}

namespace {

// Draws into whatever target is current, so Draw can use it for the screen and for both render
// targets. A renderer is passed over when it is disabled, on a layer outside the camera's mask, or
// without an uploaded mesh; these do not count as culled.
void DrawCamera(plat::Engine& engine, plat::Renderer& renderer, SchoolResources& res,
                const Camera3D& cam) {
    plat::Mat4 vp = cam.ViewProjection();
    plat::Frustum frustum(vp);
    for (MeshRenderer* r : engine.FindObjectsOfType<MeshRenderer>()) {
        if (!r->IsEnabled() || !(r->layer & cam.cullingMask) || r->meshIndex < 0 ||
            size_t(r->meshIndex) >= res.meshes.size())
            continue;
        const Transform* t = Transform::Of(r->Owner());
        plat::Mat4 model = t ? t->WorldMatrix() : plat::Mat4{};
        // The bounds are kept in local space and moved by the current world matrix on each draw,
        // so a moving object needs no update of its box.
        if (!frustum.Intersects(r->localBounds.Transformed(model))) {
            ++lastCulled;
            continue;
        }
        ++lastDrawn;
        renderer.DrawMesh(res.meshes[size_t(r->meshIndex)], model, vp,
                          res.textures[size_t(r->meshIndex)], r->colour, r->lit);
    }
}

} // namespace

void SchoolScene::Draw(plat::Engine& engine, plat::Renderer& renderer) {
    lastDrawn = lastCulled = 0;
    SchoolResources* res = engine.FindObjectOfType<SchoolResources>();
    // Without SchoolResources there is no 3D scene at the moment, and the frame is left untouched
    // with both counters at zero.
    if (!res || !res->model)
        return;
    res->Ensure(renderer);
    std::vector<Camera3D*> cams = engine.FindObjectsOfType<Camera3D>();
    // Lower depth is drawn first and ends up underneath. The stable sort keeps cameras of equal
    // depth in the order they were found, so they cannot swap places through the sorting itself.
    std::stable_sort(cams.begin(), cams.end(),
                     [](const Camera3D* a, const Camera3D* b) { return a->depth < b->depth; });
    plat::Vec2 size = renderer.ViewportSize();
    plat::Rect screen{0, 0, size.x, size.y};
    const plat::Colour sky = plat::Colour::Rgba8(150, 170, 190);
    std::set<const Camera3D*> sources;
    for (TwoCameraBlend* b : engine.FindObjectsOfType<TwoCameraBlend>())
        sources.insert(b->source);
    for (Camera3D* cam : cams) {
        // A blend's source camera is drawn through the camera it blends into.
        if (!cam->IsEnabled() || sources.count(cam))
            continue;
        auto* blur = cam->Owner().GetComponent<ScreenBlur>();
        auto* blend = cam->Owner().GetComponent<TwoCameraBlend>();
        // A blur with amount 0, like a blend with factor 0, counts as off, which lets the camera
        // take the direct path below and skip the render targets.
        bool blurOn = blur && blur->IsEnabled() && blur->amount > 0;
        bool blendOn = blend && blend->IsEnabled() && blend->source && blend->factor > 0;
        if (!blurOn && !blendOn) {
            if (!cam->clearDepthOnly)
                renderer.DrawRect(screen, sky);
            DrawCamera(engine, renderer, *res, *cam);
            continue;
        }
        // Through a target: the picture is blurred or mixed with the old view.
        int w = int(size.x * renderer.PixelScale()), h = int(size.y * renderer.PixelScale());
        // The two targets are made and destroyed together at one size, so testing the first covers
        // both. A viewport of 405 by 720 at a pixel scale of 2 needs 810 by 1440; a resize or a
        // new scale replaces the pair.
        if (!res->mainTarget.Valid() || res->targetSize.x != float(w) ||
            res->targetSize.y != float(h)) {
            if (res->mainTarget.Valid())
                renderer.DestroyRenderTarget(res->mainTarget);
            if (res->blendTarget.Valid())
                renderer.DestroyRenderTarget(res->blendTarget);
            res->mainTarget = renderer.CreateRenderTarget(w, h);
            res->blendTarget = renderer.CreateRenderTarget(w, h);
            res->targetSize = {float(w), float(h)};
        }
        if (renderer.PushTarget(res->mainTarget, sky)) {
            DrawCamera(engine, renderer, *res, *cam);
            renderer.PopTarget();
        }
        std::vector<plat::EffectPass> passes;
        if (blurOn)
            passes.push_back({plat::EffectKind::Blur, blur->amount});
        // Without blur the pass list is empty and the picture is put on the screen unchanged,
        // ready for the old view to be laid over it.
        renderer.DrawEffects(renderer.TargetTexture(res->mainTarget), passes, screen);
        if (blendOn && renderer.PushTarget(res->blendTarget, sky)) {
            DrawCamera(engine, renderer, *res, *blend->source);
            renderer.PopTarget();
            // The factor is used as the alpha of the source camera's view: at 1 the old view hides
            // the new one, and towards 0 it fades out. It is laid on without the blur pass.
            renderer.DrawEffects(renderer.TargetTexture(res->blendTarget), {}, screen,
                                 plat::Colour{1, 1, 1, blend->factor});
        }
    }
    // Comes after all cameras so that the fade also darkens a viewed item.
    if (CameraFade* fade = engine.FindObjectOfType<CameraFade>(); fade && fade->alpha > 0)
        renderer.DrawRect(screen, plat::Colour{0, 0, 0, fade->alpha});
}

} // namespace ghostline
