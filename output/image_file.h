// An image file being written: the program's one atomic file writer (shell/atomic_file.h), under
// the name the image writers use.
#pragma once

#include "shell/atomic_file.h"

namespace zel {

using ImageFile = AtomicFile;

}  // namespace zel
