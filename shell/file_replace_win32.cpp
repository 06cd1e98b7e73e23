#include "shell/file_replace.h"

#include <io.h>
#include <windows.h>

namespace zel {

bool FlushToDisk(std::FILE* f) {
    return _commit(_fileno(f)) == 0;
}

bool MoveFileOver(const char* from, const char* to) {
    // msvcrt's rename() refuses an existing target; MoveFileEx replaces it, and
    // MOVEFILE_WRITE_THROUGH returns only once the move is on the disk.
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool MoveFileToNewName(const char* from, const char* to) {
    // Without MOVEFILE_REPLACE_EXISTING an existing `to` is refused (ERROR_ALREADY_EXISTS).
    return MoveFileExA(from, to, 0) != 0;
}

unsigned long LastSystemError() { return GetLastError(); }

void SetLastSystemError(unsigned long code) { SetLastError(code); }

unsigned long DiskFullError() { return ERROR_DISK_FULL; }

}  // namespace zel
