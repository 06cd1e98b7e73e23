#include "shell/file_replace.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace zel {

bool FlushToDisk(std::FILE* f) {
    return fsync(fileno(f)) == 0;
}

bool MoveFileOver(const char* from, const char* to) {
    // rename() replaces `to` atomically within one file system.
    return std::rename(from, to) == 0;
}

unsigned long LastSystemError() { return static_cast<unsigned long>(errno); }

void SetLastSystemError(unsigned long code) { errno = static_cast<int>(code); }

}  // namespace zel
