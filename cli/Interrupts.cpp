#include "cli/Interrupts.h"

#include <csignal>
#include <pthread.h>
#include <unistd.h>

namespace {

// The signals waited for: the two that end a run, and the one that ends the
// watch itself.
sigset_t WatchedSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGUSR1);
    return set;
}

}  // namespace

InterruptWatch::InterruptWatch(TemporaryFiles& files, std::FILE* messages, std::function<size_t()> total,
                               std::atomic<bool>& cancel, const std::atomic<size_t>& running) {
    const sigset_t set = WatchedSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    watcher_ = std::thread([&files, messages, total, set, &cancel, &running] {
        int signal = 0;
        if (sigwait(&set, &signal) != 0 || signal == SIGUSR1) return;
        cancel = true;
        const auto until = std::chrono::steady_clock::now() + kStopWait;
        while (running > 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const size_t written = files.RemoveAll();
        std::fprintf(messages, "\nplotvane: interrupted: %zu of %zu written\n", written, total());
        std::fflush(messages);
        _exit(128 + signal);
    });
}

void InterruptWatch::AwaitEnd() {
    watcher_.join();  // the watcher ends the process
    _exit(130);
}

InterruptWatch::~InterruptWatch() {
    pthread_kill(watcher_.native_handle(), SIGUSR1);
    watcher_.join();
    // The signals stay blocked: the process ends soon after the run, and a
    // signal arriving now waits for that.
}
