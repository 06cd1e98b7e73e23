// An image file being written: the program's one atomic file writer (shell/atomic_file.h), under
// the name the image writers use. A capture under a new name is written in place with no wait for
// the disk (that costs several times the write); replacing an existing file goes through a
// temporary file and waits, so a crash keeps the old one.
#pragma once

#include "shell/atomic_file.h"

namespace zel {

class ImageFile : public AtomicFile {
public:
    explicit ImageFile(const char* path) : AtomicFile(path, Durability::kWhenReplacing) {}
};

}  // namespace zel
