// An image file being written. Unless commit() succeeds the file is removed again, so a failed
// write (full disk, refused name, encoder error) never leaves a broken image behind.
#pragma once

#include <cstdio>

namespace zel {

class ImageFile {
public:
    // Opens the ANSI path for writing, replacing any file of that name.
    explicit ImageFile(const char* path);
    ~ImageFile();
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    std::FILE* get() const { return file_; }
    bool write(const void* data, std::size_t size) { return std::fwrite(data, 1, size, file_) == size; }
    // Flushes and closes; true when every byte reached the file. Removes the file otherwise, and
    // also when ok is false (the encoder gave up).
    bool commit(bool ok);

private:
    void discard();

    const char* path_;
    std::FILE* file_;
};

}  // namespace zel
