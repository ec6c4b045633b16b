/*
 * Sets up what surrounds the phone during a run: the player's position, local services, pictures,
 * and the answers to pickers. Install checks the options and stores the picture paths, which
 * AnswerNativeServices later turns into handlers. Handlers and location provider live outside the
 * object, so the destructor clears them. ReportStoryFunctions needs none of this state; it only
 * wraps the hooks of the story functions it is given.
 */
#include "tools/story/sim/SimulatedWorld.h"

#include "platform/location/LocationProvider.h"
#include "services/LocationProviderSetup.h"
#include "services/NativeServices.h"
#include "story/FunctionsManager.h"

#include <filesystem>
#include <tuple>

namespace ghostline::story {

namespace {

// Strings are quoted so that the text "true" can be told from the boolean. Numbers keep six
// significant digits: 2 prints as 2, but 1234567 prints as 1.23457e+06.
std::string ValueText(const plat::DynValue& v) {
    if (const bool* b = std::get_if<bool>(&v))
        return *b ? "true" : "false";
    if (const double* d = std::get_if<double>(&v)) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", *d);
        return buf;
    }
    if (const std::string* s = std::get_if<std::string>(&v))
        return "\"" + *s + "\"";
    return "nil";
}

} // namespace

SimulatedWorld::~SimulatedWorld() {
    NativeServices::Shared() = NativeServices{};
    // Only a provider installed by this object is cleared; a run without a position leaves the
    // setting alone.
    if (installedLocation)
        plat::LocationProvider::Install(nullptr);
    services.Stop();
}

// A failure may come after the location is already installed, for instance on a bad photo. Nothing
// is undone here, because `installedLocation` is set by then and the destructor does the clearing.
// If both a position and a track are given, the position wins.
bool SimulatedWorld::Install(const SimulateOptions& options, std::string& error) {
    if (options.location || options.locationTrack) {
        std::vector<std::string> args, rest;
        if (options.location)
            args = {"--location", *options.location};
        else
            args = {"--location-track", *options.locationTrack};
        LocationOptions location;
        if (!LocationProviderSetup::ParseArgs(args, location, rest, error) ||
            !LocationProviderSetup::Install(location, error))
            return false;
        installedLocation = true;
    }
    for (auto [option, given, into] : {std::tuple{"--photo", &options.photo, &photo},
                                       std::tuple{"--gallery", &options.gallery, &gallery}}) {
        if (!*given)
            continue;
        std::error_code ec;
        // The error_code overload returns false instead of throwing when the path cannot be
        // examined, so that case gets the same message as a missing file.
        if (!std::filesystem::is_regular_file(**given, ec)) {
            error = std::string(option) + ": " + **given + " is no file";
            return false;
        }
        *into = std::filesystem::absolute(**given, ec).string();
    }
    if (options.offlineServices)
        services.Start({});
    return true;
}

// Replaces the whole set of handlers, so it must run again after each build of the phone's scene,
// which puts its own in place.
void SimulatedWorld::AnswerNativeServices(const std::string& fallback) {
    NativeServices& native = NativeServices::Shared();
    native = NativeServices{}; // empty entries answer as cancelled
    // A date asked for: the player picks the day after the one the picker offers, at the
    // time of day it offers, so that a meeting lands on the next day.
    native.pickDate = [](bool, const plat::DateTime& initial, NativeServices::DateAnswer answer) {
        answer(true, initial.AddSeconds(86400));
    };
    // The gallery falls back to the camera's picture, but not the other way round: with only
    // --gallery given and no fallback, picking works while takePicture stays empty.
    const std::string picture = photo.empty() ? fallback : photo;
    const std::string picked = gallery.empty() ? picture : gallery;
    if (!picked.empty())
        native.pickImage = [p = picked](const std::string&, NativeServices::PathAnswer answer) {
            answer(p);
        };
    if (!picture.empty())
        native.takePicture = [p = picture](NativeServices::PathAnswer answer) { answer(p); };
    if (picked.empty() && picture.empty())
        return;
    // The player keeps the whole picture.
    native.cropImage = [](plat::Image image, const CropSettings&,
                          NativeServices::ImageAnswer answer) { answer(std::move(image)); };
}

// Each wrapper holds a copy of the hook it replaces and reports before calling it, so the report
// precedes any effects. Wrapping the same hooks twice would report everything twice.
void SimulatedWorld::ReportStoryFunctions(FunctionsManager& story,
                                          std::function<void(const std::string&)> report) {
    StoryHooks& hooks = story.hooks;
    hooks.setVariable = [report, inner = hooks.setVariable](const std::string& name,
                                                            const plat::DynValue& value) {
        report(name + " = " + ValueText(value));
        if (inner)
            inner(name, value);
    };
    hooks.sendSequencerMessage = [report,
                                  inner = hooks.sendSequencerMessage](const std::string& message) {
        report("sends " + message);
        if (inner)
            inner(message);
    };
    // `onClose` goes to the inner hook if there is one and is otherwise called here; dropping it
    // would leave the caller without its completion.
    hooks.showMessage = [report, inner = hooks.showMessage](const std::string& key,
                                                            const std::string& title,
                                                            StoryHooks::Done onClose) {
        report("shows " + key);
        if (inner)
            inner(key, title, std::move(onClose));
        else if (onClose)
            onClose(); // the simulated player closes it at once
    };
    hooks.showText = [report, inner = hooks.showText](const std::string& text) {
        report("shows \"" + text + "\"");
        if (inner)
            inner(text);
    };
}

} // namespace ghostline::story
