#include "output/image_file.h"

namespace zel {

ImageFile::ImageFile(const char* path) : path_(path), file_(path ? std::fopen(path, "wb") : nullptr) {}

ImageFile::~ImageFile() {
    if (file_) discard();
}

void ImageFile::discard() {
    std::fclose(file_);
    file_ = nullptr;
    std::remove(path_);
}

bool ImageFile::commit(bool ok) {
    if (!file_) return false;
    if (!ok || std::fflush(file_) != 0 || std::ferror(file_)) {
        discard();
        return false;
    }
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!closed) std::remove(path_);
    return closed;
}

}  // namespace zel
