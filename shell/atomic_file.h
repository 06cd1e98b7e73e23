// A file written in one step: the bytes go to a temporary file beside the target, which takes the
// target's name only when every byte reached the disk; with kWhenReplacing a name that nothing has
// yet is written in place instead. A failed write (full disk, refused name, encoder error) leaves
// no torn file behind (only a crash while a new name is written can), and a file it would have
// replaced stays as it was.
// Paths are ANSI (code page 932 on Windows).
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace zel {

class AtomicFile {
public:
    enum class Durability {
        kAlways,
        // Only when an existing file is replaced. A name nothing has yet is written in place,
        // with no wait and no rename: it has nothing to lose, and the wait costs several times
        // the write of a large image (the rename alone a sixth of it under Wine).
        kWhenReplacing,
    };

    // Opens the file to write (the temporary one or, for a new name, the target); not open when
    // the path names no file or it cannot be created.
    explicit AtomicFile(const char* path, Durability durability = Durability::kAlways);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    std::FILE* get() const { return file_; }
    bool write(const void* data, std::size_t size) { return file_ && std::fwrite(data, 1, size, file_) == size; }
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

    // Whether commit waits for the disk: not for a new name written in place.
    bool waitsForDisk() const { return !inPlace_; }

private:
    void discard();
    const std::string& writing() const;

    std::string path_;
    std::string temporary_;
    std::FILE* file_ = nullptr;
    bool inPlace_ = false;
};

}  // namespace zel
