/*
 * Writes each output into a hidden file in the target's own folder and renames it over the target
 * once complete. open_ lists the temporary paths still to be removed; one mutex guards it together
 * with closed_ and written_. RemoveAll sets closed_, after which Create and the final rename
 * refuse, so a thread still writing cannot bring a target into place after the count was returned.
 * Devices and pipes skip all this and are written directly.
 */
#include "cli/TemporaryFiles.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    // A slash at index 0 is the root folder; cutting the path there would leave an empty name.
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string SystemError(int error) { return std::strerror(error); }

// Used for devices and pipes, which a rename would replace with a plain file.
bool WriteInPlace(const std::string& target, const std::function<bool(std::FILE*, std::string&)>& write,
                  std::string& error) {
    std::FILE* file = std::fopen(target.c_str(), "wb");
    if (!file) {
        error = SystemError(errno);
        return false;
    }
    bool ok = write(file, error);
    if (ok && (std::fflush(file) != 0 || std::ferror(file))) {
        error = SystemError(errno);
        ok = false;
    }
    // Buffered bytes may fail only at the flush or the close, so both are checked; a reason given
    // earlier is kept.
    if (std::fclose(file) != 0 && ok) {
        error = SystemError(errno);
        ok = false;
    }
    return ok;
}

}  // namespace

TemporaryFiles::TemporaryFiles() {
    // umask can only be read by setting it, so the old mask goes back at once. A mask of 022 gives
    // new files mode 0644.
    const mode_t mask = umask(022);
    umask(mask);
    fileMode_ = 0666 & ~unsigned(mask);
}

int TemporaryFiles::Create(const std::string& folder, const std::string& name, std::string& path,
                           std::string& error) {
    // A hidden name beside the target, short enough for any file system.
    std::string pattern = folder + "/." + name.substr(0, 180) + ".XXXXXX";
    // mkstemp writes the final name over the X's, so it needs a writable buffer with its own
    // terminator.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // Held from the check of closed_ to the insertion, so that RemoveAll cannot run between making
    // the file and listing it.
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) {
        error = "interrupted";
        return -1;
    }
    const int fd = mkstemp(buffer.data());
    if (fd < 0) {
        error = SystemError(errno);
        return -1;
    }
    path = buffer.data();
    open_.insert(path);
    return fd;
}

bool TemporaryFiles::WriteFile(const std::string& target, const std::function<bool(std::FILE*, std::string&)>& write,
                               std::string& error) {
    // What is there already decides whether it may be replaced at all.
    unsigned mode = fileMode_;
    std::string real = target;
    struct stat st;
    if (stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            error = SystemError(EISDIR);
            return false;
        }
        // A rename needs write permission on the folder only, so without this check a read-only
        // target would be replaced.
        if (access(target.c_str(), W_OK) != 0) {
            error = SystemError(errno);
            return false;
        }
        if (!S_ISREG(st.st_mode)) {  // a device or a pipe
            if (!WriteInPlace(target, write, error)) return false;
            std::lock_guard<std::mutex> lock(mutex_);
            ++written_;
            return true;
        }
        mode = st.st_mode & 07777;
        // A link is followed: the file it names is replaced, the link stays.
        if (char* resolved = realpath(target.c_str(), nullptr)) {
            real = resolved;
            std::free(resolved);
        }
    }
    std::string temporary;
    // The folder is that of the resolved file, since rename works only within one file system.
    const int fd = Create(FolderOf(real), NameOf(real), temporary, error);
    if (fd < 0) return false;
    std::FILE* file = fdopen(fd, "wb");
    if (!file) {
        error = SystemError(errno);
        close(fd);
        Remove(temporary);
        return false;
    }
    bool ok = write(file, error);
    if (ok && (std::fflush(file) != 0 || std::ferror(file))) {
        error = SystemError(errno);
        ok = false;
    }
    // mkstemp creates the file as 0600, so the target's old mode, or that of a new file, is set
    // before the rename.
    if (ok && fchmod(fd, mode) != 0) {
        error = SystemError(errno);
        ok = false;
    }
    // Closes the stream after a failure too, and fd with it.
    if (std::fclose(file) != 0 && ok) {
        error = SystemError(errno);
        ok = false;
    }
    if (!ok) {
        Remove(temporary);
        return false;
    }
    // Held over the rename and the count, so RemoveAll either still finds the file listed or
    // counts the target as replaced.
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) {
        error = "interrupted";
        return false;  // RemoveAll took the file
    }
    if (std::rename(temporary.c_str(), real.c_str()) != 0) {
        error = SystemError(errno);
        // Not Remove, which would lock mutex_ a second time and hang.
        unlink(temporary.c_str());
        open_.erase(temporary);
        return false;
    }
    open_.erase(temporary);
    ++written_;
    return true;
}

std::string TemporaryFiles::CreatePrivate(const std::string& folder, const std::string& prefix, std::string& error) {
    std::string path;
    const int fd = Create(folder, prefix, path, error);
    if (fd < 0) return "";
    close(fd);  // mkstemp made it 0600
    return path;
}

void TemporaryFiles::Remove(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A path no longer listed is left alone, whether it was renamed or already taken by RemoveAll.
    if (open_.erase(path)) unlink(path.c_str());
}

size_t TemporaryFiles::RemoveAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    for (const std::string& path : open_) unlink(path.c_str());
    open_.clear();
    return written_;
}

size_t TemporaryFiles::Written() {
    std::lock_guard<std::mutex> lock(mutex_);
    return written_;
}
