// The first run's pages in the MainUI scene: the welcome page (intro video), the permission
// explanation, registration, the two quiz pages and the bad-end page, and how the page
// sequence of the story functions shows them. Pages are UI elements of the category
// "FirstRun"; the sequence finds them by name, so it holds no page.
#pragma once

#include <array>
#include <memory>

namespace plat {
class GameObject;
}
namespace plat::ui {
class Canvas;
class Node;
class UIButton;
class InputField;
class Text;
class UIElement;
} // namespace plat::ui

namespace ghostline {

struct MainUI;
class QuizPageCtrler;

namespace FirstRunElements {
inline constexpr const char* Category = "FirstRun";
inline constexpr const char* Backdrop = "Backdrop";
inline constexpr const char* Welcome = "Welcome";
inline constexpr const char* Permission = "Permission";
inline constexpr const char* Register = "Register";
inline constexpr const char* Quiz1 = "Quiz1";
inline constexpr const char* Quiz2 = "Quiz2";
inline constexpr const char* BadEnd = "BadEnd";
// The page sequence's pages, in order; the quiz is the last.
inline constexpr std::array<const char*, 3> Sequence = {Permission, Register, Quiz1};
inline constexpr int QuizPage = 2;
} // namespace FirstRunElements

// Adds the pages' controllers to the phone object and records them in `ui`; the welcome page
// only for a first run (it starts the page sequence when the scene starts).
void AddFirstRunPages(plat::GameObject& phone, MainUI& ui, bool firstRun);
// The page sequence's page side and the start-up's message window.
void ConnectFirstRunPages(MainUI& ui);

// The pages on the phone screen, for the code that drives it (the window test).
struct FirstRunView {
    plat::ui::Node* root = nullptr;
    plat::ui::UIButton* agreeButton = nullptr;
    plat::ui::InputField* nameField = nullptr;
    plat::ui::InputField* emailField = nullptr;
    plat::ui::UIButton* portraitButton = nullptr;
    plat::ui::UIButton* registerButton = nullptr;
    struct Quiz {
        plat::ui::Node* optionsRoot = nullptr;
        plat::ui::UIButton* nextButton = nullptr;
        plat::ui::Text* progress = nullptr;
    };
    std::array<Quiz, 2> quiz;
    plat::ui::UIButton* restartButton = nullptr; // the bad-end page's
};

// Builds the pages under the phone's root (below its message windows) and gives the
// controllers their nodes; the welcome page shows when the scene has one. Call it after
// BuildMainUIView and before the first engine frame.
std::unique_ptr<FirstRunView> BuildFirstRunView(plat::ui::Canvas& canvas, plat::ui::Node& root,
                                                MainUI& ui);

} // namespace ghostline
