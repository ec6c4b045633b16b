/*
 * Switches the phone's home page between its tab views and keeps the tab buttons and the eye
 * button in step. Init and Refresh share one path: the default view, the default button, then the
 * eye button as a Lua variable says. View changes go through ShowAndHideOthers, which refreshes
 * the chosen view, flips the enabled flags and nodes, then raises tabShown. The map, the AR camera
 * and the school are reached through std::function members that may be empty.
 */
#include "phone/HomePageCtrler.h"

#include "foundation/AppDataManager.h"
#include "foundation/ESCacheMgr.h"
#include "narrative/DialogueSystem.h"
#include "phone/DialogWindowCtrler.h"
#include "phone/UIUtility.h"
#include "platform/core/Log.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Node.h"
#include "story/FunctionsManager.h"

namespace ghostline {

namespace {

// A Lua variable read as a bool: only true is true (nil, numbers and texts are not).
bool VariableIsTrue(const char* name) {
    DialogueSystem* dialogue = DialogueSystem::GetInstanceDirectly();
    if (!dialogue)
        return false;
    plat::DynValue v = dialogue->Lua().GetVariable(name);
    return std::holds_alternative<bool>(v) && std::get<bool>(v);
}

constexpr const char* EnterSchoolQuestionKey = "EnterSchoolQuestion";

} // namespace

HomePageCtrler::TabView& HomePageCtrler::AddTabView(std::string name, plat::ui::Node* node) {
    // Each view is its own heap object, so the returned reference and any pointer kept to it stay
    // valid when the vector grows.
    auto view = std::make_unique<TabView>();
    view->name = std::move(name);
    view->node = node;
    // Takes over the node's present state rather than setting it; a view without a node starts
    // disabled.
    view->enabled = node ? node->ActiveSelf() : false;
    tabViews.push_back(std::move(view));
    return *tabViews.back();
}

HomePageCtrler::TabView* HomePageCtrler::FindTabView(const std::string& name) const {
    for (const auto& v : tabViews)
        if (v->name == name)
            return v.get();
    return nullptr;
}

void HomePageCtrler::Init() {
    ++initCount;
    if (defaultTabIndex >= 0 && size_t(defaultTabIndex) < tabViews.size())
        ShowAndHideOthers(*tabViews[size_t(defaultTabIndex)]);
    SelectTheBtn(defaultBtnIndex);
    SetEyeIconEnable(VariableIsTrue(FunctionsManager::EyeOpenVariable));
}

void HomePageCtrler::Refresh() {
    Init();
    // Init has counted this call as a start. Taking that back means one start and one refresh
    // leave both counters at 1.
    --initCount;
    ++refreshCount;
}

void HomePageCtrler::ShowAndHideOthers(TabView& view) {
    if (tabViews.empty())
        return;
    // The pages on the view refresh before they show.
    view.refreshUI.Raise();
    int shown = -1;
    for (size_t i = 0; i < tabViews.size(); ++i) {
        TabView& v = *tabViews[i];
        // Compared by address: for a view that is not in tabViews, every listed view is disabled,
        // shown stays -1 and tabShown is not raised.
        v.enabled = &v == &view;
        if (v.node)
            v.node->SetActive(v.enabled);
        if (v.enabled)
            shown = int(i);
    }
    if (shown >= 0)
        tabShown.Raise(shown);
}

void HomePageCtrler::ShowAndHideOthers(int index) {
    if (index >= 0 && size_t(index) < tabViews.size())
        ShowAndHideOthers(*tabViews[size_t(index)]);
}

void HomePageCtrler::SelectTheBtn(const BtnImageInfo& chosen) {
    for (BtnImageInfo& b : btnImgs) {
        // Also an address comparison, so a copy of an entry would select nothing and put every
        // button back to its normal picture.
        b.isSelected = &b == &chosen;
        if (b.img)
            b.img->SetSprite(b.isSelected ? b.selected : b.normal);
    }
}

void HomePageCtrler::SelectTheBtn(int index) {
    if (index >= 0 && size_t(index) < btnImgs.size())
        SelectTheBtn(btnImgs[size_t(index)]);
}

void HomePageCtrler::SetEyeIconEnable(bool enable) {
    eyeIconEnabled = enable;
    if (eyeButton)
        eyeButton->SetActive(enable);
    for (const ButtonInfo& b : buttonInfos) {
        if (!b.buttonRectTrans)
            continue;
        // With anchorRatio {0.25, 0.2} the button sits at 0.25 of the parent's width without the
        // eye button and at 0.2 with it. Both anchors get the same x, while each keeps its own y.
        const float x = b.anchorRatio[enable ? 1 : 0];
        plat::ui::Node& n = *b.buttonRectTrans;
        n.SetAnchors({x, n.AnchorMin().y}, {x, n.AnchorMax().y});
        n.SetAnchoredPosition({0, 0});
    }
}

void HomePageCtrler::RefreshViewCtrlers() {
    for (const auto& v : tabViews)
        if (v->enabled)
            v->refreshUI.Raise();
}

void HomePageCtrler::ShowMap() {
    if (mapCanvas)
        ShowAndHideOthers(*mapCanvas);
    if (setMapVisible)
        setMapVisible(true);
    else
        plat::Log::Info("home page: no map view in this build; the map tab stays empty");
}

void HomePageCtrler::ShowMapUI() {
    ESCacheMgr& cache = ESCacheMgr::Instance();
    if (cache.Load<bool>(AppDataManager::HasShownMapExp, false)) {
        ShowMap();
        return;
    }
    // Stored before the window closes: quitting while it shows does not bring it back.
    cache.Save(AppDataManager::HasShownMapExp, true);
    DialogWindowCtrler* windows = DialogWindowCtrler::GetInstanceDirectly();
    if (!windows) {
        ShowMap();
        return;
    }
    windows->ShowMapExplainWin([this] { ShowMap(); });
}

void HomePageCtrler::OnEyeIconPressed() {
    if (setARCamera)
        setARCamera(true);
    else
        plat::Log::Info("home page: no AR camera in this build; the camera view stays empty");
    if (executePendingAREffect)
        executePendingAREffect();
    if (cameraPreviewCanvas)
        ShowAndHideOthers(*cameraPreviewCanvas);
    eyeIconPressed.Raise();
    if (!checkIsCloseToSchool) {
        plat::Log::Info("home page: no school check in this build; the 3D school is not offered");
        return;
    }
    // Two answers are needed in a row: only a true one opens the yes/no window, and only button 0
    // there leads on to the school. Both callbacks use this page, so it must still exist when they
    // run.
    checkIsCloseToSchool([this](bool close) {
        if (!close)
            return;
        UIUtility::ShowYesNoDialog(EnterSchoolQuestionKey, [this](int button) {
            if (button != 0)
                return;
            if (goToMetaSchool)
                goToMetaSchool();
            else
                plat::Log::Info("home page: no 3D school in this build");
        });
    });
}

int HomePageCtrler::ShownTabIndex() const {
    for (size_t i = 0; i < tabViews.size(); ++i)
        if (tabViews[i]->enabled)
            return int(i);
    return -1;
}

} // namespace ghostline
