/*
 * Chooses where the player's position comes from and installs that provider for the game.
 * ParseArgs runs first and turns command-line flags into LocationOptions, checking positions and
 * loading tracks at once; Install then combines those options with the settings file. A source
 * named on the command line wins over the one in the settings, while the switch that turns
 * location off is applied to whichever source was chosen. The default position in use is kept in a
 * file-wide variable that each Install resets.
 */
#include "services/LocationProviderSetup.h"

#include "platform/core/Log.h"
#include "platform/fs/Paths.h"
#include "platform/location/FixedLocationProvider.h"
#include "platform/location/GpsdLocationProvider.h"
#include "platform/location/LocationProvider.h"
#include "platform/location/TrackLocationProvider.h"
#include "services/ServiceSettings.h"

#include <filesystem>
#include <memory>

namespace ghostline {

namespace {

// Both parts start at their defaults, so either may be left out: ":3000" keeps localhost, "box:"
// and "box" keep port 2947. The last colon separates them.
void SplitHostPort(const std::string& text, std::string& host, std::string& port) {
    host = "localhost";
    port = "2947";
    if (text.empty())
        return;
    size_t colon = text.rfind(':');
    if (colon == std::string::npos) {
        host = text;
        return;
    }
    if (colon > 0)
        host = text.substr(0, colon);
    if (colon + 1 < text.size())
        port = text.substr(colon + 1);
}

} // namespace

// Stops at the first bad flag with false and a text in error; options read before it stay set.
// Arguments it does not know go to rest in their order, for others to read. A repeated flag
// replaces the earlier value.
bool LocationProviderSetup::ParseArgs(const std::vector<std::string>& args,
                                      LocationOptions& options, std::vector<std::string>& rest,
                                      std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Advances the loop's own index, so the value is consumed and not examined again as an
        // argument.
        auto value = [&](const char* flag) -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                error = std::string(flag) + " needs a value";
                return std::nullopt;
            }
            return args[++i];
        };
        if (a == "--location") {
            auto v = value("--location");
            if (!v)
                return false;
            // The position is parsed here only to report a mistake early; the text is stored, and
            // Install parses it again.
            if (!plat::FixedLocationProvider::ParsePosition(*v)) {
                error = "--location wants LAT,LNG in degrees, not \"" + *v + "\"";
                return false;
            }
            options.fixedPosition = *v;
        } else if (a == "--location-track") {
            auto v = value("--location-track");
            if (!v)
                return false;
            std::string why;
            // The loaded track is kept in the options so that Install need not read the file
            // again. The file name is stored only after loading succeeds, and it is what makes
            // Install choose the track.
            options.track = plat::LocationTrack::LoadFile(*v, &why);
            if (!options.track) {
                error = "--location-track wants a GPX or NMEA track: " + why;
                return false;
            }
            options.trackFile = *v;
        } else if (a == "--location-gpsd") {
            // The address is optional: a following flag is not taken for it.
            if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0)
                options.gpsd = args[++i];
            else
                options.gpsd = std::string();
        } else if (a == "--location-off") {
            // Chooses no provider: Install still sets one up, but with the user's switch off.
            options.turnedOff = true;
        } else {
            rest.push_back(a);
        }
    }
    return true;
}

namespace {
// Stays empty unless the fixed position came from the settings rather than the command line.
std::string defaultPositionInUse;
} // namespace

const std::string& LocationProviderSetup::DefaultPositionInUse() {
    return defaultPositionInUse;
}

// When several sources were given, the order is fixed position, track, gpsd, then the settings.
// The caller must pass error in empty, because without a provider the return value is read from
// it.
bool LocationProviderSetup::Install(const LocationOptions& options, std::string& error) {
    // Cleared before anything can fail, so that a position from an earlier call is not reported
    // for this one.
    defaultPositionInUse.clear();
    plat::JsonValue settings = ServiceSettings::Load(SettingsFileName);
    std::string kind;
    std::string position, trackFile, gpsdHost, gpsdPort;
    if (options.fixedPosition) {
        kind = "fixed";
        position = *options.fixedPosition;
    } else if (options.trackFile) {
        kind = "track";
        trackFile = *options.trackFile;
    } else if (options.gpsd) {
        kind = "gpsd";
        SplitHostPort(*options.gpsd, gpsdHost, gpsdPort);
    } else {
        kind = ServiceSettings::Text(settings, "provider", "none");
        position = ServiceSettings::Text(settings, "position", "");
        trackFile = ServiceSettings::Text(settings, "trackFile", "");
        // A relative track path in the settings counts from the content folder, whatever the
        // working directory is. A path from the command line is used as it was typed.
        if (!trackFile.empty() && std::filesystem::path(trackFile).is_relative())
            trackFile = (std::filesystem::path(plat::Paths::ContentDir()) / trackFile).string();
        gpsdHost = ServiceSettings::Text(settings, "gpsdHost", "localhost");
        gpsdPort = ServiceSettings::Text(settings, "gpsdPort", "2947");
    }
    // Either side can switch location off: the flag wins over "enabled" in the settings, and
    // "enabled": false also holds for a source given on the command line.
    bool enabled = !options.turnedOff && ServiceSettings::Flag(settings, "enabled", true);

    std::shared_ptr<plat::LocationProvider> provider;
    if (kind == "fixed") {
        if (auto fix = plat::FixedLocationProvider::ParsePosition(position)) {
            provider = std::make_shared<plat::FixedLocationProvider>(fix->latitude, fix->longitude);
            // Only a position from the settings is recorded and announced, since a player who
            // typed one already knows it.
            if (!options.fixedPosition) {
                defaultPositionInUse = position;
                plat::Log::Info("location: no position was given; the player stands at " +
                                position +
                                " (settings/location.json). --location LAT,LNG or "
                                "--location-track FILE puts them elsewhere");
            }
        } else {
            error = "location: \"" + position + "\" is no position LAT,LNG";
        }
    } else if (kind == "track") {
        // Copied because the options are const; the copy can then be moved into the provider.
        // Without a loaded track the file from the settings is read, and a failure leaves its
        // reason in error.
        std::optional<plat::LocationTrack> track = options.track;
        if (!track)
            track = plat::LocationTrack::LoadFile(trackFile, &error);
        if (track)
            provider = std::make_shared<plat::TrackLocationProvider>(std::move(*track));
    } else if (kind == "gpsd") {
        provider = std::make_shared<plat::GpsdLocationProvider>(gpsdHost, gpsdPort);
    } else if (kind != "none") {
        error = "location: unknown provider \"" + kind + "\" in settings/location.json";
    }
    // Reached both for "none", which is a valid choice and returns true, and for a source that
    // could not be set up, which returns false. Either way the previous provider is replaced, and
    // the switch is set on whatever is current after that.
    if (!provider) {
        plat::LocationProvider::Install(nullptr);
        plat::LocationProvider::Current().SetEnabledByUser(enabled);
        if (!error.empty())
            plat::Log::Error(error);
        return error.empty();
    }
    // The switch is set before installing, so the new provider does not become current in the
    // wrong state.
    provider->SetEnabledByUser(enabled);
    plat::LocationProvider::Install(provider);
    return true;
}

} // namespace ghostline
