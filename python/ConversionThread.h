// The thread that runs the conversions the interpreter's main thread asks
// for, so that the main thread, waiting for one in short slices, can see an
// interrupt (Ctrl-C) and cancel it. One thread for every call keeps the
// off-screen context the library makes once a thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <unistd.h>

class ConversionThread {
public:
    ConversionThread() : owner_(getpid()), thread_([this] { Serve(); }) {}
    ~ConversionThread() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    ConversionThread(const ConversionThread&) = delete;
    ConversionThread& operator=(const ConversionThread&) = delete;

    // False in a process forked from the one that made it: the thread is not there.
    bool Alive() const { return owner_ == getpid(); }

    // Starts `job`; one at a time.
    void Start(std::function<void()> job) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            job_ = std::move(job);
            done_ = false;
        }
        wake_.notify_all();
    }

    // Waits at most `slice` for the job to end; true once it has.
    bool WaitFor(std::chrono::milliseconds slice) {
        std::unique_lock<std::mutex> lock(mutex_);
        return finished_.wait_for(lock, slice, [this] { return done_; });
    }

private:
    void Serve() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || job_; });
            if (stop_) return;
            std::function<void()> job = std::move(job_);
            job_ = nullptr;
            lock.unlock();
            job();
            lock.lock();
            done_ = true;
            finished_.notify_all();
        }
    }

    const pid_t owner_;
    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    std::function<void()> job_;
    bool done_ = true;
    bool stop_ = false;
    std::thread thread_;  // last: it starts once the rest is made
};
