// An image file being written: the program's one atomic file writer (shell/atomic_file.h), under
// the name the image writers use. Every image goes to a temporary file beside it and is renamed
// into place, so a program killed in the middle of a save leaves no torn image under an image's
// name. Only replacing an existing file waits for the disk first (a power cut keeps the old one);
// a new name does not wait: that costs several times the write, and a process crash needs no wait.
#pragma once

#include "shell/atomic_file.h"

namespace zel {

class ImageFile : public AtomicFile {
public:
    explicit ImageFile(const char* path) : AtomicFile(path, Durability::kWhenReplacing) {}
};

}  // namespace zel
