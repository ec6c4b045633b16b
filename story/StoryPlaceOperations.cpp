/*
 * Binds the names of the place and photo operations to method calls on the story functions. Every
 * handler is made by On, which reduces the argument list to one string and looks up the current
 * FunctionsManager at the moment the operation runs. The object given to RegisterPlaceOperations
 * therefore only receives the registrations; no handler keeps a reference to it.
 */
#include "story/StoryPlaceOperations.h"

#include "story/FunctionsManager.h"
#include "story/StoryOperations.h"

namespace ghostline {

namespace {

// The operation on the current story functions (the registered one may outlive a scene).
template <class Action> FunctionsManager::Operation On(Action action) {
    // The handler captures only the action, so it holds no pointer into a scene. When there is no
    // current instance the operation does nothing.
    return [action](const std::vector<std::string>& args) {
        if (FunctionsManager* self = FunctionsManager::GetInstanceDirectly())
            action(*self, args.empty() ? std::string() : args[0]);
    };
}

} // namespace

void RegisterPlaceOperations(FunctionsManager& story) {
    using S = StoryOperations;
    using F = FunctionsManager;
    // Operations without a word leave the second parameter unnamed, so that one On serves both
    // kinds.
    story.RegisterOperation(S::SetCurPlayerLoc, On([](F& f, auto&) { f.SetCurPlayerLoc(); }));
    story.RegisterOperation(S::SetDialogSchoolOptions,
                            On([](F& f, auto&) { f.SetDialogSchoolOptions(); }));
    story.RegisterOperation(S::SetMetaSchoolLocFromPlayerOptions,
                            On([](F& f, auto& n) { f.SetMetaSchoolLocFromPlayerOptions(n); }));
    story.RegisterOperation(S::SetClosestHospital, On([](F& f, auto&) { f.SetClosestHospital(); }));
    story.RegisterOperation(S::SetLibraryLocForMeeting,
                            On([](F& f, auto&) { f.SetLibraryLocForMeeting(); }));
    story.RegisterOperation(S::ClearLibraryList, On([](F& f, auto&) { f.ClearLibraryList(); }));
    story.RegisterOperation(S::UpdateSchoolMaunally,
                            On([](F& f, auto&) { f.UpdateSchoolMaunally(); }));
    story.RegisterOperation(S::UpdateLibraryManually,
                            On([](F& f, auto&) { f.UpdateLibraryManually(); }));
    story.RegisterOperation(S::SetUpdateEntry,
                            On([](F& f, auto& word) { f.SetUpdateEntry(word); }));
    story.RegisterOperation(S::UpdateSchoolListIfNeeded,
                            On([](F& f, auto&) { f.UpdateSchoolListIfNeeded(); }));
    story.RegisterOperation(S::GetListOfLibrary, On([](F& f, auto&) { f.GetListOfLibrary(); }));
    story.RegisterOperation(S::LoadListOfLibrary, On([](F& f, auto&) { f.LoadListOfLibrary(); }));
    story.RegisterOperation(S::ResetPlaceLists, On([](F& f, auto&) { f.ResetPlaceLists(); }));
    story.RegisterOperation(S::TakePhotoAndDetectWord,
                            On([](F& f, auto& name) { f.TakePhotoAndDetectWord(name); }));
    story.RegisterOperation(S::ChoosePhotoAndDetectFace,
                            On([](F& f, auto&) { f.ChoosePhotoAndDetectFace(); }));
    story.RegisterOperation(S::SavePhotoToStore,
                            On([](F& f, auto& name) { f.SavePhotoToStore(name); }));
    story.RegisterOperation(S::SaveScreenshotToStore,
                            On([](F& f, auto& name) { f.SaveScreenshotToStore(name); }));
}

} // namespace ghostline
