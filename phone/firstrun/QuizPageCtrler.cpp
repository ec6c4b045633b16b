/*
 * Runs the quiz on one page controller or on two that alternate. Init turns the option template
 * into a list of reusable slots, LoadQuestion fills them with terms built from the question
 * number, and a click on a slot ends in SelectOption. GoToNextQuestion stores the choice, then
 * either loads the next question or finishes and moves the page sequence on. Init has to come
 * before LoadQuestion, which only fills slots that already exist.
 */
#include "phone/firstrun/QuizPageCtrler.h"

#include "foundation/ESCacheMgr.h"
#include "phone/LocalizedText.h"
#include "phone/UIUtility.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Node.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIAnimation.h"
#include "story/FunctionsManager.h"

namespace ghostline {

namespace {

// `format` must contain "{0}", because the position found is used directly. "Quiz{0}Ans" with 2
// gives "Quiz2Ans".
std::string WithNumber(const char* format, int n) {
    std::string s = format;
    s.replace(s.find("{0}"), 3, std::to_string(n));
    return s;
}

void ShowTerm(plat::ui::Text* text, const std::string& term) {
    if (!text)
        return;
    // An existing LocalizedText just gets the new term; otherwise the chained call relies on
    // Localize leaving one on the text's node.
    if (auto* localized = text->GetNode().GetWidget<LocalizedText>())
        localized->SetTerm(term);
    else
        Localize(*text, term.c_str()).GetNode().GetWidget<LocalizedText>()->SetTerm(term);
}

} // namespace

void QuizOptUICtrler::SetContentKey(const std::string& term) {
    contentKey = term;
    ShowTerm(GetNode().GetWidgetInChildren<plat::ui::Text>(true), term);
}

void QuizOptUICtrler::SetState(bool on) {
    selected = on;
    if (auto* bg = GetNode().GetWidget<plat::ui::Image>())
        bg->SetColor(on ? selectedColor : normalColor);
}

std::string QuizPageCtrler::AnswerKey(int questionNumber) {
    return WithNumber(AnswerKeyFormat, questionNumber);
}

std::string QuizPageCtrler::QuestionTerm(int questionNumber) {
    return WithNumber(QuestionTermFormat, questionNumber);
}

void QuizPageCtrler::Init() {
    if (isInited)
        return;
    // Set before the template check, so a page without a template warns once and stays without
    // options.
    isInited = true;
    if (!optionTemplate || !optsRoot) {
        plat::Log::Warning("quiz: no option template; the quiz has no options");
        return;
    }
    auto add = [this](plat::ui::Node& node) {
        auto* slot = node.GetWidget<QuizOptUICtrler>();
        if (!slot)
            slot = &node.AddWidget<QuizOptUICtrler>();
        if (auto* button = node.GetWidget<plat::ui::Button>())
            button->onClick.AddListener([this, slot] { SelectOption(slot); });
        node.SetActive(false);
        optUICtrlers.push_back(slot);
    };
    // The template itself is slot 0: with maxOptions at 5, the loop adds four copies. A slot's
    // position in the list is the index saved as the answer.
    add(*optionTemplate);
    for (int i = 1; i < maxOptions; ++i) {
        plat::ui::Node& copy = optsRoot->AddChild(optionTemplate->Clone());
        copy.SetName(optionTemplate->Name() + " " + std::to_string(i));
        add(copy);
    }
}

// `index` counts from 0, the terms from 1: index 1 of 2 shows "2 / 2", the question
// "ZAVForum/Quiz2" and the options "ZAVForum/Quiz2O1" onwards.
void QuizPageCtrler::LoadQuestion(int index) {
    currentQuestionIndex = index;
    if (progressLabel)
        progressLabel->SetText(std::to_string(index + 1) + " / " + std::to_string(numQuestions));
    const std::string question = QuestionTerm(index + 1);
    ShowTerm(quesionLocalize, question);
    // A question without an entry in optionNum gets no options; a count above the number of slots
    // is cut to the slots.
    const int count = index < int(optionNum.size()) ? optionNum[size_t(index)] : 0;
    for (int i = 0; i < int(optUICtrlers.size()); ++i) {
        QuizOptUICtrler* slot = optUICtrlers[size_t(i)];
        slot->SetState(false);
        slot->GetNode().SetActive(i < count);
        if (i < count)
            slot->SetContentKey(question + "O" + std::to_string(i + 1));
    }
}

void QuizPageCtrler::SelectOption(QuizOptUICtrler* option) {
    for (int i = 0; i < int(optUICtrlers.size()); ++i) {
        const bool on = optUICtrlers[size_t(i)] == option;
        if (on)
            currentSelectedOptIndex = i;
        optUICtrlers[size_t(i)]->SetState(on);
    }
}

void QuizPageCtrler::GoToNextQuestion() {
    if (currentSelectedOptIndex < 0) {
        UIUtility::ShowLocalizedMsg("OptNotSelectedTitle", "OptNotSelectedMsg", nullptr);
        return;
    }
    ESCacheMgr::Instance().Save(AnswerKey(currentQuestionIndex + 1),
                                int32_t(currentSelectedOptIndex));
    for (QuizOptUICtrler* slot : optUICtrlers) {
        slot->GetNode().SetActive(false);
        slot->SetState(false);
    }
    currentSelectedOptIndex = -1;
    // Each page has its own index, and LoadQuestion brings the other page's into step. With two
    // questions, the first answer moves it from 0 to 1 and loads the second question; the next
    // moves it to 2 and ends the quiz.
    ++currentQuestionIndex;
    if (currentQuestionIndex < numQuestions) {
        QuizPageCtrler* next = anotherQuizeCtrler ? anotherQuizeCtrler : this;
        if (next != this && selfElement)
            selfElement->Hide();
        next->Init();
        next->LoadQuestion(currentQuestionIndex);
        if (next->selfElement)
            next->selfElement->Show();
        return;
    }
    QuizFinish();
}

void QuizPageCtrler::QuizFinish() {
    if (selfElement)
        selfElement->Hide();
    FunctionsManager::Instance().StartShowPage(false, false);
}

void QuizPageCtrler::CheckQuizEnd() {
    if (currentQuestionIndex < numQuestions)
        return;
    // The lambda captures nothing on purpose: its closure is gone by the time the routine resumes,
    // so captured values would dangle.
    StartRoutine([]() -> plat::Routine {
        co_await plat::WaitForSeconds(2);
        UIUtility::ShowLocalizedMsg("GeneralMsgTitle", "WelcomeToZAVMsg", nullptr);
    }());
}

void QuizPageCtrler::Reset() {
    if (!isInited) {
        Init();
        return;
    }
    currentQuestionIndex = 0;
    LoadQuestion(0);
}

} // namespace ghostline
