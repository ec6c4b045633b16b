/*
 * Runs a program as a child process, reads its standard output by lines and ends it. Start forks
 * with a pipe as the child's stdout; the object keeps the read end in `out`, the process in `pid`,
 * and text not yet returned as a line in `pending`. A pid of -1 means there is no child: Running
 * and Stop set it once the child is reaped, so that a number the system may reuse is not
 * signalled. Destruction and move assignment go through Stop, which can block.
 */
#include "platform/os/ChildProcess.h"

#include <algorithm>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace plat {

ChildProcess::~ChildProcess() {
    Stop();
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid(other.pid), out(other.out), termSent(other.termSent), pending(std::move(other.pending)) {
    // Without this the source's destructor would stop the child that now belongs to this object.
    other.pid = -1;
    other.out = -1;
    other.termSent = false;
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        // Ends the child held so far before its pid and pipe are overwritten.
        Stop();
        pid = other.pid;
        out = other.out;
        termSent = other.termSent;
        pending = std::move(other.pending);
        other.pid = -1;
        other.out = -1;
        other.termSent = false;
    }
    return *this;
}

std::optional<ChildProcess>
ChildProcess::Start(const std::string& program, const std::vector<std::string>& args,
                    const std::vector<std::pair<std::string, std::string>>& env,
                    std::string& error) {
    int pipeFds[2];
    // Close-on-exec keeps the pipe's own descriptors out of executed programs; the copy that dup2
    // puts on stdout does not carry the flag and survives execve.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        error = std::string("no pipe: ") + std::strerror(errno);
        return std::nullopt;
    }
    // Everything the child needs is prepared before fork: after it only async-signal-safe
    // calls are made.
    std::vector<std::string> argvText{program};
    argvText.insert(argvText.end(), args.begin(), args.end());
    // Pointers are taken only once argvText is complete, since growing that vector could move the
    // strings. The array must end in a null pointer.
    std::vector<char*> argv;
    for (std::string& a : argvText)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e)
        envText.emplace_back(*e);
    for (const auto& [name, value] : env)
        envText.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t parent = ::getpid();

    pid_t child = ::fork();
    if (child < 0) {
        error = std::string("cannot start ") + program + ": " + std::strerror(errno);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return std::nullopt;
    }
    // The child leaves this block only through execve or _exit. When execve fails it exits with
    // 127, which Start does not report; ReadLine then meets the end of the output.
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(127); // the game ended before the request took hold
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    // With the parent's write end closed above, the child's end can show up as end of file on the
    // read end.
    ChildProcess p;
    p.pid = child;
    p.out = pipeFds[0];
    return p;
}

std::optional<std::string> ChildProcess::ReadLine(double seconds, std::string& error) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
        // Served before the pipe is looked at, so lines already read come out even after Stop
        // closed it. "a\nb" returns "a" and keeps "b".
        size_t newline = pending.find('\n');
        if (newline != std::string::npos) {
            std::string line = pending.substr(0, newline);
            pending.erase(0, newline + 1);
            return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (out < 0) {
            error = "it has no output";
            return std::nullopt;
        }
        // Looks at least once, so that a short wait (or none) still sees what is there.
        pollfd p{out, POLLIN, 0};
        int ready = ::poll(&p, 1, int(std::max<long long>(left, 0)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            if (left <= 0) {
                error = "it did not answer in time";
                return std::nullopt;
            }
            continue;
        }
        char buffer[512];
        ssize_t n = ::read(out, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // 0 means that no write end is open any more. Text without a final newline stays in
        // `pending` and is not returned.
        if (n <= 0) {
            error = "it ended before saying where it listens";
            return std::nullopt;
        }
        pending.append(buffer, size_t(n));
    }
}

bool ChildProcess::Running() {
    if (pid <= 0)
        return false;
    int status = 0;
    // WNOHANG answers 0 while the child runs; getting the pid back also reaps it. `out` stays
    // open, so remaining output can still be read.
    if (::waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return false;
    }
    return true;
}

// Does not wait, and signals only once, so a Stop after an earlier request goes straight to
// waiting.
void ChildProcess::AskToStop() {
    if (pid > 0 && !termSent) {
        ::kill(pid, SIGTERM);
        termSent = true;
    }
}

namespace {

// Waits up to `ms` for the child to end, woken by its end rather than by polling in steps
// (which cost a step's worth on every quit); false when it still runs.
bool WaitForEnd(int pid, int ms) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid)
        return true;
    // The descriptor turns readable when the process ends. If it cannot be opened it is -1, and
    // the loop sleeps in steps of 1 ms instead.
    const int pidfd = int(::syscall(SYS_pidfd_open, pid, 0));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < deadline) {
        if (pidfd >= 0) {
            pollfd p{pidfd, POLLIN, 0};
            // Raised to at least 1 below, as a negative timeout would make poll wait without
            // limit.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            ::poll(&p, 1, int(std::max<long long>(1, left.count())));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            if (pidfd >= 0)
                ::close(pidfd);
            return true;
        }
    }
    if (pidfd >= 0)
        ::close(pidfd);
    return false;
}

} // namespace

void ChildProcess::Stop() {
    // Closed before the wait, so that a child blocked on a full pipe is released.
    if (out >= 0) {
        ::close(out);
        out = -1;
    }
    if (pid <= 0)
        return;
    AskToStop();
    if (!WaitForEnd(pid, 3000)) { // up to 3 s for a clean end
        // SIGKILL cannot be caught or ignored; the blocking wait then reaps the child, leaving no
        // zombie.
        int status = 0;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    pid = -1;
    termSent = false;
}

// Follows the link Linux keeps to the running program; empty when it cannot be read.
std::string ChildProcess::OwnExecutableDir() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.parent_path().string();
}

} // namespace plat
