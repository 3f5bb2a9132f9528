/*
 * Reports a batch's progress from several threads. Finished counts an input, prints its line if it
 * failed or verbose is set, and redraws the progress line, all under one mutex. Clear and Draw
 * take no lock themselves and must be called with it held.
 */
#include "cli/BatchProgress.h"

#include <unistd.h>

BatchProgress::BatchProgress(std::FILE* messages, size_t total, bool verbose, bool progressLine)
    : messages_(messages), total_(total), verbose_(verbose),
      line_(progressLine && isatty(fileno(messages)) == 1), start_(std::chrono::steady_clock::now()) {}

void BatchProgress::Clear() {
    if (!shown_) return;
    // Returns to the first column and erases to the end of the line, so a shorter text leaves no
    // remains.
    std::fputs("\r\033[K", messages_);
    shown_ = false;
}

void BatchProgress::Draw() {
    if (!line_) return;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    std::fprintf(messages_, "\r\033[K%zu of %zu done, %zu failed, %.1f files/s", done_, total_, failed_,
                 seconds > 0 ? done_ / seconds : 0.0);
    shown_ = true;
}

void BatchProgress::Finished(const std::string& input, const std::string& output, const ConvertResult& r,
                             double seconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++done_;
    failed_ += r.code != 0;
    if (r.code != 0 || verbose_) {
        // The message takes the place of the progress line, which Draw puts back below it.
        Clear();
        if (r.code != 0 && verbose_)
            std::fprintf(messages_, "plotvane: %s: %s (%.2f s)\n", input.c_str(), r.message.c_str(), seconds);
        else if (r.code != 0)
            std::fprintf(messages_, "plotvane: %s: %s\n", input.c_str(), r.message.c_str());
        else
            std::fprintf(messages_, "plotvane: %s: %s, %.2f s, %s\n", input.c_str(), output.c_str(), seconds,
                         SizeText(r.bytes).c_str());
    }
    Draw();
    std::fflush(messages_);
}

void BatchProgress::End() {
    std::lock_guard<std::mutex> lock(mutex_);
    Clear();
    std::fflush(messages_);
}

std::string SizeText(uint64_t bytes) {
    char text[32];
    // Units step by 1000, not 1024: 34200 bytes read 34.2 kB.
    if (bytes < 1000) std::snprintf(text, sizeof text, "%llu B", static_cast<unsigned long long>(bytes));
    else if (bytes < 1000 * 1000) std::snprintf(text, sizeof text, "%.1f kB", bytes / 1e3);
    else std::snprintf(text, sizeof text, "%.1f MB", bytes / 1e6);
    return text;
}
