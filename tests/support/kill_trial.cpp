/*
 * Forks before any write happens, so the SIGKILL ends a copy of the process while the test lives
 * on to look at the files.
 */
#include "support/kill_trial.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace test {

bool killed_at(platform::WriteStep fatal, const std::function<void()>& work,
               std::string_view path) {
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        platform::set_write_fault_hook(
            [fatal, only = std::string(path)](platform::WriteStep step, std::string_view target) {
                if (step == fatal && (only.empty() || target == only)) kill(getpid(), SIGKILL);
                return true;
            });
        work();
        // A child that finishes its work leaves here without running the exit handlers inherited
        // from the test process, and the result is false.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace test
