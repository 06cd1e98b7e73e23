/*
 * Flushes, renames and exclusively creates files with POSIX calls, which leave their failure
 * reason in errno.
 */
#include "shell/file_replace.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace zel {

bool FlushToDisk(std::FILE* f) {
    return fsync(fileno(f)) == 0;
}

bool MoveFileOver(const char* from, const char* to) {
    // rename() replaces `to` atomically within one file system.
    return std::rename(from, to) == 0;
}

std::FILE* CreateNewFile(const char* path) {
    // O_CREAT with O_EXCL makes the existence test and the creation one step, so two processes
    // cannot both create the name.
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    std::FILE* f = fdopen(fd, "wb");
    if (!f) close(fd);
    return f;
}

unsigned long LastSystemError() { return static_cast<unsigned long>(errno); }

void SetLastSystemError(unsigned long code) { errno = static_cast<int>(code); }

}  // namespace zel
