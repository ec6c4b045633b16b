// Notifications on the desktop: the freedesktop notification service
// (org.freedesktop.Notifications) on the session bus, through GDBus.
//
// The desktop has no notification channels; a channel here is a name the game registers once
// and every notification names, carried to the service as the hints "x-ghostline-channel"
// (its id) and "x-ghostline-channel-name". Notify sends at once; scheduling is the game's
// (the notification manager keeps scheduled ones in the save).
//
// A desktop without a session bus or without a notification service is normal (a server, a
// test run): the first failure is logged, later ones are not, and every call answers false.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
};

class DesktopNotifier {
public:
    static constexpr const char* ServiceName = "org.freedesktop.Notifications";
    static constexpr const char* ObjectPath = "/org/freedesktop/Notifications";
    static constexpr const char* ChannelHint = "x-ghostline-channel";
    static constexpr const char* ChannelNameHint = "x-ghostline-channel-name";
    static constexpr int CallTimeoutMs = 2000;

    static DesktopNotifier& Shared();

    DesktopNotifier();
    ~DesktopNotifier();
    DesktopNotifier(const DesktopNotifier&) = delete;
    DesktopNotifier& operator=(const DesktopNotifier&) = delete;

    // The bus to use: a D-Bus address ("unix:path=..."), or empty for the session bus of the
    // environment (DBUS_SESSION_BUS_ADDRESS, else $XDG_RUNTIME_DIR/bus). Drops the connection
    // and the logged-once state, so that the next call connects afresh.
    void SetBusAddress(std::string address);
    // The name shown as the sender ("Ghostline").
    void SetAppName(std::string name) { appName = std::move(name); }

    // Registers a channel (a second one with the same id replaces it). True when a
    // notification service answers on the bus.
    bool CreateChannel(const NotificationChannel& channel);
    const std::vector<NotificationChannel>& Channels() const { return channels; }

    // Shows a notification of the channel now; the service's id for it, or 0 when it could
    // not be shown (no bus, no service, an unknown channel: logged).
    uint32_t Notify(const std::string& channelId, const std::string& title,
                    const std::string& body);

    // True when a notification service answers on the bus.
    bool ServiceAvailable();

private:
    struct Connection;
    Connection* Connect();
    void LogOnce(const std::string& line);

    std::string busAddress;
    std::string appName = "Ghostline";
    std::vector<NotificationChannel> channels;
    std::unique_ptr<Connection> connection;
    bool connectFailed = false;
    bool loggedFailure = false;
};

} // namespace plat
