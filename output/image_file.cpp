/*
 * Output goes to a sibling ".part" file, and only commit(true) moves it over the target; on any
 * other path it is deleted.
 */
#include "output/image_file.h"

#include "settings/file_replace.h"

namespace zel {

ImageFile::ImageFile(const char* path) {
    if (!path || !*path) return;
    path_ = path;
    temporary_ = path_ + ".part";
    file_ = std::fopen(temporary_.c_str(), "wb");
}

ImageFile::~ImageFile() {
    if (file_) discard();
}

void ImageFile::discard() {
    std::fclose(file_);
    file_ = nullptr;
    std::remove(temporary_.c_str());
}

bool ImageFile::commit(bool ok) {
    if (!file_) return false;
    if (!ok || std::fflush(file_) != 0 || std::ferror(file_)) {
        discard();
        return false;
    }
    // fclose ends the stream even when it fails, so file_ is cleared before the result is tested;
    // otherwise the destructor would close it again.
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!closed || !MoveFileOver(temporary_.c_str(), path_.c_str())) {
        std::remove(temporary_.c_str());
        return false;
    }
    return true;
}

}  // namespace zel
