// A helper program the game runs beside itself (the local services), started directly with an
// argument vector, never through a shell. It ends with this object (SIGTERM, then SIGKILL if it
// lingers) and with the game: the kernel sends it SIGTERM when the game's process dies.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plat {

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts `program` with `args`, its standard output a pipe to this process and `env`
    // added to the environment. Empty (with `error`) when it cannot be started.
    static std::optional<ChildProcess>
    Start(const std::string& program, const std::vector<std::string>& args,
          const std::vector<std::pair<std::string, std::string>>& env, std::string& error);

    // The first line the program writes (without the newline), waiting at most `seconds`;
    // empty (with `error`) when it ends or stays silent first.
    std::optional<std::string> ReadLine(double seconds, std::string& error);

    bool Running();
    int Pid() const { return pid; }
    // Ends the program and waits for it.
    void Stop();
    // Sends the program its stop signal without waiting, so that several programs end at
    // once; Stop then waits.
    void AskToStop();

    // The folder of the running executable ("/.../build/release/app").
    static std::string OwnExecutableDir();

private:
    int pid = -1;
    int out = -1; // read end of the program's standard output
    bool termSent = false;
    std::string pending;
};

} // namespace plat
