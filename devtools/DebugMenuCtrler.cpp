/*
 * Offers the developer's shortcuts through the story as named operations. Awake fills the table,
 * and Run finds an entry by name, checks the number of arguments and calls it; before Awake there
 * is nothing to find. Most of the story jumps go through SetDialogEntry to the dialogue store,
 * while flags go through SetVariable to the Lua environment that the dialogues read. Larger steps
 * such as EnterChapter3 combine these with posts and requests to the story's manager. Parts
 * outside the dialogue, such as the living room or the API tester, are reached through hooks that
 * may be empty.
 */
#include "devtools/DebugMenuCtrler.h"

#include "narrative/DialogDataManager.h"
#include "narrative/DialogSysUtility.h"
#include "narrative/DialogVariables.h"
#include "narrative/DialogueSystem.h"
#include "phone/UIUtility.h"
#include "platform/core/Log.h"
#include "platform/prefs/Preferences.h"
#include "platform/ui/Node.h"
#include "platform/ui/Toggle.h"
#include "services/BackendAPI.h"
#include "story/FunctionsManager.h"
#include "story/StoryOperations.h"

#include <cstdio>
#include <cstdlib>

namespace ghostline {

namespace {

// The story points the panel jumps to: (conversation, entry).
struct Jump {
    int conversation;
    int entry;
};

// The variables that are true once chapter 3 begins, in the order they are set.
constexpr const char* kChapter3Variables[] = {"isFace",
                                              "isCloseToLibrary",
                                              "1237_done",
                                              "eyeOpen",
                                              "MP1176_triggered",
                                              "MC1318_done",
                                              "MP1169_done",
                                              "MC1410_done",
                                              "MC1418_done",
                                              "MC1373_done",
                                              "MC1454",
                                              "isCloseToSchool",
                                              "MP1074_done",
                                              "MP1140_done",
                                              "MC1354_done",
                                              "MC1084_done",
                                              "conversation_A_done",
                                              "MC1040_done",
                                              "MP1130_done",
                                              "MC1237_done",
                                              "hasBeenBlackScreen",
                                              "MC1556_done",
                                              "MC2113_done"};
// Post ids that EnterChapter3 hands to the dialogue store one by one.
constexpr int kChapter3Posts[] = {1, 7, 8, 9, 10, 11, 12, 13, 14, 24};
// One starting entry per conversation, so the order among these jumps does not make one overwrite
// another.
constexpr Jump kChapter3Jumps[] = {{2, 17}, {3, 404}, {4, 108}, {5, 149}, {6, 129}, {16, 107}};
constexpr Jump kGoodEndSeries[] = {{2, 137}, {3, 615}, {4, 500}, {5, 409}};

// One decimal is enough for layout values: (12.34, 5) becomes "(12.3, 5.0)". The text is cut, not
// overrun, if it should exceed the buffer.
std::string VecText(plat::ui::Vec2 v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "(%.1f, %.1f)", double(v.x), double(v.y));
    return buffer;
}

// Text for the log. Numbers keep six significant digits, so 1.0 prints as "1" and 1234567 as
// "1.23457e+06". A value that is neither a boolean, a number nor a string is shown as "nil".
std::string ValueText(const plat::DynValue& v) {
    if (std::holds_alternative<bool>(v))
        return std::get<bool>(v) ? "True" : "False";
    if (std::holds_alternative<double>(v)) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", std::get<double>(v));
        return buffer;
    }
    if (std::holds_alternative<std::string>(v))
        return std::get<std::string>(v);
    return "nil";
}

// Accepts a text only if it is a number to its last character: "12" and "-3" pass, "12a" stops at
// the "a" and fails. The empty text needs its own test, because strtol leaves end at the
// terminator there as well. On failure out is not touched.
bool ToInt(const std::string& text, int& out) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end)
        return false;
    out = int(v);
    return true;
}

} // namespace

void DebugMenuCtrler::Awake() {
    BuildOperations();
}

// The debug interface starts hidden; only the entry button can stay, when keepEntry is set.
void DebugMenuCtrler::Start() {
    DisableDebugFunctions();
}

// Needs no menu object, so operations without a captured this can call it. Without a Lua
// environment the change is logged and lost, not kept for later.
void DebugMenuCtrler::SetVariable(const std::string& name, bool value) {
    if (plat::LuaEnvironment* lua = DialogSysUtility::Lua())
        lua->SetVariable(name, value);
    else
        plat::Log::Error("debug menu: no dialogue variables to set " + name);
}

// True means that the operation was found and called, not that it had an effect: a text that is no
// entry id is logged by the operation itself, and Run still returns true. An unknown name or a
// wrong number of arguments returns false.
bool DebugMenuCtrler::Run(const std::string& name, const Args& args) {
    for (const Operation& op : operations)
        if (op.name == name) {
            // The operations index their arguments without a test of their own, so the exact count
            // has to be settled before the call.
            if (int(args.size()) != op.argCount) {
                plat::Log::Error("debug menu: " + name + " takes " + std::to_string(op.argCount) +
                                 " arguments, not " + std::to_string(args.size()));
                return false;
            }
            op.run(args);
            return true;
        }
    plat::Log::Error("debug menu: no operation " + name);
    return false;
}

// Builds the whole table in one assignment, so calling it again replaces the entries and does not
// double them. The number at the end of some entries is how many arguments they take; an operation
// that reads a[0] or a[1] must state it.
void DebugMenuCtrler::BuildOperations() {
    // Makes an operation with a fixed target. The inner function copies both numbers, because it
    // is called long after this function has returned.
    auto jump = [this](int c, int e) {
        return [this, c, e](const Args&) { SetDialogEntry(c, e); };
    };
    // An operation of one entry id in a fixed conversation.
    auto show = [this](int c) {
        // The conversation is fixed here and the entry comes from the caller: ShowMaryConversation
        // with "278" jumps to (16, 278), the same place as ScheduleWithMary.
        return [this, c](const Args& a) {
            int e = 0;
            if (ToInt(a[0], e))
                SetDialogEntry(c, e);
            else
                plat::Log::Error("debug menu: \"" + a[0] + "\" is no entry id");
        };
    };
    // Asks for the manager when an operation runs, not while the table is built, so Awake does not
    // depend on it.
    auto story = [] { return &FunctionsManager::Instance(); };
    operations = {
        {"DisableDebugFunctions", [this](const Args&) { DisableDebugFunctions(); }},
        {"OpenLogConsole", [this](const Args&) { OpenLogConsole(); }},
        {"SetDialogEntry",
         [this](const Args& a) {
             int c = 0, e = 0;
             if (ToInt(a[0], c) && ToInt(a[1], e))
                 SetDialogEntry(c, e);
             else
                 plat::Log::Error("debug menu: SetDialogEntry needs two numbers");
         },
         2},
        {"StartGoToLibraryPost", jump(10, 101)},
        {"TestLibraryPhotoUpload", jump(10, 102)},
        {"ScheduleWithOppart", jump(3, 481)},
        {"ScheduleWithMary", jump(16, 278)},
        {"TriggerGoodEndDialog", jump(16, 358)},
        {"TriggerNormalEndDialog", jump(16, 297)},
        {"ShowMaryConversation", show(16), 1},
        {"ShowOppartConversation", show(3), 1},
        {"ShowClericConversation", show(4), 1},
        {"ShowOceaniConversation", show(5), 1},
        {"ShowLegendHunterConversation", show(2), 1},
        {"TestPartyReportLoc",
         [this](const Args&) {
             // The flag is set before the jump, so the entry is started with goodend already true.
             SetVariable("goodend", true);
             SetDialogEntry(37, 52);
         }},
        {"OpenGoodEndDialogSeries",
         [this](const Args&) {
             SetVariable("goodend", true);
             // Moves four conversations to their good end entries, one after the other, with the
             // flag already set.
             for (const Jump& j : kGoodEndSeries)
                 SetDialogEntry(j.conversation, j.entry);
         }},
        {"TriggerBadEndDialog",
         [](const Args&) {
             // A number: the story compares it with 1.
             if (plat::LuaEnvironment* lua = DialogSysUtility::Lua())
                 lua->SetVariable(FunctionsManager::EndingVariable, 1.0);
         }},
        {"EnableVariable", [](const Args& a) { SetVariable(a[0], true); }, 1},
        {"DisableVariable", [](const Args& a) { SetVariable(a[0], false); }, 1},
        {"UploadPortraitPhotoSucceed",
         [](const Args&) {
             // Stands in for a real upload. The variable is set before the message goes out, so
             // whatever waits for the message already finds isFace true.
             SetVariable("isFace", true);
             if (DialogueSystem* d = DialogueSystem::GetInstanceDirectly())
                 d->Sequencer().SendMessage(DialogVariables::PhotoPickedMsg);
         }},
        {"SetCloseToSchoolAndLibrary",
         [](const Args&) {
             SetVariable("isCloseToSchool", true);
             SetVariable("isCloseToLibrary", true);
         }},
        {"SetEyeOpen", [this](const Args&) { SetEyeOpen(); }},
        {"EnterChapter3", [this](const Args&) { EnterChapter3(); }},
        {"SetBlackScreenMode", [story](const Args&) { story()->SetBlackScreenMode(true); }},
        {"SetHuntedMode", [story](const Args&) { story()->SetHuntedMode(true); }},
        {"TriggerBadEnd", [this](const Args&) { TriggerBadEnd(); }},
        {"PlayTransparentVideo",
         [story](const Args&) { story()->PlayARCardVideo(TransparentVideo); }},
        {"GoToLivingRoom",
         [this](const Args&) {
             // The room is reached only through a hook; when it is empty, the press leaves a
             // warning in the log and nothing else happens.
             if (goToLivingRoom)
                 goToLivingRoom();
             else
                 plat::Log::Warning("debug menu: the living room is not in this build");
         }},
        {"ShowLibraryLocHint",
         [this](const Args&) {
             if (showLibraryLocHint)
                 showLibraryLocHint();
             else
                 plat::Log::Warning("debug menu: no library hint window");
         }},
        {"TestFindLibraries",
         [story](const Args&) { story()->SendToManager(StoryOperations::GetListOfLibrary); }},
        {"TestGetNearestStore",
         [](const Args&) {
             // Uses a fixed position, so the request can be tried without a location service. The
             // answer goes to the log as it came.
             BackendAPI::Instance().SearchNearestStore(25.065f, 121.511f,
                                                       [](const std::optional<std::string>& error,
                                                          const std::optional<std::string>& body) {
                                                           if (!error)
                                                               plat::Log::Info(body.value_or(""));
                                                       });
         }},
        {"SimpleHttpTest",
         [](const Args&) {
             // Another fixed position, this time with the error path shown as well: a failure is
             // logged and opens the localized message window.
             BackendAPI::Instance().DoNearBySearch(
                 PlaceType::Library, 25.06f, 121.5f,
                 [](const std::optional<std::string>& error,
                    const std::optional<std::string>& body) {
                     if (!error) {
                         plat::Log::Info("raw:" + body.value_or(""));
                         return;
                     }
                     plat::Log::Info("UpdateLibraryError:" + *error);
                     UIUtility::ShowLocalizedMsg("GeneralErrorTitle", "MapInfoFetchErrorMsg",
                                                 nullptr);
                 });
         }},
        {"RescheduleDialog",
         [](const Args&) {
             if (DialogDataManager* store = DialogDataManager::GetInstanceDirectly())
                 store->RescheduleDialogUpdate();
         }},
        {"ToggleGyro", [this](const Args&) { ToggleGyro(); }},
        {"ChangeScreenMode",
         [this](const Args&) {
             if (changeScreenMode)
                 changeScreenMode();
         }},
        {"PrintOutAllDialogVar", [this](const Args&) { PrintOutAllDialogVar(); }},
        {"PrintSize", [this](const Args&) { PrintSize(); }},
        {"OpenAPITester",
         [this](const Args&) {
             if (openApiTester)
                 openApiTester();
         }},
    };
}

// Hides the entry button, the log console and the panel, each of which may be missing from the
// scene.
void DebugMenuCtrler::DisableDebugFunctions() {
    if (uiEntry)
        uiEntry->SetActive(false);
    if (logConsole)
        logConsole->SetActive(false);
    if (panel)
        panel->SetActive(false);
    // Comes after the hiding above and brings back the entry alone, so the panel can still be
    // opened while the console and the panel stay closed.
    if (uiEntry && keepEntry)
        uiEntry->SetActive(true);
}

void DebugMenuCtrler::OpenLogConsole() {
    if (logConsole)
        logConsole->SetActive(true);
}

// The common end of the jumps in this menu. Without a dialogue store the jump is logged and
// dropped.
void DebugMenuCtrler::SetDialogEntry(int conversationId, int entryId) {
    DialogDataManager* store = DialogDataManager::GetInstanceDirectly();
    if (!store) {
        plat::Log::Error("debug menu: no dialogue store to jump in");
        return;
    }
    store->SetStartDialogEntry(conversationId, entryId);
}

// Brings the three things that belong to the open eye into line: the story variable, the icon and
// the list of schools. Setting the variable alone through EnableVariable would leave the icon as
// it was.
void DebugMenuCtrler::SetEyeOpen() {
    SetVariable(FunctionsManager::EyeOpenVariable, true);
    if (setEyeIconEnable)
        setEyeIconEnable(true);
    FunctionsManager::Instance().SendToManager(StoryOperations::UpdateSchoolListIfNeeded);
}

// Puts the story into the state it has when chapter 3 begins. Variables and posts come before the
// jumps, so the conversations start from entries whose earlier story already counts as done. A
// variable added to the story before chapter 3 has to be added to the list above, or this shortcut
// will differ from normal play.
void DebugMenuCtrler::EnterChapter3() {
    for (const char* name : kChapter3Variables)
        SetVariable(name, true);
    SetEyeOpen();
    // Without a store the posts are passed over silently, while each jump below logs its own
    // error.
    if (DialogDataManager* store = DialogDataManager::GetInstanceDirectly())
        for (int post : kChapter3Posts)
            store->TestAndAddUnpublishedPost(post);
    for (const Jump& j : kChapter3Jumps)
        SetDialogEntry(j.conversation, j.entry);
    FunctionsManager& story = FunctionsManager::Instance();
    story.SendToManager(StoryOperations::UpdateSchoolListIfNeeded);
    story.SendToManager(StoryOperations::GetListOfLibrary);
}

// Sets the bad end state before the video is requested, so the state does not depend on the video.
// The bad end screen is handed over as the video's callback, which looks the manager up again and
// captures nothing.
void DebugMenuCtrler::TriggerBadEnd() {
    FunctionsManager& story = FunctionsManager::Instance();
    story.SetBadEnd();
    story.PlayFullPageVideo(
        FunctionsManager::GetStreamingAssetURL(BadEndVideo), 1,
        [] { FunctionsManager::Instance().ShowBadEndUI(); }, true, 0 /* landscape */);
}

void DebugMenuCtrler::ToggleGyro() {
    plat::Preferences& prefs = plat::Preferences::Shared();
    // Turns 0 into 1 and 1 into 0. A preference that was never written reads as 0, so the first
    // use stores 1, which means no gyro.
    prefs.SetInt(NoGyroPref, 1 - prefs.GetInt(NoGyroPref, 0));
}

void DebugMenuCtrler::ToggleFlip(plat::ui::Toggle& toggle) {
    toggle.SetIsOn(!toggle.IsOn());
}

// The names come from the dialogue database and the values from the running Lua environment. A
// variable that exists only in Lua is therefore not listed. A line looks like "goodend:True".
void DebugMenuCtrler::PrintOutAllDialogVar() {
    DialogueSystem* dialogue = DialogueSystem::GetInstanceDirectly();
    plat::LuaEnvironment* lua = DialogSysUtility::Lua();
    if (!dialogue || !lua)
        return;
    for (const plat::Variable& v : dialogue->Database().Variables())
        plat::Log::Info(v.name + ":" + ValueText(lua->GetVariable(v.name)));
}

// Logs the layout as it is now. Either canvas may be missing, and its lines are then left out.
void DebugMenuCtrler::PrintSize() {
    if (masterCanvas)
        plat::Log::Info("master canvas size:" + VecText(masterCanvas->Size()) +
                        ",anchoredPos:" + VecText(masterCanvas->AnchoredPosition()) +
                        ",trans world:" + VecText(masterCanvas->WorldPosition()));
    if (anchoredCanvas)
        plat::Log::Info("anchored canvas size:" + VecText(anchoredCanvas->Size()) +
                        ",anchoredPos:" + VecText(anchoredCanvas->AnchoredPosition()) +
                        ",trans world:" + VecText(anchoredCanvas->WorldPosition()) +
                        ",lossy scale:" + VecText(anchoredCanvas->WorldScale()));
    // Without the hook the size is logged as 0x0, which means unknown and not an empty screen.
    std::pair<int, int> screen = screenSize ? screenSize() : std::pair<int, int>{0, 0};
    plat::Log::Info("screen size:" + std::to_string(screen.first) + "x" +
                    std::to_string(screen.second));
    if (anchoredCanvas) {
        // Size times world scale gives the canvas in world units: 1080x1920 at a scale of 0.5 is
        // logged as (540.0, 960.0), which can be compared with the screen size above.
        plat::ui::Vec2 size = anchoredCanvas->Size();
        plat::ui::Vec2 scale = anchoredCanvas->WorldScale();
        plat::Log::Info("anchored canvas ref size:" +
                        VecText(plat::ui::Vec2{size.x * scale.x, size.y * scale.y}));
    }
}

} // namespace ghostline
