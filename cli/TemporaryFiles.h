// The temporary files of one run of the command: each output is written into
// a file of its own beside its target and renamed over the target only when
// complete; an interrupted run removes every one still open.
#pragma once

#include <cstdio>
#include <functional>
#include <mutex>
#include <set>
#include <string>

class TemporaryFiles {
public:
    // Reads the process's file creation mask; make it before any thread.
    TemporaryFiles();

    // Writes `target` through `write`, which fills the stream it is given
    // (false with a reason). The target is replaced only when everything was
    // written; an existing target that is a folder or that the user may not
    // write is left as it was. False with the reason in `error`.
    bool WriteFile(const std::string& target, const std::function<bool(std::FILE*, std::string&)>& write,
                   std::string& error);

    // A private file (mode 0600) in `folder`, removed by Remove or
    // RemoveAll; "" and the reason on failure.
    std::string CreatePrivate(const std::string& folder, const std::string& prefix, std::string& error);
    void Remove(const std::string& path);

    // Removes every temporary file still there and refuses new ones and
    // renames from now on. Returns the number of targets replaced before.
    size_t RemoveAll();
    // The number of targets replaced so far.
    size_t Written();

private:
    // Creates a temporary file; -1 when it cannot (the reason in `error`).
    int Create(const std::string& folder, const std::string& name, std::string& path, std::string& error);

    std::mutex mutex_;
    std::set<std::string> open_;
    bool closed_ = false;
    size_t written_ = 0;
    unsigned fileMode_ = 0644;  // new files: 0666 without the creation mask
};
