// What the page sequence reaches outside the story functions: the first-run pages, the home
// page, the dialogue store's start and the second half of a game reset. Pages and store sit
// above the story library, so the scene connects these. Each hook says what happens while it
// is empty.
#pragma once

#include <functional>

namespace ghostline {

struct PageSequenceHooks {
    using Done = std::function<void()>;

    // The first-run pages, in their order, and which of them holds the quiz (-1: none).
    int pageCount = 0;
    int quizPage = -1;
    // Shows the page at `index` (without animation when `immediate`). Empty: logged.
    std::function<void(int index, bool immediate)> showPage;
    // Initialises both quiz pages and loads the current question into the first. Empty: nothing.
    std::function<void()> prepareQuiz;
    // The first-run pages are done: the home page shows. Empty: logged.
    std::function<void()> showHome;
    // Starts the dialogue store and calls `done` once it is loaded. Empty: done at once.
    std::function<void(Done done)> startStory;
    // The second half of a game reset; `done` when it has run. Empty: done at once.
    std::function<void(Done done)> finishReset;
};

} // namespace ghostline
