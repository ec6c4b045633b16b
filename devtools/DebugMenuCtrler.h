// The developer's panel: buttons that jump the story to chosen points, set dialogue
// variables, switch the story's modes on, try the backend and print diagnostics. Each button
// runs one operation of the table (Operations()), by name, so the panel, a test and a script
// all reach the same code.
//
// When the panel is created it switches off its entry button, the log console and itself, so
// that nothing of the developer tools shows until a developer opens them (`--devtools` shows
// the entry button again).
#pragma once

#include "platform/engine/Component.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace plat::ui {
class Node;
class Toggle;
} // namespace plat::ui

namespace ghostline {

class DebugMenuCtrler : public plat::Component {
public:
    using Args = std::vector<std::string>;
    struct Operation {
        std::string name;
        std::function<void(const Args&)> run;
        int argCount = 0; // the panel's buttons for operations with arguments ask nothing
    };

    static constexpr const char* NoGyroPref = "NoGyro";
    static constexpr const char* BadEndVideo = "BadEnd-low.mp4";
    static constexpr const char* TransparentVideo = "char1_AR.mp4";

    // Scene values: the entry button, the log console and the panel itself.
    plat::ui::Node* uiEntry = nullptr;
    plat::ui::Node* logConsole = nullptr;
    plat::ui::Node* panel = nullptr;
    // A developer's build (`--devtools`): the entry button comes back once all is hidden.
    bool keepEntry = false;
    plat::ui::Node* anchoredCanvas = nullptr;
    plat::ui::Node* masterCanvas = nullptr;
    // What the panel reaches on the pages and the window (empty: logged, nothing happens).
    std::function<void(bool)> setEyeIconEnable;
    std::function<void()> goToLivingRoom;
    std::function<void()> showLibraryLocHint;
    std::function<void()> changeScreenMode;
    std::function<std::pair<int, int>()> screenSize;
    std::function<void()> openApiTester; // the service tester's scene

    const std::vector<Operation>& Operations() const { return operations; }
    // Runs the named operation; false (logged) when there is none or its arguments are wrong.
    bool Run(const std::string& name, const Args& args = {});

    void DisableDebugFunctions();
    void OpenLogConsole();
    void SetDialogEntry(int conversationId, int entryId);
    void EnterChapter3();
    void SetEyeOpen();
    void TriggerBadEnd();
    void ToggleGyro();
    void ToggleFlip(plat::ui::Toggle& toggle);
    void PrintOutAllDialogVar();
    void PrintSize();

protected:
    void Awake() override;
    void Start() override; // the scene values are set by then

private:
    void BuildOperations();
    static void SetVariable(const std::string& name, bool value);

    std::vector<Operation> operations;
};

} // namespace ghostline
