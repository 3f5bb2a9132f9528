/*
 * Flushes stdout, duplicates its descriptor, then points the old descriptor at standard error; the
 * duplicate carries the image.
 */
#include "cli/StandardStreams.h"

#include <unistd.h>

std::FILE* TakeStandardOutputForImages() {
    std::fflush(stdout);
    const int imageFd = dup(STDOUT_FILENO);
    if (imageFd < 0) return nullptr;
    if (dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        close(imageFd);
        return nullptr;
    }
    return fdopen(imageFd, "wb");
}
