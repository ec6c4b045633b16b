/*
 * Binds the names a conversation uses to the meeting, date and ending methods of the story
 * functions. Two small adapters give those methods the common operation signature, one passing on
 * the first text argument and one ignoring the arguments. Registration stores the adapters; the
 * methods run only when an operation is called.
 */
#include "story/MeetingAndEndingOperations.h"

#include "story/FunctionsManager.h"
#include "story/StoryOperations.h"

namespace ghostline {

namespace {

// An operation of the one text argument (empty when the conversation gives none).
template <class Method> FunctionsManager::Operation WithText(Method method) {
    // The instance is looked up on each call, so an operation that outlives the object does
    // nothing instead of using a dead pointer. Arguments after the first are ignored.
    return [method](const std::vector<std::string>& args) {
        if (FunctionsManager* self = FunctionsManager::GetInstanceDirectly())
            (self->*method)(args.empty() ? std::string() : args[0]);
    };
}

template <class Method> FunctionsManager::Operation Plain(Method method) {
    return [method](const std::vector<std::string>&) {
        if (FunctionsManager* self = FunctionsManager::GetInstanceDirectly())
            (self->*method)();
    };
}

} // namespace

void RegisterMeetingAndEndingOperations(FunctionsManager& story) {
    using F = FunctionsManager;
    story.RegisterOperation(StoryOperations::PickDateTime, WithText(&F::PickDateTime));
    story.RegisterOperation(StoryOperations::PickDateToMeetAtHospital,
                            WithText(&F::PickDateToMeetAtHospital));
    story.RegisterOperation(StoryOperations::SetMeetAtHospitalTimeTomorrow,
                            WithText(&F::SetMeetAtHospitalTimeTomorrow));
    story.RegisterOperation(StoryOperations::ScheduleMeetAtLoc, WithText(&F::ScheduleMeetAtLoc));
    story.RegisterOperation(StoryOperations::ShowResetDialog, Plain(&F::ShowResetDialog));
    story.RegisterOperation(StoryOperations::ShowEndingPopup, Plain(&F::ShowEndingPopup));
    story.RegisterOperation(StoryOperations::ShowBadEndDialog, Plain(&F::ShowBadEndDialog));
    story.RegisterOperation(StoryOperations::SetBadEnd, Plain(&F::SetBadEnd));
}

} // namespace ghostline
