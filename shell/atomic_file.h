// A file written in one step: the bytes go to a temporary file beside the target, which takes the
// target's name only when every byte was written. A failed write (full disk, refused name, encoder
// error) leaves no torn file behind, and a file it would have replaced stays as it was; a process
// that dies while writing leaves only the temporary file, never a torn one under the name.
// Paths are ANSI (code page 932 on Windows).
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace zel {

class AtomicFile {
public:
    enum class Durability {
        // The bytes reach the disk before the rename, so a power cut keeps the old file or the new one.
        kAlways,
        // Only when an existing file is replaced. A new name has nothing to lose to a power cut, and
        // the wait costs several times the write of a large image; a process crash needs no wait at
        // all (what was written is with the system already).
        kWhenReplacing,
    };

    // Opens the temporary file to write; not open when the path names no file or the temporary file
    // cannot be created.
    explicit AtomicFile(const char* path, Durability durability = Durability::kAlways);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    std::FILE* get() const { return file_; }
    // A short count is a failure even where the system gives no reason (a nearly full disk under
    // Wine): LastSystemError() then says the disk is full.
    bool write(const void* data, std::size_t size);
    // Flushes (to the disk, as the durability asks), closes and puts the file in place; true when
    // every byte was written.
    // The temporary file is removed otherwise, and also when ok is false (the writer gave up);
    // LastSystemError() (shell/file_replace.h) then still tells why.
    bool commit(bool ok);

    // The temporary name for a target: in the same folder and exactly as long, so it fits
    // wherever the target fits (a path of 259 bytes stays within the system's limit). The last
    // character of the name becomes '~' ('_' when it already is one); a double-byte last
    // character becomes "~~". Empty when the path has no file name.
    static std::string TemporaryPath(const char* path);

    // Whether commit waited for the disk (known after it): not for a new name written with
    // kWhenReplacing.
    bool waitsForDisk() const { return replacing_; }

private:
    void discard();

    std::string path_;
    std::string temporary_;
    std::FILE* file_ = nullptr;
    bool replacing_ = true;
};

}  // namespace zel
