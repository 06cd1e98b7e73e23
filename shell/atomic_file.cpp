#include "shell/atomic_file.h"

#include "shell/cp932.h"
#include "shell/file_replace.h"

namespace zel {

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
    if (durability == Durability::kWhenReplacing) {
        // A new name is written in place: created only if nothing has the name yet, so no file
        // can be replaced this way, and a failed write removes what it wrote.
        file_ = CreateNewFile(path);
        if (file_) {
            inPlace_ = true;
            return;
        }
    }
    // "wb" also truncates a temporary file that a crash left behind.
    file_ = std::fopen(temporary_.c_str(), "wb");
}

AtomicFile::~AtomicFile() {
    if (file_) discard();
}

const std::string& AtomicFile::writing() const { return inPlace_ ? path_ : temporary_; }

void AtomicFile::discard() {
    const unsigned long reason = LastSystemError();
    std::fclose(file_);
    file_ = nullptr;
    std::remove(writing().c_str());
    SetLastSystemError(reason);
}

bool AtomicFile::commit(bool ok) {
    if (!file_) return false;
    if (!ok || std::fflush(file_) != 0 || std::ferror(file_) || (!inPlace_ && !FlushToDisk(file_))) {
        discard();
        return false;
    }
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!closed || (!inPlace_ && !MoveFileOver(temporary_.c_str(), path_.c_str()))) {
        const unsigned long reason = LastSystemError();
        std::remove(writing().c_str());
        SetLastSystemError(reason);
        return false;
    }
    // What a crash left under the temporary name is of no use now.
    if (inPlace_) std::remove(temporary_.c_str());
    return true;
}

}  // namespace zel
