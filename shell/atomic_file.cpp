#include "shell/atomic_file.h"

#include <sys/stat.h>

#include "shell/cp932.h"
#include "shell/file_replace.h"

namespace zel {
namespace {

bool EntryExists(const char* path) {
    struct stat info;
    return ::stat(path, &info) == 0;
}

// A stream error with no code from the system is a short write: the disk had no room for the rest.
void ExplainStreamError() {
    if (LastSystemError() == 0) SetLastSystemError(DiskFullError());
}

}  // namespace

std::string AtomicFile::TemporaryPath(const char* path) {
    if (!path) return {};
    // The start of the last character and of the name, stepping over double-byte characters.
    std::size_t last = std::string::npos;
    std::size_t nameStart = 0;
    std::size_t i = 0;
    for (; path[i]; ++i) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        last = i;
        if (IsCp932LeadByte(c) && path[i + 1]) {
            ++i;
        } else if (c == '\\' || c == '/' || (c == ':' && i == 1)) {
            nameStart = i + 1;
        }
    }
    if (last == std::string::npos || nameStart >= i) return {};
    std::string temporary(path, i);
    if (i - last == 2) {
        temporary.replace(last, 2, "~~");
    } else {
        temporary[last] = temporary[last] == '~' ? '_' : '~';
    }
    return temporary;
}

AtomicFile::AtomicFile(const char* path, Durability durability) {
    temporary_ = TemporaryPath(path);
    if (temporary_.empty()) return;
    path_ = path;
    replacing_ = durability == Durability::kAlways;
    // Truncates a temporary file that a crash left behind.
    file_ = OpenForReplace(temporary_.c_str());
    // Opening over a leftover sets "already exists" on Windows: no reason for a later failure.
    if (file_) SetLastSystemError(0);
}

AtomicFile::~AtomicFile() {
    if (file_) discard();
}

bool AtomicFile::write(const void* data, std::size_t size) {
    if (!file_) return false;
    SetLastSystemError(0);
    if (std::fwrite(data, 1, size, file_) == size) return true;
    ExplainStreamError();
    return false;
}

void AtomicFile::discard() {
    const unsigned long reason = LastSystemError();
    std::fclose(file_);
    file_ = nullptr;
    std::remove(temporary_.c_str());
    SetLastSystemError(reason);
}

bool AtomicFile::commit(bool ok) {
    if (!file_) return false;
    if (!ok) {
        // A writer that gave up on a failed write of its own (libpng's) still says why.
        if (std::ferror(file_)) ExplainStreamError();
        discard();
        return false;
    }
    SetLastSystemError(0);
    if (std::fflush(file_) != 0 || std::ferror(file_)) {
        ExplainStreamError();
        discard();
        return false;
    }
    // The file takes the name while it is open: the rename by handle is the cheap one on Windows.
    bool placed = false;
    if (replacing_) {
        placed = FlushToDisk(file_) && MoveOpenFile(file_, temporary_.c_str(), path_.c_str(), true);
    } else if (MoveOpenFile(file_, temporary_.c_str(), path_.c_str(), false)) {
        placed = true;
    } else if (EntryExists(path_.c_str())) {
        // The name was taken: asking first would cost every new name a look-up (a scan of the
        // whole folder under Wine). A file that is replaced waits for the disk first.
        replacing_ = true;
        placed = FlushToDisk(file_) && MoveOpenFile(file_, temporary_.c_str(), path_.c_str(), true);
    }
    if (!placed) {
        discard();
        return false;
    }
    if (replacing_) FlushToDisk(file_);  // the rename, too, where the system keeps it with the file
    SetLastSystemError(0);
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!closed) {
        // The bytes of a new name may not all be there: no file rather than a torn one. (One that
        // replaced a file reached the disk before.)
        ExplainStreamError();
        const unsigned long reason = LastSystemError();
        if (!replacing_) std::remove(path_.c_str());
        SetLastSystemError(reason);
        return false;
    }
    return true;
}

}  // namespace zel
