// A file written in one step: the bytes go to a temporary file beside the target, which takes the
// target's name only when every byte reached the disk. A failed write (full disk, refused name,
// encoder error) leaves no torn file behind, and a file it would have replaced stays as it was.
// Paths are ANSI (code page 932 on Windows).
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace zel {

class AtomicFile {
public:
    // Opens the temporary file for writing; not open when the path names no file.
    explicit AtomicFile(const char* path);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    std::FILE* get() const { return file_; }
    bool write(const void* data, std::size_t size) { return file_ && std::fwrite(data, 1, size, file_) == size; }
    // Flushes to the disk, closes and puts the file in place; true when every byte reached it.
    // The temporary file is removed otherwise, and also when ok is false (the writer gave up);
    // LastSystemError() (shell/file_replace.h) then still tells why.
    bool commit(bool ok);

    // The temporary name for a target: in the same folder and exactly as long, so it fits
    // wherever the target fits (a path of 259 bytes stays within the system's limit). The last
    // character of the name becomes '~' ('_' when it already is one); a double-byte last
    // character becomes "~~". Empty when the path has no file name.
    static std::string TemporaryPath(const char* path);

private:
    void discard();

    std::string path_;
    std::string temporary_;
    std::FILE* file_ = nullptr;
};

}  // namespace zel
