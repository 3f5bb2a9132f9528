// SIGINT and SIGTERM during a run: the run's conversions are cancelled
// (their flag set; they stop at their next look at it), then the run's
// temporary files are removed, a line says how many outputs were written,
// and the process exits with 128 + the signal's number (130, 143).
#pragma once

#include "cli/TemporaryFiles.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

class InterruptWatch {
public:
    // Blocks the two signals in the calling thread (and so in every thread
    // it starts later) and waits for them on a thread of its own; make it
    // before any other thread. `total` gives the number of outputs of the
    // run, for the line. `cancel` is the run's cancel flag, `running` the
    // number of conversions under way: they are given kStopWait to stop
    // before the files go.
    InterruptWatch(TemporaryFiles& files, std::FILE* messages, std::function<size_t()> total,
                   std::atomic<bool>& cancel, const std::atomic<size_t>& running);
    static constexpr std::chrono::milliseconds kStopWait{1000};
    ~InterruptWatch();
    // Once a signal has cancelled the run: waits for the watch to end the
    // process, so that nothing else is printed or returned meanwhile.
    [[noreturn]] void AwaitEnd();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

private:
    std::thread watcher_;
};
