#include "shell/file_replace.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace zel {

std::FILE* OpenForReplace(const char* path) { return std::fopen(path, "wb"); }

bool FlushToDisk(std::FILE* f) {
    return fsync(fileno(f)) == 0;
}

bool MoveOpenFile(std::FILE*, const char* from, const char* to, bool replace) {
    // rename() replaces `to` atomically within one file system; an open file may be renamed.
    if (replace) return std::rename(from, to) == 0;
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: a second link refuses an existing name just the same.
    if (link(from, to) != 0) return false;
    unlink(from);
    return true;
}

unsigned long LastSystemError() { return static_cast<unsigned long>(errno); }

void SetLastSystemError(unsigned long code) { errno = static_cast<int>(code); }

unsigned long DiskFullError() { return ENOSPC; }

}  // namespace zel
