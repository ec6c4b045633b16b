#include "platform/dialogue/sequencer/SequencerBuiltins.h"

#include "platform/dialogue/sequencer/Sequencer.h"

namespace plat {

namespace {

// Frame times summed up must reach the written duration on the frame that reaches it.
constexpr double kTimeSlack = 1e-9;

// Delay(seconds): ends once that much game time has passed after its start.
class DelayCommand : public SequencerCommand {
public:
    void Start(const SequencerParams& params) override {
        duration = params.GetDouble(0, -1);
        if (duration < 0) {
            LogWarning(params.Has(0) ? "'" + params.GetString(0) + "' is no number of seconds"
                                     : std::string("needs a number of seconds"));
            End();
        }
    }
    void Update(double deltaTime) override {
        elapsed += deltaTime;
        if (elapsed + kTimeSlack >= duration)
            End();
    }

private:
    double duration = 0;
    double elapsed = 0;
};

// SendMessage(name): sends the message and ends.
class SendMessageCommand : public SequencerCommand {
public:
    void Start(const SequencerParams& params) override {
        if (params.Has(0))
            SendSequencerMessage(params.GetString(0));
        else
            LogWarning("needs a message name");
        End();
    }
};

// WaitForMessage(name): ends when the message arrives.
class WaitForMessageCommand : public SequencerCommand {
public:
    void Start(const SequencerParams& params) override {
        message = params.GetString(0);
        if (message.empty()) {
            LogWarning("needs a message name");
            End();
        }
    }
    void OnMessage(std::string_view received) override {
        if (received == message)
            End();
    }

private:
    std::string message;
};

// Continue(): asks the conversation runner to go on now, and ends.
class ContinueCommand : public SequencerCommand {
public:
    void Start(const SequencerParams&) override {
        RequestContinue();
        End();
    }
};

// None(): nothing; ends at once.
class NoneCommand : public SequencerCommand {
public:
    void Start(const SequencerParams&) override { End(); }
};

template <class T> Sequencer::CommandFactory Make() {
    return [] { return std::make_unique<T>(); };
}

} // namespace

void RegisterBuiltinSequencerCommands(Sequencer& sequencer) {
    sequencer.RegisterCommand("Delay", Make<DelayCommand>());
    sequencer.RegisterCommand("SendMessage", Make<SendMessageCommand>());
    sequencer.RegisterCommand("WaitForMessage", Make<WaitForMessageCommand>());
    sequencer.RegisterCommand("Continue", Make<ContinueCommand>());
    sequencer.RegisterCommand("None", Make<NoneCommand>());
}

} // namespace plat
