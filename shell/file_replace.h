#pragma once

// The platform part of replacing a file safely: the data is written to a temporary file, which
// then takes the target's name in one step while it is still open, so readers see the old file or
// the new one, never a torn one. Paths are ANSI (code page 932 on Windows).

#include <cstdio>

namespace zel {

// A file created (or truncated) for binary writing that MoveOpenFile can rename while it is open.
std::FILE* OpenForReplace(const char* path);

// Pushes what fflush handed to the system on to the disk. f stays open.
bool FlushToDisk(std::FILE* f);

// Gives the open file f, written at `from`, the name `to` in one step; an existing `to` is replaced
// only when `replace` is set (otherwise the move fails, and nothing changes). f stays open.
bool MoveOpenFile(std::FILE* f, const char* from, const char* to, bool replace);

// The system's code for why the last call failed (GetLastError on Windows, errno elsewhere; 0 for
// none), and putting one back: clean-up after a failure must not hide its reason.
unsigned long LastSystemError();
void SetLastSystemError(unsigned long code);
// The code for a full disk (ERROR_DISK_FULL, ENOSPC).
unsigned long DiskFullError();

}  // namespace zel
