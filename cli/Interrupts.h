// SIGINT and SIGTERM during a run: the run's temporary files are removed,
// a line says how many outputs were written, and the process exits with
// 128 + the signal's number (130, 143).
#pragma once

#include "cli/TemporaryFiles.h"

#include <cstdio>
#include <functional>
#include <thread>

class InterruptWatch {
public:
    // Blocks the two signals in the calling thread (and so in every thread
    // it starts later) and waits for them on a thread of its own; make it
    // before any other thread. `total` gives the number of outputs of the
    // run, for the line.
    InterruptWatch(TemporaryFiles& files, std::FILE* messages, std::function<size_t()> total);
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

private:
    std::thread watcher_;
};
