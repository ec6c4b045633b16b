#include "tools/story/sim/StorySimulator.h"

#include "app/scene/ARScene.h"
#include "app/scene/MainUIScene.h"
#include "foundation/ESCacheMgr.h"
#include "foundation/GameNotificationMgr.h"
#include "media/AREffectManager.h"
#include "narrative/CharacterManager.h"
#include "narrative/DialogDataManager.h"
#include "narrative/DialogSysUtility.h"
#include "narrative/DialogueSystem.h"
#include "narrative/SimpleDialogSystemTrigger.h"
#include "phone/DialogUICtrler.h"
#include "phone/FriendListUICtrler.h"
#include "phone/MainUIView.h"
#include "phone/MemoryPageCtrler.h"
#include "phone/SettingUICtrler.h"
#include "phone/firstrun/FirstRunPages.h"
#include "platform/core/Log.h"
#include "platform/fs/Paths.h"
#include "platform/localization/Localization.h"
#include "platform/net/HttpClient.h"
#include "platform/time/Clock.h"
#include "platform/ui/Canvas.h"
#include "platform/video/VideoPlayer.h"
#include "school/SceneLoading.h"
#include "school/SchoolEntry.h"
#include "services/CloudVisionManager.h"
#include "services/LocationServiceMgr.h"
#include "story/FunctionsManager.h"
#include "tools/story/sim/ChoicePolicy.h"
#include "tools/story/sim/Duration.h"
#include "tools/story/sim/FirstRunPlayer.h"
#include "tools/story/sim/OutingPlayer.h"
#include "tools/story/sim/SimulatedWorld.h"
#include "tools/story/sim/WaitReport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <unordered_map>

namespace ghostline::story {

namespace {

// A power of two: frame times add up exactly, so that 192 frames make exactly 3 s.
constexpr double kFrame = 1.0 / 64;

double OnGrid(double t) {
    return std::ceil(t / kFrame) * kFrame;
}

class Simulation final : public plat::IConversationListener {
public:
    Simulation(const SimulateOptions& options, ChoicePolicy policy, std::ostream* live)
        : options(options), policy(std::move(policy)), live(live) {}

    SimulationResult Run();

    void OnConversationLine(const plat::Subtitle&) override { lastActivity = elapsed; }
    void OnConversationResponseMenu(const std::vector<plat::Response>&) override {
        menuPending = true;
        lastActivity = elapsed;
    }
    void OnConversationEnd(const plat::ConversationInfo&) override { lastActivity = elapsed; }

private:
    enum class Phase { Unknown, AfterPass, Waiting };

    bool Play(const std::string& dataDir);
    void Emit(const std::string& where, const std::string& text);
    void StepFrame(double dt);
    bool LocationPolled() const;
    bool CanJump() const;
    double NextPlayerTime() const;
    void SnapshotSavedState(bool atStart = true);
    void Observe();
    void Listen();
    void ObservePosts();
    void ObserveHistories();
    void ObserveNotifications();
    void ObserveUnread();
    void ObserveReminders();
    bool VideoPlaying() const;
    void PlayerActs();
    void AnswerMenu();
    void OpenChat(CharacterData& character);
    void LeaveChat();
    void ReportWaits();
    // A new game begins in the game's first language; the player asked for another picks it
    // in the settings once the first run is over.
    void PickLanguage();
    // After the phone's scene was built (at the start, and when the player comes back from
    // a 3D scene): the new store and pages, and what the simulator hooks into them.
    void ConnectPhone();
    void OnSceneChanged(const std::string& next);
    std::string Title(int conversationID) const;
    std::string LineText(const plat::DialogueEntry& entry) const;
    std::vector<CharacterData*> Characters() const;

    const SimulateOptions& options;
    ChoicePolicy policy;
    std::ostream* live;
    bool unflushed = false; // lines written to `live` since its last flush
    SimulationResult result;

    std::shared_ptr<plat::ManualClock> clock;
    plat::Engine* engine = nullptr;
    MainUI* ui = nullptr; // the phone's scene; null while a 3D scene is the active one
    std::unique_ptr<MainUI>* builtUI = nullptr; // the latest phone scene built
    MainUI* connectedUI = nullptr;
    std::unique_ptr<MainUIView>* builtView = nullptr; // its screen, for a first run
    AREffectManager* cards = nullptr;                 // what the player holds printed cards up to
    std::unique_ptr<OutingPlayer> outings;
    SimulatedWorld* world = nullptr;
    std::string nativeFallback;                  // the gallery's picture without --photo
    decltype(StoryHooks::showText) baseShowText; // as the scene's build left it
    std::mt19937_64 forumRng;
    std::vector<ScheduledNotification> reminders; // the pending ones, as last seen
    MainUIView* view = nullptr;                   // the phone's screen, built for a first run only
    std::unique_ptr<FirstRunPlayer> firstRun;
    DialogDataManager* store = nullptr;
    plat::ConversationRunner* runner = nullptr;
    const plat::ConversationDatabase* db = nullptr;

    double elapsed = 0; // story seconds since the start; every frame time is on the 1/64 grid
    uint64_t passesSeen = 0;
    Phase phase = Phase::Unknown;
    double safeUntil = 0; // no routine wakes before this time while Waiting

    int open = -1; // the conversation the player has open
    double lastActivity = 0;
    bool menuPending = false;

    // What the store announced during the frame, reported after it. Only what changed is
    // looked at: a frame costs the same whatever the size of the story.
    std::map<int, size_t> seenHistory;
    std::set<int> grownHistories;
    std::set<int> newPosts;
    std::set<int> seenPosts; // the store announces saved posts again when it starts
    std::vector<NotificationMessage> newNotifications;
    std::vector<CharacterData*> characters; // in friend-list rank, fixed by the content
    std::unordered_map<int, CharacterData*> characterOf; // by conversation
    std::unordered_map<int, size_t> rankOf;              // conversation → index in characters
    bool rescanUnread = true;          // after the start and a reset; otherwise deliveries say who
    std::map<int, double> firstUnread; // conversation → when its unread messages began
    // Chats left while a reply was still to be given → when; the player comes back to answer.
    std::map<int, double> replyPending;
    // The one of them the player opens next, once it has waited long enough (PlayerActs).
    bool waitingChanged = true;
    CharacterData* longestWaiting = nullptr;
    double longestSince = 0;
    size_t longestRank = 0;
};

std::string Simulation::Title(int conversationID) const {
    const plat::Conversation* c = db ? db->FindConversation(conversationID) : nullptr;
    return c ? c->title : std::to_string(conversationID);
}

std::string Simulation::LineText(const plat::DialogueEntry& entry) const {
    return DialogSysUtility::GetSubtitle(*db, entry, false, true)->formattedText.text;
}

std::vector<CharacterData*> Simulation::Characters() const {
    CharacterManager* m = CharacterManager::GetInstanceDirectly();
    if (!m || !m->charDataCollection)
        return {};
    std::vector<CharacterData*> list = m->charDataCollection->charDataList;
    std::stable_sort(list.begin(), list.end(), [](const CharacterData* a, const CharacterData* b) {
        return a->defaultOrder < b->defaultOrder;
    });
    return list;
}

void Simulation::Emit(const std::string& where, const std::string& text) {
    std::string line = options.start.AddSeconds(elapsed).ToString() + "  ";
    if (!where.empty())
        line += "[" + where + "] ";
    line += text;
    if (live) {
        *live << line << '\n';
        unflushed = true;
    }
    result.transcript.push_back(std::move(line));
}

void Simulation::StepFrame(double dt) {
    // A request to an outside service takes real time: while one is on the way the story
    // runs at a few times real time, so that its answer comes seconds later, not hours.
    if (plat::HttpClient::Shared().TransferCount() > 0 ||
        CloudVisionManager::WaitingForLocalService())
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    // A video's pictures are decoded beside the game: a frame gives the decoder a moment,
    // so that the video lasts about as long in story time as it does on the phone.
    else if (VideoPlaying())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    elapsed += dt;
    // The manual clock shows the frame's time while the frame runs.
    clock->Set(options.start.AddSeconds(elapsed));
    engine->Step(dt);
    // Back from a 3D scene: the phone's scene was built anew.
    if (!ui && builtUI->get() != connectedUI && engine->ActiveScene() &&
        engine->ActiveScene()->Name() == SceneNames::MainUI) {
        ConnectPhone();
        SnapshotSavedState(false);
        Listen();
    }
    if (view)
        view->Update();
    ++result.frames;
    Observe();
}

// Only the store's update loop is running, waiting out its period, and no line or menu is
// under way (a chat may be open, idle): the frames up to safeUntil would change nothing but
// the time.
// The location service's poll runs for good once started; it may be jumped over.
bool Simulation::LocationPolled() const {
    return engine->Routines().IsTagRunning(LocationServiceMgr::PollRoutineTag);
}

bool Simulation::CanJump() const {
    return options.fastForward && store && !outings->Busy() && !VideoPlaying() && !menuPending &&
           !runner->IsConversationActive() && phase == Phase::Waiting && passesSeen >= 2 &&
           engine->Routines().RunningCount() <= 1 + (LocationPolled() ? 1 : 0);
}

// The next frame at which the player does something: leaves the open chat once its stay is
// over, or opens one whose messages have waited long enough.
double Simulation::NextPlayerTime() const {
    if (open >= 0)
        return OnGrid(lastActivity + options.staySeconds);
    double next = OnGrid(outings->NextTime());
    for (const auto* waiting : {&firstUnread, &replyPending})
        for (const auto& [conversation, since] : *waiting)
            next = std::min(next, OnGrid(since + options.readAfterSeconds));
    return next;
}

// What the save already holds (a given data folder), so that only what happens from now on
// goes into the transcript. Read before the store starts: its start runs the first pass.
void Simulation::SnapshotSavedState(bool atStart) {
    ESCacheMgr& cache = ESCacheMgr::Instance();
    for (const plat::Conversation& c : db->Conversations()) {
        std::string key = store->esKeyFormat;
        if (size_t at = key.find("{0}"); at != std::string::npos)
            key.replace(at, 3, std::to_string(c.id));
        seenHistory[c.id] = cache.Load<std::vector<int32_t>>(key, {}).size();
    }
    for (int id : cache.Load<std::vector<int32_t>>(DialogDataManager::postOrderKey, {}))
        seenPosts.insert(id);
    if (!atStart) {
        // Back from a 3D scene: the new store may have moved already; what it holds beyond
        // the save is reported at the next frame, and the unread counts are read afresh.
        for (const plat::Conversation& c : db->Conversations())
            grownHistories.insert(c.id);
        rescanUnread = true;
        return;
    }
    for (CharacterData* c : characters)
        if (cache.Load<int32_t>(c->unreadMsgNumKey, 0) > 0)
            firstUnread[c->dialogData.ConversationID()] = 0;
    waitingChanged = true;
}

// The simulator reads the store as the pages do: from its announcements. Subscribed before
// the store starts, so its first pass is seen too.
void Simulation::Listen() {
    DialogStoreEvents& events = store->events;
    events.historyGrew.Subscribe([this](int id) { grownHistories.insert(id); });
    events.postAdded.Subscribe([this](int, int id) { newPosts.insert(id); });
    events.notificationAdded.Subscribe(
        [this](const NotificationMessage& m) { newNotifications.push_back(m); });
    events.resetBegan.Subscribe([this] {
        for (auto& [id, seen] : seenHistory)
            seen = 0;
        seenPosts.clear();
        rescanUnread = true;
    });
}

void Simulation::Observe() {
    if (!store)
        return; // in a 3D scene
    if (store->CompletedPasses() != passesSeen) {
        passesSeen = store->CompletedPasses();
        phase = Phase::AfterPass;
        result.passTimes.push_back(elapsed);
        ObserveReminders();
    } else if (phase == Phase::AfterPass) {
        // The loop has begun its wait in the frame the pass ended or in this one; either way
        // its next pass comes no earlier than one period after the previous frame.
        phase = Phase::Waiting;
        safeUntil = elapsed + store->dialogUpdatePeriod - kFrame;
    }
    if (!store->IsInited())
        return;
    ObservePosts();
    ObserveHistories();
    ObserveNotifications();
    ObserveUnread();
    grownHistories.clear();
}

// The reminders the story functions schedule, and when they come due; looked at once a pass
// (a reminder is due on the game clock, so a pass after its time has shown it).
void Simulation::ObserveReminders() {
    GameNotificationMgr* notifications = GameNotificationMgr::GetInstanceDirectly();
    if (!notifications)
        return;
    std::vector<ScheduledNotification> now = notifications->Pending();
    auto holds = [](const std::vector<ScheduledNotification>& list,
                    const ScheduledNotification& n) {
        return std::find(list.begin(), list.end(), n) != list.end();
    };
    for (const ScheduledNotification& n : reminders)
        if (!holds(now, n))
            Emit("story", "reminder shown: " + n.title + ": " + n.body);
    for (const ScheduledNotification& n : now)
        if (!holds(reminders, n))
            Emit("story", "schedules a reminder for " + n.fireTime.ToString() + ": " + n.body);
    reminders = std::move(now);
}

// A full-page or card video being opened or played: the file is opened and its pictures are
// decoded beside the game, in real time, and the pictures follow the frames as they come; the
// frames come one by one then, so that the video lasts in story time about what it lasts.
bool Simulation::VideoPlaying() const {
    const FunctionsManager* story = FunctionsManager::GetInstanceDirectly();
    const plat::VideoPlayer* page = ui && ui->memories ? ui->memories->videoPlayer : nullptr;
    // A looping video (the card's, which plays on while the card is away) has no end to wait for.
    auto busy = [](const plat::VideoPlayer* p) {
        return p && !p->isLooping && (p->IsPlaying() || p->IsPreparing());
    };
    return busy(page) || busy(story ? story->arVideoPlayer : nullptr);
}

void Simulation::ObservePosts() {
    for (int id : newPosts) {
        if (!seenPosts.insert(id).second)
            continue;
        const plat::DialogueEntry* post = db->FindEntry(id, 0);
        std::string text = "post published by " + DialogSysUtility::GetActorName(*db, id) + ": " +
                           (post ? LineText(*post) : std::string());
        const plat::DateTime dated = store->GetPostTime(store->GetConversationKey(id));
        if (std::abs(dated.SecondsSince(options.start.AddSeconds(elapsed))) >= 1)
            text += " (dated " + dated.ToString() + ")";
        Emit(Title(id), text);
    }
    newPosts.clear();
}

void Simulation::ObserveHistories() {
    for (int id : grownHistories) {
        const std::vector<int32_t>& h = store->GetDialogHistory(id);
        size_t& seen = seenHistory[id];
        if (h.size() <= seen)
            continue;
        const std::string title = Title(id);
        const bool isLive = id == store->CurrentConversationID();
        const bool isPost = DialogSysUtility::IsPostDialog(id);
        for (size_t i = seen; i < h.size(); ++i) {
            const plat::DialogueEntry* e = db->FindEntry(id, h[i]);
            if (!e) {
                Emit(title, "entry " + std::to_string(h[i]) + " (missing from the database)");
                continue;
            }
            std::string text = DialogSysUtility::GetActorName(*db, id, e->id) + ": " + LineText(*e);
            if (DialogSysUtility::IsPlayerExceptions(*e))
                text += " (sent automatically)";
            if (!DialogSysUtility::CanDialogBeShown(*e))
                text += " (passed unseen)"; // recorded, never shown, no message
            else if (!isLive)
                text += isPost ? " (comment)" : " (unread)";
            Emit(title, text);
        }
        seen = h.size();
    }
}

// The store's own notification records, as it added them.
void Simulation::ObserveNotifications() {
    for (const NotificationMessage& m : newNotifications)
        Emit(Title(m.conversationID), "notification: " + m.content);
    newNotifications.clear();
}

// Unread counts rise only with a delivery (its history grows) and fall when a chat opens
// (the player's own step) or at a reset.
void Simulation::ObserveUnread() {
    auto watch = [this](CharacterData& c) {
        const int conversation = c.dialogData.ConversationID();
        if (c.unreadMsgNum > 0 && conversation != open)
            waitingChanged |= firstUnread.try_emplace(conversation, elapsed).second;
        else if (c.unreadMsgNum == 0)
            waitingChanged |= firstUnread.erase(conversation) > 0;
    };
    if (rescanUnread) {
        for (CharacterData* c : characters)
            watch(*c);
        rescanUnread = false;
        return;
    }
    for (int id : grownHistories)
        if (auto it = characterOf.find(id); it != characterOf.end())
            watch(*it->second);
}

void Simulation::PlayerActs() {
    if (firstRun && !firstRun->Done()) {
        firstRun->Act(elapsed);
        if (firstRun->Done() && !options.language.empty())
            PickLanguage();
        return;
    }
    outings->Act(*engine, ui, cards, elapsed, open >= 0);
    if (!store)
        return; // in a 3D scene
    if (open >= 0) {
        if (store->CurrentConversationID() != open) {
            open = -1; // the game closed or switched the chat itself
            return;
        }
        if (menuPending)
            AnswerMenu();
        if (elapsed - lastActivity >= options.staySeconds)
            LeaveChat();
        return;
    }
    // The chat waiting longest, of those waiting as long the one higher in the friend list:
    // if it has not waited long enough, none has. Found again only when the waiting chats
    // changed, so that a frame costs the same however many chats wait.
    if (waitingChanged) {
        waitingChanged = false;
        longestWaiting = nullptr;
        for (const auto* waiting : {&firstUnread, &replyPending})
            for (const auto& [conversation, since] : *waiting) {
                auto it = rankOf.find(conversation);
                if (it == rankOf.end())
                    continue;
                if (!longestWaiting || since < longestSince ||
                    (since == longestSince && it->second < longestRank)) {
                    longestWaiting = characters[it->second];
                    longestSince = since;
                    longestRank = it->second;
                }
            }
    }
    if (longestWaiting && elapsed + 1e-9 >= longestSince + options.readAfterSeconds)
        OpenChat(*longestWaiting);
}

void Simulation::AnswerMenu() {
    menuPending = false;
    const plat::ConversationState* state = runner->CurrentState();
    if (!state || !state->hasResponseMenu || state->pcResponses.empty())
        return;
    std::vector<MenuReply> menu;
    for (const plat::Response& r : state->pcResponses)
        menu.push_back(
            {r.formattedText.text,
             r.destinationEntry && DialogSysUtility::IsPlayerExceptions(*r.destinationEntry)});
    const std::string title = Title(open);
    // A menu of automatic replies only is the game's to answer; it uses up no planned choice.
    const bool onlyAutomatic =
        std::all_of(menu.begin(), menu.end(), [](const MenuReply& r) { return r.automatic; });
    std::string note;
    std::optional<size_t> choice;
    if (!onlyAutomatic)
        choice = policy.Choose(title, open, menu, note);
    if (!note.empty())
        Emit(title, "note: " + note);
    const std::string of = " of " + std::to_string(menu.size());
    if (!choice) {
        Emit(title, "leaves the menu to the game's automatic reply");
        return;
    }
    Emit(title, "chooses reply " + std::to_string(*choice + 1) + of + ": " + menu[*choice].text);
    result.actions.push_back({PlayerAction::Kind::ChooseReply, elapsed, open, *choice});
    runner->ChooseResponse(*choice);
}

void Simulation::OpenChat(CharacterData& character) {
    const int conversation = character.dialogData.ConversationID();
    const bool toAnswer = character.unreadMsgNum == 0 && replyPending.count(conversation);
    Emit(Title(conversation),
         toAnswer ? std::string("opens the chat again to answer")
                  : "opens the chat (" + std::to_string(character.unreadMsgNum) + " unread)");
    firstUnread.erase(conversation);
    replyPending.erase(conversation);
    waitingChanged = true;
    result.actions.push_back({PlayerAction::Kind::OpenChat, elapsed, conversation});
    open = conversation;
    lastActivity = elapsed;
    menuPending = false;
    // As the friend list's entry does when tapped.
    if (FriendEntryCtrler* entry = ui->friendList ? ui->friendList->EntryOf(character) : nullptr)
        entry->ViewMessageButtonPressed();
    else
        store->LoadMessagerDialog(conversation);
    if (store->CurrentConversationID() != conversation) {
        Emit(Title(conversation), "note: the chat did not open");
        open = -1;
    }
}

void Simulation::LeaveChat() {
    Emit(Title(open), "closes the chat");
    // Left before answering (a short --stay, or a menu the game did not answer): the player
    // comes back later, as a player does who sees a question waiting.
    if (JudgeWait(*db, open, store->GetDialogHistory(open)).kind == Wait::Kind::Reply)
        replyPending[open] = elapsed;
    waitingChanged = true;
    result.actions.push_back({PlayerAction::Kind::LeaveChat, elapsed, open});
    // What the chat page does when the player leaves it, whichever way.
    DialogUICtrler* page = DialogSysUtility::IsPostDialog(open) ? ui->postThread : ui->messager;
    if (page)
        page->OnViewLeft();
    open = -1;
    menuPending = false;
}

void Simulation::ConnectPhone() {
    ui = builtUI->get();
    connectedUI = ui;
    view = builtView->get();
    store = ui->store;
    runner = &DialogueSystem::Instance().Runner();
    db = &DialogueSystem::Instance().Database();
    // The scene's build connected the story functions afresh; the text window's hook, which
    // it leaves alone, is put back before it is wrapped again.
    StoryHooks& hooks = FunctionsManager::Instance().hooks;
    hooks.showText = baseShowText;
    SimulatedWorld::ReportStoryFunctions(FunctionsManager::Instance(),
                                         [this](const std::string& text) { Emit("story", text); });
    // The forum's comment trickle, seeded so that a run can be repeated exactly.
    store->randomSource = [this]() { return double(forumRng() >> 11) * 0x1p-53; };
    // The printed cards, held up to the game's own card effects (there is no camera).
    cards = &AddCardEffects(engine->CreateObject("SimulatedCards"));
    // The scene's native pages took the seam over; the simulated player answers them.
    world->AnswerNativeServices(nativeFallback);
}

// Leaving the phone for a 3D scene ends its store and pages; they are built anew from the
// save when the player comes back.
void Simulation::OnSceneChanged(const std::string& next) {
    Emit("", "scene: " + next);
    if (next == SceneNames::MainUI)
        return; // connected once the scene is built (StepFrame)
    if (open >= 0 && runner)
        runner->StopConversation();
    ui = nullptr;
    view = nullptr;
    store = nullptr;
    cards = nullptr;
    open = -1;
    menuPending = false;
}

void Simulation::PickLanguage() {
    plat::Localization& localization = plat::Localization::Shared();
    const std::vector<plat::Language> languages = localization.EnabledLanguages();
    for (size_t i = 0; i < languages.size(); ++i)
        if ((languages[i].code == options.language || languages[i].name == options.language) &&
            ui && ui->settings) {
            ui->settings->languageDropdown.OnValueChanged(int(i));
            Emit("first run", "picks " + languages[i].name + " in the settings");
            return;
        }
}

void Simulation::ReportWaits() {
    for (CharacterData* c : Characters()) {
        const int id = c->dialogData.ConversationID();
        std::string text = DescribeWait(*db, id, store->GetDialogHistory(id));
        if (c->unreadMsgNum > 0)
            text = std::to_string(c->unreadMsgNum) + " unread; then " + text;
        if (id == open)
            text = "chat open; " + text;
        Emit(Title(id), text);
    }
    for (int id : store->AllPostIDs()) {
        if (!store->IsPublished(id))
            Emit(Title(id), DescribeUnpublished(*db, id));
        else
            Emit(Title(id), "comments: " + DescribeWait(*db, id, store->GetDialogHistory(id)));
    }
}

bool Simulation::Play(const std::string& dataDir) {
    const std::string contentDir =
        options.contentDir.empty() ? plat::Paths::ContentDir() : options.contentDir;
    // The scene reads its sounds, pictures and settings from the content folder as the game
    // does (the game sets it from --content): this run's content, not the built-in one.
    const std::string previousContentDir = plat::Paths::ContentDir();
    struct RestoreContentDir {
        const std::string& dir;
        ~RestoreContentDir() { plat::Paths::SetContentDir(dir); }
    } restoreContentDir{previousContentDir};
    plat::Paths::SetContentDir(contentDir);
    GameContent content = GameContent::Load(contentDir);
    if (!content.Ok()) {
        result.exitCode = 1;
        result.problems.push_back("the content in " + contentDir + " has faults:");
        for (const std::string& line : content.errors)
            result.problems.push_back("  " + line);
        return false;
    }
    plat::Localization& localization = plat::Localization::Shared();
    const std::string previousLanguage = localization.CurrentLanguageCode();
    struct RestoreLanguage {
        plat::Localization& l;
        const std::string& code;
        ~RestoreLanguage() {
            if (!code.empty())
                l.SetCurrentLanguage(code);
        }
    } restoreLanguage{localization, previousLanguage};
    if (!options.language.empty() && !localization.SetCurrentLanguage(options.language)) {
        result.exitCode = 2;
        result.problems.push_back("--language: the content has no language '" + options.language +
                                  "'");
        return false;
    }

    SimulatedWorld world;
    if (std::string error; !world.Install(options, error)) {
        result.exitCode = 2;
        result.problems.push_back(error);
        return false;
    }

    clock = std::make_shared<plat::ManualClock>(options.start);
    plat::ScopedClock scopedClock(clock);
    std::unique_ptr<MainUI> mainUI; // outlives the engine: its panels are used until quit
    plat::Engine theEngine;
    engine = &theEngine;
    // A new player's first run needs its pages on a screen (headless: nothing is drawn).
    std::unique_ptr<MainUIView> phoneView;
    std::unique_ptr<FirstRunView> firstRunView;
    theEngine.RegisterScene("MainUI", [&](plat::Engine& e, plat::Scene&) {
        MainUIOptions sceneOptions;
        sceneOptions.dataDir = dataDir;
        sceneOptions.firstRun = options.firstRun;
        mainUI = BuildMainUI(e, content, sceneOptions);
        if (options.firstRun) {
            auto& canvas = e.CreateObject("Canvas").AddComponent<plat::ui::Canvas>();
            phoneView = BuildMainUIView(canvas, *mainUI);
            firstRunView = BuildFirstRunView(canvas, *phoneView->root, *mainUI);
        }
    });
    // The 3D school and the living room, as the game registers them; the player's steps
    // in them come from the choices file's "when" lines.
    SchoolScenesOptions schoolOptions;
    schoolOptions.contentDir = contentDir;
    schoolOptions.showFailure = [this](const std::string& message) {
        Emit("", "error: " + message);
        result.problems.push_back(message);
    };
    SchoolEntry::RegisterScenes(theEngine, schoolOptions);
    const int sceneChanged = theEngine.OnActiveSceneChanged(
        [this](const std::string&, plat::Scene& next) { OnSceneChanged(next.Name()); });
    builtUI = &mainUI;
    builtView = &phoneView;
    outings = std::make_unique<OutingPlayer>(
        policy.Outings(), [this](const std::string& text) { Emit("player", text); });
    theEngine.LoadScene("MainUI");
    if (options.firstRun) {
        firstRun = std::make_unique<FirstRunPlayer>(
            *mainUI, [this](const std::string& text) { Emit("first run", text); });
        firstRun->SkipIntro();
    }
    this->world = &world;
    nativeFallback = options.firstRun ? contentDir + "/pictures/Images/PlayerPortrait.png" : "";
    forumRng.seed(options.seed);
    baseShowText = FunctionsManager::Instance().hooks.showText;
    ConnectPhone();
    runner->AddListener(this);
    characters = Characters();
    for (size_t i = 0; i < characters.size(); ++i) {
        characterOf[characters[i]->dialogData.ConversationID()] = characters[i];
        rankOf[characters[i]->dialogData.ConversationID()] = i;
    }
    SnapshotSavedState();
    Listen();

    // The game starts the location service as it starts up; a track is replayed from then.
    if (options.location || options.locationTrack)
        LocationServiceMgr::Instance().EnableService([](const std::optional<std::string>&) {});
    Emit("", "simulation starts: " + contentDir + ", for " +
                 FormatDuration(options.durationSeconds) + ", opening chats " +
                 FormatDuration(options.readAfterSeconds) + " after their first unread message");
    const double end = options.durationSeconds;
    while (elapsed < end) {
        double dt = kFrame;
        if (CanJump()) {
            const double target = std::min({safeUntil, NextPlayerTime(), end});
            if (target - elapsed > kFrame)
                dt = target - elapsed;
        }
        StepFrame(dt);
        PlayerActs();
        // Once a frame, not once a line: the lines of a frame show together.
        if (unflushed) {
            *live << std::flush;
            unflushed = false;
        }
    }
    Emit("", "simulation ends; where each conversation waits:");
    ReportWaits();
    if (live)
        *live << std::flush;

    runner->RemoveListener(this);
    theEngine.RemoveActiveSceneChanged(sceneChanged);
    theEngine.Quit();
    engine = nullptr;
    view = nullptr;
    firstRun.reset();
    return true;
}

SimulationResult Simulation::Run() {
    std::string dataDir = options.dataDir;
    const bool temporary = dataDir.empty();
    if (temporary) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ghostline-story-XXXXXX").string();
        // mkdtemp fills in the X's in place.
        if (!mkdtemp(pattern.data())) {
            result.exitCode = 4;
            result.problems.push_back("cannot make a temporary data folder in " +
                                      std::filesystem::temp_directory_path().string());
            return result;
        }
        dataDir = pattern;
    } else if (!plat::Paths::EnsureDir(dataDir)) {
        result.exitCode = 4;
        result.problems.push_back("cannot make the data folder " + dataDir);
        return result;
    }
    plat::Paths::SetDataDirOverride(dataDir);

    // Errors the game logs while playing are faults of the content (a Lua error in a
    // condition, a broken sequence): they go into the transcript and fail the run.
    plat::Log::SetStderrEnabled(false);
    const int sink = plat::Log::AddSink([this](const plat::LogLine& line) {
        if (line.level != plat::LogLevel::Error)
            return;
        result.problems.push_back(line.text);
        Emit("", "error: " + line.text);
    });
    const bool played = Play(dataDir);
    plat::Log::RemoveSink(sink);
    plat::Log::SetStderrEnabled(true);
    plat::Paths::SetDataDirOverride("");
    if (temporary) {
        std::error_code ignored;
        std::filesystem::remove_all(dataDir, ignored);
    }
    if (played && !result.problems.empty())
        result.exitCode = 1;
    return result;
}

} // namespace

SimulationResult Simulate(const SimulateOptions& options, std::ostream* live) {
    std::string error;
    std::optional<ChoicePolicy> policy = ChoicePolicy::Parse(options.choices, error);
    if (!policy) {
        SimulationResult r;
        r.exitCode = 2;
        r.problems.push_back(error);
        return r;
    }
    Simulation simulation(options, std::move(*policy), live);
    return simulation.Run();
}

} // namespace ghostline::story
