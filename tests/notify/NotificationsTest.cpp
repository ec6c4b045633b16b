// Notifications on a session bus of the test's own (dbus-daemon started here) with a small
// notification server that records the Notify calls.
#include "foundation/AppDataManager.h"
#include "foundation/ESCacheMgr.h"
#include "foundation/GameNotificationMgr.h"
#include "platform/notify/DesktopNotifier.h"
#include "story/FunctionsManager.h"
#include "story/StoryOperations.h"

#include "tests/modes/ModesHarness.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace ghostline;

namespace {

// One Notify call as the server received it. The channel fields come from the hints and stay empty
// when the sender gave none.
struct Recorded {
    std::string app, title, body, channel, channelName;
};

// GDBus checks incoming arguments against these signatures before it calls the handler, so Call
// can unpack them without checking. The input types here must stay in step with the format string
// there.
const char* kIntrospection = R"(<node><interface name="org.freedesktop.Notifications">
  <method name="Notify">
    <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
    <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
    <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
    <arg type="u" direction="out"/>
  </method>
  <method name="GetServerInformation">
    <arg type="s" direction="out"/><arg type="s" direction="out"/>
    <arg type="s" direction="out"/><arg type="s" direction="out"/>
  </method>
</interface></node>)";

// dbus-daemon for this test only, and the recording server on it in its own thread.
class SessionBus {
public:
    // Starts the daemon and learns its address through a pipe. On failure the address stays empty,
    // which SetUp turns into a failed test.
    SessionBus() {
        int out[2];
        if (pipe(out) != 0)
            return;
        daemon = fork();
        if (daemon == 0) {
            // It ends with the test even when the test dies on the way: a daemon left behind
            // keeps the test's output open, and the test runner waits for it.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            // --print-address=1 writes to descriptor 1, so the pipe has to take the place of
            // standard output before the exec.
            dup2(out[1], 1);
            close(out[0]);
            execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address=1",
                   nullptr);
            // Reached only when the exec fails. _exit skips the exit handlers and stream buffers
            // that the fork copied from the test process.
            _exit(127);
        }
        // The parent must drop its own write end: otherwise read would never see the end of the
        // pipe when the child dies without printing, and would block forever.
        close(out[1]);
        char buffer[512];
        // Blocks until the daemon prints its address. One byte of the buffer is kept back for the
        // terminating zero.
        ssize_t n = read(out[0], buffer, sizeof buffer - 1);
        close(out[0]);
        if (n > 0) {
            buffer[n] = 0;
            address = buffer;
            while (!address.empty() && (address.back() == '\n' || address.back() == '\r'))
                address.pop_back();
        }
    }
    // The server goes first, while its bus is still there to close the connection properly. The
    // check on the pid matters: kill with -1 would signal every process the user may signal.
    // waitpid then reaps the child.
    ~SessionBus() {
        StopServer();
        if (daemon > 0) {
            kill(daemon, SIGTERM);
            waitpid(daemon, nullptr, 0);
        }
    }

    void StartServer() {
        // A context of its own keeps the server's dispatching apart from the default main context
        // of the process.
        context = g_main_context_new();
        loop = g_main_loop_new(context, FALSE);
        std::mutex m;
        bool ready = false;
        std::condition_variable cv;
        server = std::thread([&, this] {
            // GDBus delivers method calls to the context that is thread-default when the object is
            // registered, so this has to come before the registration below.
            g_main_context_push_thread_default(context);
            GError* error = nullptr;
            bus = g_dbus_connection_new_for_address_sync(
                address.c_str(),
                GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                     G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, &error);
            if (bus) {
                GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
                static const GDBusInterfaceVTable vtable = {
                    &SessionBus::Call, nullptr, nullptr, {}};
                g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications",
                                                  info->interfaces[0], &vtable, this, nullptr,
                                                  nullptr);
                // The registration holds its own reference to the interface description, so the
                // parsed tree can go now.
                g_dbus_node_info_unref(info);
                // The name is requested after the object is registered, so a client that finds the
                // service also finds its Notify method.
                GVariant* reply = g_dbus_connection_call_sync(
                    bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                    "RequestName", g_variant_new("(su)", "org.freedesktop.Notifications", 0u),
                    nullptr, G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
                if (reply)
                    g_variant_unref(reply);
            }
            {
                // Set even when the connection failed, so that StartServer returns in that case
                // too. Calls that arrive before the loop runs wait in the context's queue.
                std::lock_guard lock(m);
                ready = true;
            }
            cv.notify_one();
            g_main_loop_run(loop);
            if (bus) {
                g_dbus_connection_close_sync(bus, nullptr, nullptr);
                g_object_unref(bus);
            }
            g_main_context_pop_thread_default(context);
        });
        std::unique_lock lock(m);
        // Holds the test back until the server has made its attempt to take the name. The
        // predicate covers a server that was ready before the wait began.
        cv.wait(lock, [&] { return ready; });
    }
    // Does nothing if StartServer was never called, as in the test without a service. Loop and
    // context are released after the join because the thread uses them until it ends.
    void StopServer() {
        if (!server.joinable())
            return;
        g_main_loop_quit(loop);
        server.join();
        g_main_loop_unref(loop);
        g_main_context_unref(context);
    }
    // Returns a copy taken under the lock, since the server thread may append while the test looks
    // at the result.
    std::vector<Recorded> Calls() {
        std::lock_guard lock(callsMutex);
        return calls;
    }

    std::string address;

private:
    static void Call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                     const gchar* method, GVariant* params, GDBusMethodInvocation* invocation,
                     gpointer self) {
        auto* bus = static_cast<SessionBus*>(self);
        // Answered but not recorded, so the counts the tests check are of Notify calls alone.
        if (g_strcmp0(method, "GetServerInformation") == 0) {
            g_dbus_method_invocation_return_value(
                invocation, g_variant_new("(ssss)", "recorder", "test", "1", "1.2"));
            return;
        }
        const gchar *app, *icon, *title, *body;
        guint32 replaces;
        GVariant *actions, *hints;
        gint32 timeout;
        // "&s" borrows the strings from params, while "@" hands over new references to actions and
        // hints, which are released below.
        g_variant_get(params, "(&su&s&s&s@as@a{sv}i)", &app, &replaces, &icon, &title, &body,
                      &actions, &hints, &timeout);
        Recorded r{app, title, body, "", ""};
        const gchar* text = nullptr;
        // The text found points into hints, so it is copied into the record before hints is
        // released.
        if (g_variant_lookup(hints, plat::DesktopNotifier::ChannelHint, "&s", &text))
            r.channel = text;
        if (g_variant_lookup(hints, plat::DesktopNotifier::ChannelNameHint, "&s", &text))
            r.channelName = text;
        g_variant_unref(actions);
        g_variant_unref(hints);
        // The record is stored before the reply is sent, so a sender that waits for its answer can
        // look at Calls() straight afterwards. The size after the push serves as the id: the first
        // call gets 1, and 0 is never handed out.
        std::lock_guard lock(bus->callsMutex);
        bus->calls.push_back(r);
        g_dbus_method_invocation_return_value(invocation,
                                              g_variant_new("(u)", guint32(bus->calls.size())));
    }

    pid_t daemon = -1;
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    GDBusConnection* bus = nullptr;
    std::thread server;
    std::mutex callsMutex;
    std::vector<Recorded> calls;
};

// The bus is a member, so it is running before SetUp and outlives TearDown: the process-wide
// notifier is reset before its daemon stops.
class Notifications : public ::testing::Test {
protected:
    SessionBus bus;
    void SetUp() override {
        ASSERT_FALSE(bus.address.empty()) << "dbus-daemon did not start";
        plat::DesktopNotifier::Shared().SetBusAddress(bus.address);
    }
    void TearDown() override { plat::DesktopNotifier::Shared().SetBusAddress(""); }
};

} // namespace

TEST_F(Notifications, TheChannelAndAnImmediateNotificationArriveWithTheirTexts) {
    bus.StartServer();
    EXPECT_TRUE(GameNotificationMgr::CreateDefaultChannel());
    ASSERT_EQ(plat::DesktopNotifier::Shared().Channels().size(), 1u);
    EXPECT_EQ(plat::DesktopNotifier::Shared().Channels()[0].description, "Generic notifications");
    EXPECT_TRUE(GameNotificationMgr::SendNow("小雅", "明天下午三點，圖書館見。"));
    std::vector<Recorded> calls = bus.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].title, "小雅");
    EXPECT_EQ(calls[0].body, "明天下午三點，圖書館見。");
    EXPECT_EQ(calls[0].channel, AppDataManager::channelID);
    EXPECT_EQ(calls[0].channelName, "Default Game Channel");
    EXPECT_EQ(calls[0].app, "Ghostline");
}

TEST_F(Notifications, WithoutANotificationServiceNothingIsShownAndTheGameGoesOn) {
    // The bus runs, but nobody owns the notification service's name.
    EXPECT_FALSE(GameNotificationMgr::CreateDefaultChannel());
    // Two ways to fail: first a live bus without the service, then a socket path that cannot be
    // reached. Both must come back as false.
    EXPECT_FALSE(GameNotificationMgr::SendNow("title", "body"));
    plat::DesktopNotifier::Shared().SetBusAddress("unix:path=/nonexistent/bus");
    EXPECT_FALSE(GameNotificationMgr::SendNow("title", "body"));
}

TEST_F(Notifications, AMeetingMissedWhileTheGameWasClosedIsShownOnceAtTheNextStart) {
    bus.StartServer();
    ghostline::testing::ModesHarness h;
    const plat::DateTime at = ghostline::testing::ModesHarness::kStart.AddSeconds(3600);
    // The meeting time is stored under a key, and the message to the manager carries that key
    // rather than the time itself.
    ESCacheMgr::Instance().Save("MeetAtLibraryTime_detail", at);
    h.Story().SendToManager(StoryOperations::ScheduleMeetAtLoc, {"MeetAtLibraryTime_detail"});
    h.Run(60);
    EXPECT_TRUE(bus.Calls().empty()) << "not before its time";

    h.Restart(2 * 3600); // closed for two hours: the meeting time passes meanwhile
    h.Frame();
    ASSERT_EQ(bus.Calls().size(), 1u);
    EXPECT_EQ(bus.Calls()[0].channel, AppDataManager::channelID);
    h.Run(5);
    // A further restart shows that the delivery is remembered across runs: the count stays at one
    // and nothing is left pending.
    h.Restart(60);
    h.Run(5);
    EXPECT_EQ(bus.Calls().size(), 1u) << "shown once";
    EXPECT_TRUE(GameNotificationMgr::Instance().Pending().empty());
}

TEST_F(Notifications, AReminderIsShownAtItsTimeWhileTheGameRuns) {
    bus.StartServer();
    ghostline::testing::ModesHarness h;
    // Scheduled with the later one first, so the order of arrival has to follow the times. The
    // runs end at 299, 301 and 601 seconds, just before the first, just after it and just after
    // the second.
    h.Story().SendNotification("title", "at ten past",
                               ghostline::testing::ModesHarness::kStart.AddSeconds(600));
    h.Story().SendNotification("title", "at five past",
                               ghostline::testing::ModesHarness::kStart.AddSeconds(300));
    h.Run(299);
    EXPECT_TRUE(bus.Calls().empty());
    h.Run(2);
    ASSERT_EQ(bus.Calls().size(), 1u);
    EXPECT_EQ(bus.Calls()[0].body, "at five past");
    h.Run(300);
    ASSERT_EQ(bus.Calls().size(), 2u);
    EXPECT_EQ(bus.Calls()[1].body, "at ten past");
}
