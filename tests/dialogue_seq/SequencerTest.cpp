/*
 * Drives a Sequencer by hand, one fixed frame at a time, and checks what it calls and when. The
 * Probe command writes its start, updates, messages and stop into a shared trace, while the
 * fixture notes each reported end with its frame number. Play starts the immediate commands at
 * once, Update moves the clock and starts the timed ones, and SendMessage starts or notifies
 * commands that depend on a message. Further tests call the sequencer back from inside commands
 * and end callbacks, and the last one reads SequencerParams directly.
 */
#include "platform/dialogue/sequencer/Sequencer.h"

#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace plat;

namespace {

// 1/60 has no exact binary form, so a sum of frames can miss a whole second by a tiny amount; the
// tests still expect exact frame numbers.
constexpr double kFrame = 1.0 / 60; // the engine's fixed frame time in headless runs

using Trace = std::vector<std::string>;

// Records what the sequencer does to it. Probe(n) ends itself in its n-th Update; with no
// parameter (or a negative one) it runs until stopped. "@" + name in the trace is its start.
class Probe : public SequencerCommand {
public:
    explicit Probe(Trace& trace) : trace(trace) {}
    void Start(const SequencerParams& params) override {
        // With no parameter this is -1, which the update count never reaches. With 0 the command
        // ends inside Start and gets no Update.
        frames = params.GetInt(0, -1);
        label = params.GetString(1, "p");
        std::string joined;
        for (const std::string& p : params.All())
            joined += (joined.empty() ? "" : ",") + p;
        // Shows the parameters as received, so "Probe(2, a)" leaves "a:start(2,a)" and trimming is
        // visible in the trace.
        trace.push_back(label + ":start(" + joined + ")");
        if (frames == 0)
            End();
    }
    void Update(double) override {
        trace.push_back(label + ":update");
        // Counts up before comparing: Probe(2) gets past its first update with 1 and ends in the
        // second.
        if (++updates == frames)
            End();
    }
    void OnMessage(std::string_view m) override {
        trace.push_back(label + ":msg " + std::string(m));
    }
    // Traced so that a test can tell a cancelled command from one that ended itself, which leaves
    // no stop entry.
    void OnStop() override { trace.push_back(label + ":stop"); }

private:
    Trace& trace;
    std::string label;
    int frames = -1;
    int updates = 0;
};

// Gives each test its own sequencer with Probe registered, an empty trace and a frame counter at
// 0.
struct SequencerTest : ::testing::Test {
    Sequencer seq;
    Trace trace;
    std::vector<SequenceEnd> ends;
    // Number of the frame under way; 0 means that no Step has been made, as during a first Play.
    uint64_t frame = 0;
    // Runs parallel to ends: endFrames[k] is the frame in which ends[k] was reported.
    std::vector<uint64_t> endFrames;

    SequencerTest() {
        seq.RegisterCommand("Probe", [this] { return std::make_unique<Probe>(trace); });
        // This listener hears the end of every sequence played on seq, whereas a callback passed
        // to Play belongs to that one sequence.
        seq.AddEndListener([this](const SequenceEnd& e) {
            ends.push_back(e);
            endFrames.push_back(frame);
        });
    }
    void Step(int n = 1) {
        for (int k = 0; k < n; ++k) {
            // Raised before Update so that callbacks running inside it see the number of the
            // current frame.
            ++frame;
            seq.Update(kFrame);
        }
    }
    // Steps until the sequence's end is reported; the frame of the report, or 0 if none in
    // `limit` frames.
    uint64_t RunToEnd(SequenceHandle h, int limit = 2000) {
        for (int k = 0; k < limit && seq.IsPlaying(h); ++k)
            Step();
        // The frame counts from the start of the test, not from this call: steps made earlier are
        // included.
        return seq.IsPlaying(h) ? 0 : frame;
    }
};

} // namespace

TEST_F(SequencerTest, SequenceEndsOnTheFrameItsLastCommandEnds) {
    struct Case {
        const char* text;
        uint64_t endFrame; // at 60 frames a second
    };
    // Frames are seconds times 60. "Delay(2)@1.5" ends at 3.5 s, frame 210. "Delay(1)@0.5;
    // Delay(0.25)@1" ends with its longer branch at 1.5 s, frame 90, not at 1.25 s. The delay that
    // waits for A starts at 2 s and ends at 2.5 s, frame 150. Texts with nothing to wait for, and
    // delays that are missing, unreadable or negative, end in frame 1.
    const Case cases[] = {
        {"", 1},
        {"   ;  ", 1},
        {"None()", 1},
        {"Delay(0)", 1},
        {"Delay(1)", 60},
        {"Delay(0.5); Delay(1)", 60},
        {"Delay(2)@1.5", 210},
        {"None()@1", 60},
        {"None()@0", 1},
        {"Delay(1)@0.5; Delay(0.25)@1", 90},
        {"SendMessage(A)@2; Delay(0.5)@Message(A)", 150},
        {"Delay(x)", 1},
        {"Delay()", 1},
        {"Delay(-1)", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new sequencer for each row starts with no earlier sequences, and the frame count goes
        // back to 0 with it.
        Sequencer fresh;
        frame = 0;
        uint64_t endedAt = 0;
        SequenceHandle h = fresh.Play(c.text, "test", [&](const SequenceEnd& e) {
            EXPECT_EQ(e.reason, SequenceEndReason::Finished);
            endedAt = frame;
        });
        // Even an empty text is still playing when Play returns, so the caller has the handle
        // before the end is reported.
        EXPECT_TRUE(fresh.IsPlaying(h));
        // 400 frames are well above the longest row, 210. A sequence that never ends leaves
        // endedAt at 0 and fails the comparison instead of hanging the test.
        for (int k = 0; k < 400 && endedAt == 0; ++k) {
            ++frame;
            fresh.Update(kFrame);
        }
        EXPECT_EQ(endedAt, c.endFrame);
        EXPECT_FALSE(fresh.IsPlaying(h));
    }
}

TEST_F(SequencerTest, TimedStartAndFirstUpdateFollowTheSequenceClock) {
    seq.Play("Probe(2, a)@0.5; Probe(1, b)", "test");
    EXPECT_EQ(trace, (Trace{"b:start(1,b)"})); // immediate commands start in Play
    // 29 frames are about 0.483 s, just short of the 0.5 s at which the first command is due. The
    // other one ended in its first update, so frames 2 to 29 add nothing.
    Step(29);
    EXPECT_EQ(trace, (Trace{"b:start(1,b)", "b:update"}));
    trace.clear();
    Step(); // frame 30: 0.5 s
    // Started in frame 30 but not updated in it; its first update comes in frame 31.
    EXPECT_EQ(trace, (Trace{"a:start(2,a)"}));
    Step(3);
    EXPECT_EQ(trace, (Trace{"a:start(2,a)", "a:update", "a:update"}));
    // The second update, in frame 32, ends the last command and so the sequence. The third step
    // made above adds no entry.
    EXPECT_EQ(endFrames, (std::vector<uint64_t>{32}));
}

TEST_F(SequencerTest, CustomCommandEndingItselfGetsNoMoreCalls) {
    SequenceHandle h = seq.Play("Probe(3)", "test");
    EXPECT_EQ(RunToEnd(h), 3u);
    Step(5);
    seq.SendMessage("Anything");
    // Neither the five further frames nor the message reaches the command after its third update.
    EXPECT_EQ(trace, (Trace{"p:start(3)", "p:update", "p:update", "p:update"}));
}

TEST_F(SequencerTest, MessageStartsWaitingCommandsOnceAndNotBeforeIt) {
    SequenceHandle h = seq.Play("Probe(-1, run); Probe(1, late)@Message(Go)", "test");
    Step(10);
    EXPECT_EQ(trace.size(), 11u); // run: start and 10 updates; late has not started
    trace.clear();
    seq.SendMessage("Go");
    // The running command hears it; the one it starts does not.
    EXPECT_EQ(trace, (Trace{"run:msg Go", "late:start(1,late)"}));
    trace.clear();
    seq.SendMessage("Go");
    Step();
    // The second "Go" finds the late command already running, so it is delivered as a message and
    // does not start it again. The update that follows is that command's first and last.
    EXPECT_EQ(trace, (Trace{"run:msg Go", "late:msg Go", "run:update", "late:update"}));
    EXPECT_TRUE(seq.IsPlaying(h)); // run never ends by itself
}

TEST_F(SequencerTest, WaitForMessageHoldsTheSequenceUntilItsMessage) {
    SequenceHandle h = seq.Play("WaitForMessage(SchoolOptSet)", "conversation 3 entry 7");
    // About 16.7 seconds of frames, to show that the wait does not run out by itself.
    Step(1000);
    seq.SendMessage("MsgSeen");
    seq.SendMessage("schooloptset"); // names are case-sensitive
    EXPECT_TRUE(seq.IsPlaying(h));
    seq.SendMessage("SchoolOptSet");
    ASSERT_EQ(ends.size(), 1u); // reported by SendMessage itself
    EXPECT_EQ(ends[0].handle, h);
    EXPECT_EQ(ends[0].context, "conversation 3 entry 7");
    EXPECT_EQ(ends[0].reason, SequenceEndReason::Finished);
    EXPECT_FALSE(seq.IsPlaying(h));
}

TEST_F(SequencerTest, MessageSentDuringStartReachesCommandsStartedInTheSameStep) {
    // A story function may answer at once, from inside the command that asked it.
    seq.RegisterCommand("Ask", [this] {
        struct Ask : SequencerCommand {
            Sequencer& s;
            explicit Ask(Sequencer& s) : s(s) {}
            void Start(const SequencerParams&) override {
                // Sent while this Start is still running, before the WaitForMessage that follows
                // it in the text has been started. The message must be held for commands of the
                // same step, or the first sequence below would wait forever.
                s.SendMessage("Answer");
                End();
            }
        };
        return std::make_unique<Ask>(seq);
    });
    SequenceHandle h1 = seq.Play("Ask(); WaitForMessage(Answer)", "test");
    SequenceHandle h2 = seq.Play("SendMessage(Own); WaitForMessage(Own)", "test");
    SequenceHandle h3 = seq.Play("WaitForMessage(Late); SendMessage(Late)@1", "test");
    // One frame is needed because a sequence does not end in the frame it was played in.
    Step();
    EXPECT_FALSE(seq.IsPlaying(h1));
    EXPECT_FALSE(seq.IsPlaying(h2));
    // The third message is due at 1 s. The Step above was frame 1, so 59 more bring the count to
    // 60.
    EXPECT_EQ(RunToEnd(h3), 60u);
}

TEST_F(SequencerTest, MessagesReachEverySequence) {
    // One sequence is already waiting when the message comes and the other has a command that it
    // starts; a single message must serve both.
    SequenceHandle a = seq.Play("WaitForMessage(PhotoPicked)", "a");
    SequenceHandle b = seq.Play("Probe(0, b)@Message(PhotoPicked)", "b");
    seq.SendMessage("PhotoPicked");
    EXPECT_EQ(trace, (Trace{"b:start(0,b)"}));
    // Both have ended, but not in the frame they were played in.
    EXPECT_TRUE(seq.IsPlaying(a));
    EXPECT_TRUE(seq.IsPlaying(b));
    Step();
    EXPECT_FALSE(seq.IsPlaying(a));
    EXPECT_FALSE(seq.IsPlaying(b));
}

TEST_F(SequencerTest, StopAllCancelsRunningCommandsAndDropsPendingOnes) {
    // Covers the four states a command can be in: running, pending on a message, pending on a
    // time, and already ended, as Probe(1, done) is after the first frame.
    SequenceHandle a = seq.Play("Probe(-1, a); Probe(1, pendingMsg)@Message(Go)", "a");
    SequenceHandle b = seq.Play("Probe(-1, b); Probe(1, pendingTime)@5; Probe(1, done)", "b");
    Step(2);
    trace.clear();
    seq.StopAll();
    EXPECT_EQ(trace, (Trace{"a:stop", "b:stop"})); // "done" had ended: no OnStop
    ASSERT_EQ(ends.size(), 2u);
    // Ends are reported in the order in which the sequences were played.
    EXPECT_EQ(ends[0].handle, a);
    EXPECT_EQ(ends[1].handle, b);
    EXPECT_EQ(ends[0].reason, SequenceEndReason::Stopped);
    EXPECT_EQ(ends[1].reason, SequenceEndReason::Stopped);
    trace.clear();
    // "Go" would start the first pending command, and 400 frames, about 6.7 s, pass the 5 s at
    // which the second was due. Neither may appear.
    seq.SendMessage("Go");
    Step(400);
    seq.StopAll();
    // Stopping a handle that has already ended changes nothing and gives no second report.
    seq.Stop(a);
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(ends.size(), 2u);
    EXPECT_EQ(seq.PlayingCount(), 0u);
}

TEST_F(SequencerTest, StopOneSequenceLeavesTheOthersRunning) {
    SequenceHandle a = seq.Play("Probe(-1, a)", "a");
    SequenceHandle b = seq.Play("Probe(-1, b)", "b");
    seq.Stop(a);
    trace.clear();
    Step();
    EXPECT_EQ(trace, (Trace{"b:update"}));
    EXPECT_FALSE(seq.IsPlaying(a));
    EXPECT_TRUE(seq.IsPlaying(b));
    seq.Stop(SequenceHandle{12345}); // unknown: nothing
    EXPECT_EQ(ends.size(), 1u);
}

TEST_F(SequencerTest, UnknownCommandAndMalformedPartAreLoggedAndSkipped) {
    LogCapture log;
    SequenceHandle h = seq.Play("Nope(1); Delay(1);\n Delay(2; Probe(0)", "conversation 3 entry 7");
    EXPECT_TRUE(log.Contains(
        "sequence of conversation 3 entry 7: line 1, column 1: unknown command 'Nope'; skipped"));
    EXPECT_TRUE(log.Contains("sequence of conversation 3 entry 7: line 2, column 9: expected ')' "
                             "to close the parameters of 'Delay'; skipped"));
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
    EXPECT_EQ(trace, (Trace{"p:start(0)"}));
    EXPECT_EQ(RunToEnd(h), 60u); // the good Delay(1) still runs
}

TEST_F(SequencerTest, BuiltinsWithoutTheirParameterWarnAndEnd) {
    LogCapture log;
    SequenceHandle h = seq.Play("WaitForMessage(); SendMessage( ); Delay(soon)", "entry 9");
    EXPECT_TRUE(log.Contains("sequence of entry 9: line 1, column 1: WaitForMessage: needs a "
                             "message name",
                             LogLevel::Warning));
    EXPECT_TRUE(
        log.Contains("line 1, column 19: SendMessage: needs a message name", LogLevel::Warning));
    EXPECT_TRUE(log.Contains("Delay: 'soon' is no number of seconds", LogLevel::Warning));
    // A WaitForMessage without a name ends at once instead of holding the sequence for a message
    // that could never match.
    EXPECT_EQ(RunToEnd(h), 1u);
}

TEST_F(SequencerTest, ContinueIsDeliveredToTheRunnerAfterPlayReturns) {
    std::vector<std::pair<SequenceHandle, std::string>> continues;
    seq.AddContinueListener(
        [&](SequenceHandle h, const std::string& context) { continues.emplace_back(h, context); });
    SequenceHandle h = seq.Play("Continue(); WaitForMessage(Never)", "entry 1");
    EXPECT_TRUE(continues.empty()); // never inside Play
    // The request made by Continue is kept until this Update, so a runner gets it only once it
    // holds the handle returned by Play.
    Step();
    ASSERT_EQ(continues.size(), 1u);
    EXPECT_EQ(continues[0].first, h);
    EXPECT_EQ(continues[0].second, "entry 1");
    EXPECT_TRUE(seq.IsPlaying(h)); // the rest of the sequence goes on

    // A request whose sequence was stopped before it was delivered is stale.
    seq.Play("Continue(); WaitForMessage(Never)", "entry 2");
    // Stopped between the request and its delivery: the Step below must not pass on a request for
    // a sequence that is gone.
    seq.StopAll();
    Step();
    EXPECT_EQ(continues.size(), 1u);
}

TEST_F(SequencerTest, RunnerMayPlayAndStopFromItsCallbacks) {
    // The runner moves on when a sequence ends: it stops everything and plays the next line.
    int lines = 0;
    // Held in a named std::function and captured by reference so that it can hand itself to Play
    // as the callback of the next line.
    std::function<void(const SequenceEnd&)> next = [&](const SequenceEnd& e) {
        // The reason is tested first, so the ends reported as Stopped by the StopAll below return
        // here without being counted or playing new lines.
        if (e.reason != SequenceEndReason::Finished || ++lines == 3)
            return;
        seq.StopAll();
        seq.Play("Delay(0.5); Probe(-1)@Message(Stop)", "line", next);
        // Its message at 0.5 s starts the Probe of the sequence above, which then never ends, and
        // its own end calls next. The first line and two such rounds take about 66 frames, well
        // within the 200 stepped.
        seq.Play("SendMessage(Stop)@0.5", "line", next);
    };
    seq.Play("Delay(0.1)", "line", next);
    Step(200);
    EXPECT_EQ(lines, 3);
    EXPECT_EQ(seq.PlayingCount(), 1u); // the last "Delay; Probe" pair: Probe waits forever
}

TEST_F(SequencerTest, RunnerPlayingEmptyLinesFromTheEndCallbackShowsOnePerFrame) {
    std::vector<uint64_t> lineFrames;
    std::function<void(const SequenceEnd&)> next = [&](const SequenceEnd&) {
        lineFrames.push_back(frame);
        // Sizes 1 and 3 play an empty text, size 2 plays the one with Continue, and size 4 stops
        // the chain. A line played in the callback of one frame ends in the next, giving frames 1,
        // 2, 3 and 4; without that rule all of them would run through in a single Update.
        if (lineFrames.size() < 4)
            seq.Play(lineFrames.size() % 2 ? "" : "None(); Continue()", "line", next);
    };
    std::vector<uint64_t> continueFrames;
    seq.AddContinueListener(
        [&](SequenceHandle, const std::string&) { continueFrames.push_back(frame); });
    seq.Play("", "line", next);
    Step(10);
    EXPECT_EQ(lineFrames, (std::vector<uint64_t>{1, 2, 3, 4}));
    EXPECT_EQ(continueFrames, (std::vector<uint64_t>{3})); // its line was played in frame 2
}

TEST_F(SequencerTest, CommandMayStopEverythingFromItsOwnStart) {
    seq.RegisterCommand("MoveOn", [this] {
        struct MoveOn : SequencerCommand {
            Sequencer& s;
            Trace& t;
            MoveOn(Sequencer& s, Trace& t) : s(s), t(t) {}
            // Calls back into the sequencer while it is still starting this very command, so the
            // command must stay alive until Start returns.
            void Start(const SequencerParams&) override { s.StopAll(); }
            void OnStop() override { t.push_back("moveOn:stop"); }
        };
        return std::make_unique<MoveOn>(seq, trace);
    });
    SequenceHandle h = seq.Play("Probe(-1); MoveOn()@Message(Go)", "test");
    seq.SendMessage("Go");
    // MoveOn never ends itself, so it counts as running and gets its OnStop too, after the Probe
    // that started before it.
    EXPECT_EQ(trace, (Trace{"p:start(-1)", "p:msg Go", "p:stop", "moveOn:stop"}));
    EXPECT_FALSE(seq.IsPlaying(h));
    Step(3);
    EXPECT_EQ(trace.size(), 4u);
}

TEST_F(SequencerTest, EndFromALaterCallbackIsReportedByTheNextUpdate) {
    // Commands that wait on a story function end from its callback, between frames.
    std::function<void()> callback;
    // Watches the command's lifetime from outside: it expires when the command object is destroyed
    // and does not keep it alive.
    std::weak_ptr<const bool> token;
    seq.RegisterCommand("AskLater", [&] {
        struct AskLater : SequencerCommand {
            std::function<void()>& cb;
            std::weak_ptr<const bool>& token;
            AskLater(std::function<void()>& cb, std::weak_ptr<const bool>& t) : cb(cb), token(t) {}
            void Start(const SequencerParams&) override {
                token = LifetimeToken();
                auto alive = LifetimeToken();
                // The raw this may only be used while the token has not expired, since the
                // callback can outlive the command. The check must come before End.
                cb = [this, alive] {
                    if (!alive.expired())
                        End();
                };
            }
        };
        return std::make_unique<AskLater>(callback, token);
    });
    SequenceHandle h = seq.Play("AskLater()", "test");
    Step(5);
    callback();
    EXPECT_TRUE(ends.empty()); // not from inside the callback
    // End called between frames only marks the command; this Update finds it and reports the
    // sequence as ended.
    Step();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].handle, h);
    EXPECT_FALSE(token.expired());
    Step(); // the ended sequence's commands are destroyed at the start of an Update
    EXPECT_TRUE(token.expired());
    callback(); // a late callback finds the token expired and does nothing
}

TEST_F(SequencerTest, RegisteredCommandReplacesBuiltinAndUnregisterForgetsIt) {
    EXPECT_TRUE(seq.HasCommand("Delay"));
    // A name that is already taken is replaced, which the trace shows: Delay(0) now starts a
    // Probe.
    seq.RegisterCommand("Delay", [this] { return std::make_unique<Probe>(trace); });
    seq.Play("Delay(0)", "test");
    EXPECT_EQ(trace, (Trace{"p:start(0)"}));
    seq.UnregisterCommand("Delay");
    // The replaced builtin does not come back once its replacement is removed, so the next Play
    // treats Delay as unknown.
    EXPECT_FALSE(seq.HasCommand("Delay"));
    LogCapture log;
    seq.Play("Delay(0)", "test");
    EXPECT_TRUE(log.Contains("unknown command 'Delay'"));
}

TEST_F(SequencerTest, MessagesThatAnswerEachOtherForeverAreCutOff) {
    seq.RegisterCommand("Echo", [] {
        struct Echo : SequencerCommand {
            // Answers each message with the same message, which it then hears again. Without a
            // limit, SendMessage would not return and the check of the log would not be reached.
            void OnMessage(std::string_view m) override { SendSequencerMessage(m); }
        };
        return std::make_unique<Echo>();
    });
    seq.Play("Echo()", "test");
    LogCapture log;
    seq.SendMessage("Ping");
    EXPECT_TRUE(log.Contains("sequencer messages keep answering each other"));
}

TEST(SequencerParams, ReadersFallBackOnMissingOrUnreadableValues) {
    SequencerParams p({"30", "Library", "", "true", "FALSE", "1.5", "-2", "x", "1e3", "+4", "0"});
    // -7 is the fallback because no value in the list reads as -7, so getting it back means that
    // reading failed. Booleans are read with both fallbacks: false then true means the value was
    // not understood, equal results mean it was.
    struct Case {
        size_t index;
        double asDouble; // fallback -7
        int asInt;       // fallback -7
        bool boolOrFalse;
        bool boolOrTrue;
    };
    // "1.5" has no int value and falls back instead of being cut to 1, while "1e3" gives 1000 for
    // both number types. "0" reads as false, but "30" is no boolean. Index 99 lies past the end
    // and behaves like a missing value.
    const Case cases[] = {
        {0, 30, 30, false, true}, {1, -7, -7, false, true},  {2, -7, -7, false, true},
        {3, -7, -7, true, true},  {4, -7, -7, false, false}, {5, 1.5, -7, false, true},
        {6, -2, -2, false, true}, {7, -7, -7, false, true},  {8, 1000, 1000, false, true},
        {9, 4, 4, false, true},   {10, 0, 0, false, false},  {99, -7, -7, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_DOUBLE_EQ(p.GetDouble(c.index, -7), c.asDouble);
        EXPECT_EQ(p.GetInt(c.index, -7), c.asInt);
        EXPECT_EQ(p.GetBool(c.index, false), c.boolOrFalse);
        EXPECT_EQ(p.GetBool(c.index, true), c.boolOrTrue);
    }
    EXPECT_EQ(p.GetString(1), "Library");
    EXPECT_EQ(p.GetString(2, "dflt"), "dflt");
    EXPECT_EQ(p.GetString(42, "dflt"), "dflt");
    // An empty parameter counts as missing, both here and for the fallback of GetString.
    EXPECT_FALSE(p.Has(2));
    EXPECT_TRUE(p.Has(0));
}
