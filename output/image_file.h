// An image file being written. The bytes go to a temporary file beside the target, which takes the
// target's name only when every byte was written: a failed write (full disk, refused name, encoder
// error) leaves no broken image behind, and an image it would have overwritten stays as it was.
#pragma once

#include <cstdio>
#include <string>

namespace zel {

class ImageFile {
public:
    // Opens a temporary file beside the ANSI path for writing.
    explicit ImageFile(const char* path);
    ~ImageFile();
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    std::FILE* get() const { return file_; }
    bool write(const void* data, std::size_t size) { return std::fwrite(data, 1, size, file_) == size; }
    // Flushes, closes and puts the file in place; true when every byte reached it. The temporary
    // file is removed otherwise, and also when ok is false (the encoder gave up).
    bool commit(bool ok);

private:
    void discard();

    std::string path_;
    std::string temporary_;
    std::FILE* file_ = nullptr;
};

}  // namespace zel
