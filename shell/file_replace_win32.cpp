#include "shell/file_replace.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <vector>

namespace zel {

std::FILE* OpenForReplace(const char* path) {
    // DELETE access lets the open file be renamed: under Wine that is one call where moving it by
    // name takes several (a quarter of a millisecond, a sixth of writing a 1080p BMP).
    const HANDLE handle = CreateFileA(path, GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | _O_WRONLY);
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* f = _fdopen(fd, "wb");
    if (!f) _close(fd);
    return f;
}

bool FlushToDisk(std::FILE* f) {
    return _commit(_fileno(f)) == 0;
}

bool MoveOpenFile(std::FILE* f, const char*, const char* to, bool replace) {
    wchar_t wide[MAX_PATH];
    if (!MultiByteToWideChar(CP_ACP, 0, to, -1, wide, MAX_PATH)) return false;
    const DWORD length = GetFullPathNameW(wide, 0, nullptr, nullptr);
    if (length == 0) return false;
    std::vector<unsigned char> block(sizeof(FILE_RENAME_INFO) + length * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(block.data());
    info->ReplaceIfExists = replace;
    info->RootDirectory = nullptr;
    const DWORD written = GetFullPathNameW(wide, length, info->FileName, nullptr);
    if (written == 0 || written >= length) return false;
    info->FileNameLength = written * sizeof(wchar_t);
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)));
    return SetFileInformationByHandle(handle, FileRenameInfo, info, static_cast<DWORD>(block.size())) != FALSE;
}

unsigned long LastSystemError() { return GetLastError(); }

void SetLastSystemError(unsigned long code) { SetLastError(code); }

unsigned long DiskFullError() { return ERROR_DISK_FULL; }

}  // namespace zel
