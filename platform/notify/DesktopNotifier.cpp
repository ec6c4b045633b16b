/*
 * Sends notifications by blocking D-Bus calls over a connection that is opened on first use and
 * then kept. Connect picks the address, loads GIO and opens the bus; ServiceAvailable and Notify
 * start from it and give up when it answers null. A failed connection attempt is remembered until
 * SetBusAddress, so a desktop without a bus costs one attempt, while a failed call to the service
 * does not stop the next one from being tried. A channel has to be created before Notify accepts
 * its id.
 */
#include "platform/notify/DesktopNotifier.h"

#include "platform/core/Log.h"

#include <dlfcn.h>
#include <gio/gio.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace plat {

namespace {

// GIO's D-Bus calls, opened with dlopen at the first connection: a start that shows no
// notification maps neither GIO nor GObject and the mount and SELinux libraries they pull in.
// GLib (the variants, the errors) is linked as usual.
struct GioLibrary {
    GDBusConnection* (*newForAddressSync)(const gchar*, GDBusConnectionFlags, GDBusAuthObserver*,
                                          GCancellable*, GError**) = nullptr;
    void (*setExitOnClose)(GDBusConnection*, gboolean) = nullptr;
    GVariant* (*callSync)(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                          GVariant*, const GVariantType*, GDBusCallFlags, gint, GCancellable*,
                          GError**) = nullptr;
    gboolean (*closeSync)(GDBusConnection*, GCancellable*, GError**) = nullptr;
    void (*unref)(gpointer) = nullptr; // GObject's, reached through GIO's own dependency

    // One missing symbol makes the whole library count as absent, so users of Gio() need not test
    // single pointers.
    bool Loaded() const {
        return newForAddressSync && setExitOnClose && callSync && closeSync && unref;
    }
};

// Null when GIO cannot be opened (the caller says so once).
const GioLibrary* Gio() {
    // Filled once per process, so a failed load is not retried. The handle is left open because
    // the pointers lead into the library.
    static const GioLibrary library = [] {
        GioLibrary g;
        if (void* handle = dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL)) {
            g.newForAddressSync = reinterpret_cast<decltype(g.newForAddressSync)>(
                dlsym(handle, "g_dbus_connection_new_for_address_sync"));
            g.setExitOnClose = reinterpret_cast<decltype(g.setExitOnClose)>(
                dlsym(handle, "g_dbus_connection_set_exit_on_close"));
            g.callSync = reinterpret_cast<decltype(g.callSync)>(
                dlsym(handle, "g_dbus_connection_call_sync"));
            g.closeSync = reinterpret_cast<decltype(g.closeSync)>(
                dlsym(handle, "g_dbus_connection_close_sync"));
            g.unref = reinterpret_cast<decltype(g.unref)>(dlsym(handle, "g_object_unref"));
        }
        return g;
    }();
    return library.Loaded() ? &library : nullptr;
}

} // namespace

// Owns one reference to the bus connection. `bus` is set only after Gio() has answered a library,
// so the destructor can use it without a test.
struct DesktopNotifier::Connection {
    GDBusConnection* bus = nullptr;
    ~Connection() {
        if (bus) {
            Gio()->closeSync(bus, nullptr, nullptr);
            Gio()->unref(bus);
        }
    }
};

namespace {

// The session bus without GLib's fall-back of launching one (dbus-launch on X11): a game
// that finds no bus goes on without notifications.
std::string SessionBusAddress() {
    // A variable set to nothing counts as unset.
    if (const char* env = std::getenv("DBUS_SESSION_BUS_ADDRESS"); env && *env)
        return env;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        std::string path = std::string(runtime) + "/bus";
        std::error_code ec;
        // With the error code, a path that cannot be examined reads as absent instead of throwing.
        if (std::filesystem::exists(path, ec))
            return "unix:path=" + path;
    }
    return {};
}

// Takes ownership: the text is copied and the GError freed, so the caller must not use it
// afterwards.
std::string TakeError(GError* error) {
    std::string text = error && error->message ? error->message : "unknown error";
    if (error)
        g_error_free(error);
    return text;
}

} // namespace

DesktopNotifier& DesktopNotifier::Shared() {
    static DesktopNotifier notifier;
    return notifier;
}

// Defined here, where Connection is complete, as the unique_ptr member needs to delete one.
DesktopNotifier::DesktopNotifier() = default;
DesktopNotifier::~DesktopNotifier() = default;

// Registered channels stay. Both flags have to be cleared: connectFailed would keep the new
// address from being tried, and loggedFailure would hide its first failure.
void DesktopNotifier::SetBusAddress(std::string address) {
    busAddress = std::move(address);
    connection.reset();
    connectFailed = false;
    loggedFailure = false;
}

// One flag covers all kinds of failure: once a missing service has been logged, a refused
// notification stays silent until SetBusAddress.
void DesktopNotifier::LogOnce(const std::string& line) {
    if (loggedFailure)
        return;
    loggedFailure = true;
    Log::Warning("notifications: " + line + "; notifications are not shown");
}

DesktopNotifier::Connection* DesktopNotifier::Connect() {
    if (connection)
        return connection.get();
    if (connectFailed)
        return nullptr;
    std::string address = busAddress.empty() ? SessionBusAddress() : busAddress;
    if (address.empty()) {
        connectFailed = true;
        LogOnce("no session bus");
        return nullptr;
    }
    const GioLibrary* gio = Gio();
    if (!gio) {
        connectFailed = true;
        LogOnce("GIO (libgio-2.0.so.0) cannot be loaded");
        return nullptr;
    }
    GError* error = nullptr;
    // Blocks until the connection is authenticated. The message-bus flag adds the Hello exchange
    // that a bus expects before other calls.
    GDBusConnection* bus =
        gio->newForAddressSync(address.c_str(),
                               GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                    G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                               nullptr, nullptr, &error);
    if (!bus) {
        connectFailed = true;
        LogOnce("the session bus " + address + " cannot be reached: " + TakeError(error));
        return nullptr;
    }
    // A bus that goes away must not end the game.
    gio->setExitOnClose(bus, FALSE);
    connection = std::make_unique<Connection>();
    connection->bus = bus;
    return connection.get();
}

bool DesktopNotifier::ServiceAvailable() {
    Connection* c = Connect();
    if (!c)
        return false;
    GError* error = nullptr;
    // This method only returns facts about the service, so asking shows nothing on the screen. A
    // reply other than four strings counts as an error, and the wait ends after CallTimeoutMs.
    GVariant* reply = Gio()->callSync(c->bus, ServiceName, ObjectPath, ServiceName,
                                      "GetServerInformation", nullptr, G_VARIANT_TYPE("(ssss)"),
                                      G_DBUS_CALL_FLAGS_NONE, CallTimeoutMs, nullptr, &error);
    if (!reply) {
        LogOnce("no notification service answers: " + TakeError(error));
        return false;
    }
    g_variant_unref(reply);
    return true;
}

bool DesktopNotifier::CreateChannel(const NotificationChannel& channel) {
    auto same = [&](const NotificationChannel& c) { return c.id == channel.id; };
    std::erase_if(channels, same);
    channels.push_back(channel);
    // The channel stays registered whatever the answer, so Notify can use it if a service appears
    // later.
    return ServiceAvailable();
}

uint32_t DesktopNotifier::Notify(const std::string& channelId, const std::string& title,
                                 const std::string& body) {
    auto it = std::find_if(channels.begin(), channels.end(),
                           [&](const NotificationChannel& c) { return c.id == channelId; });
    // Checked before connecting, and logged on each call rather than through LogOnce.
    if (it == channels.end()) {
        Log::Error("notifications: no channel \"" + channelId + "\"; \"" + title +
                   "\" is not shown");
        return 0;
    }
    Connection* c = Connect();
    if (!c)
        return 0;
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", ChannelHint, g_variant_new_string(it->id.c_str()));
    g_variant_builder_add(&hints, "{sv}", ChannelNameHint, g_variant_new_string(it->name.c_str()));
    // g_variant_new consumes both builders; the actions array is empty but the signature requires
    // it. 0 replaces no earlier notification, "" names no icon, and -1 leaves the display time to
    // the service.
    GVariant* args = g_variant_new("(susssasa{sv}i)", appName.c_str(), 0u, "", title.c_str(),
                                   body.c_str(), &actions, &hints, -1);
    GError* error = nullptr;
    // The call takes over the floating `args`, so only the reply is released here.
    GVariant* reply = Gio()->callSync(c->bus, ServiceName, ObjectPath, ServiceName, "Notify", args,
                                      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, CallTimeoutMs,
                                      nullptr, &error);
    if (!reply) {
        LogOnce("the notification service refused \"" + title + "\": " + TakeError(error));
        return 0;
    }
    uint32_t id = 0;
    g_variant_get(reply, "(u)", &id);
    g_variant_unref(reply);
    return id;
}

} // namespace plat
