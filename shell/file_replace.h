#pragma once

// The platform part of replacing a file safely: the data is forced to the disk, then the new
// file takes the old one's name in one step, so readers see the old or the new file, never a
// torn one. Paths are ANSI (code page 932 on Windows).

#include <cstdio>

namespace zel {

// Pushes what fflush handed to the system on to the disk. f stays open.
bool FlushToDisk(std::FILE* f);

// Renames `from` to `to`, replacing an existing `to` in one step; returns once the rename is on
// the disk. On failure both stay as they were.
bool MoveFileOver(const char* from, const char* to);

// Renames `from` to `to` when nothing has that name; no wait for the disk. On failure (also
// when `to` exists) both stay as they were.
bool MoveFileToNewName(const char* from, const char* to);

// The system's code for why the last call failed (GetLastError on Windows, errno elsewhere; 0 for
// none), and putting one back: clean-up after a failure must not hide its reason.
unsigned long LastSystemError();
void SetLastSystemError(unsigned long code);
// The code for a full disk (ERROR_DISK_FULL, ENOSPC).
unsigned long DiskFullError();

}  // namespace zel
