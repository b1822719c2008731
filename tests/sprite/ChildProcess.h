// Running a piece of a test in a child process: under a file-size limit, as
// an unprivileged user, or to be killed while it works.
#pragma once

#include "SysUtils.h"

#include <csignal>
#include <cstdint>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace childproc {

// What the child's work ended with: the message of the Exception it threw,
// or Finished when it returned.
struct TOutcome {
    bool Finished = false;
    std::string Message;
};

// Runs Setup and then Work in a forked child and reports how Work ended.
// A child that neither finishes nor throws an Exception is reported with the
// message "crashed".
inline TOutcome Run(const std::function<void()> &Setup, const std::function<void()> &Work)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {false, "no pipe"};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        int code = 2;
        std::string message;
        try {
            if (Setup)
                Setup();
            Work();
            code = 0;
        } catch (const Exception &e) {
            message = e.Message();
            code = 1;
        } catch (...) {
        }
        (void)!::write(pipeFds[1], message.data(), message.size());
        ::_exit(code);
    }
    ::close(pipeFds[1]);
    std::string message;
    char chunk[256];
    for (ssize_t n; (n = ::read(pipeFds[0], chunk, sizeof chunk)) > 0;)
        message.append(chunk, std::size_t(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1)
        return {false, "crashed"};
    return {WEXITSTATUS(status) == 0, message};
}

// Setup: no file of the child may grow past Bytes; a write past the limit
// fails (EFBIG) instead of ending the child.
inline std::function<void()> FileSizeLimit(std::uint64_t Bytes)
{
    return [Bytes] {
        std::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit = {rlim_t(Bytes), rlim_t(Bytes)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    };
}

// Setup: a child run by root gives up its privileges (becomes the user and
// group "nobody", 65534), so that folder permissions bind it too.
inline std::function<void()> Unprivileged()
{
    return [] {
        if (::geteuid() != 0)
            return;
        const gid_t nobody = 65534;
        if (::setgroups(0, nullptr) != 0 || ::setresgid(nobody, nobody, nobody) != 0 ||
            ::setresuid(nobody, nobody, nobody) != 0)
            ::_exit(3);
    };
}

} // namespace childproc
