// The quiz of the first-run pages: a few multiple-choice questions, one per screen. Nothing is
// scored: each chosen option is saved at once ("Quiz{n}Ans", the option's index from 0), and
// after the last one the page sequence goes on. Two pages take turns, so that the next
// question slides in on the other page while this one slides out.
#pragma once

#include "platform/engine/Component.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/Widget.h"

#include <string>
#include <vector>

namespace plat::ui {
class Node;
class Text;
class UIElement;
} // namespace plat::ui

namespace ghostline {

// One option slot: its text shows a term; its background shows whether it is chosen.
class QuizOptUICtrler : public plat::ui::Widget {
public:
    plat::Colour normalColor = plat::Colour::White();
    plat::Colour selectedColor = plat::Colour::Rgba8(200, 224, 252);

    std::unique_ptr<Widget> Clone() const override { return CloneAs<QuizOptUICtrler>(); }
    void SetContentKey(const std::string& term);
    void SetState(bool selected);
    bool Selected() const { return selected; }
    const std::string& ContentKey() const { return contentKey; }

private:
    bool selected = false;
    std::string contentKey;
};

class QuizPageCtrler : public plat::Component {
public:
    static constexpr const char* AnswerKeyFormat = "Quiz{0}Ans";
    static constexpr const char* QuestionTermFormat = "ZAVForum/Quiz{0}";

    plat::ui::UIElement* selfElement = nullptr;
    QuizPageCtrler* anotherQuizeCtrler = nullptr;
    plat::ui::Text* progressLabel = nullptr;
    plat::ui::Text* quesionLocalize = nullptr; // shows a term through its LocalizedText
    plat::ui::Node* optionTemplate = nullptr;  // a node with a QuizOptUICtrler
    plat::ui::Node* optsRoot = nullptr;
    int maxOptions = 5;
    std::vector<int> optionNum = {3, 3};
    int numQuestions = 2;
    int currentSelectedOptIndex = -1;
    int currentQuestionIndex = 0;
    std::vector<QuizOptUICtrler*> optUICtrlers;
    bool isInited = false;

    static std::string AnswerKey(int questionNumber);
    static std::string QuestionTerm(int questionNumber);

    void Init();
    void LoadCurrentQuestion() { LoadQuestion(currentQuestionIndex); }
    void LoadQuestion(int index);
    void SelectOption(QuizOptUICtrler* option);
    void GoToNextQuestion();
    void QuizFinish();
    // Once every question is answered: "WelcomeToZAVMsg" 2 s later.
    void CheckQuizEnd();
    void Reset();
};

} // namespace ghostline
