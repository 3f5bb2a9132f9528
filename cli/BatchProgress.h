// What a batch tells while it runs: a line for each failure, with verbose a
// line for every input (name, result, time, size), and on a terminal a
// progress line (inputs done of all, failures, rate) that the other lines
// pass above.
#pragma once

#include "cli/Convert.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

class BatchProgress {
public:
    // `progressLine`: wanted; it shows only when `messages` is a terminal.
    BatchProgress(std::FILE* messages, size_t total, bool verbose, bool progressLine);

    // One input ended (called from any thread).
    void Finished(const std::string& input, const std::string& output, const ConvertResult& result, double seconds);
    // Takes the progress line away.
    void End();

private:
    void Clear();
    void Draw();

    std::mutex mutex_;
    std::FILE* messages_;
    size_t total_, done_ = 0, failed_ = 0;
    bool verbose_, line_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point start_;
};

// "34.2 kB", "1.5 MB", "812 B".
std::string SizeText(uint64_t bytes);
