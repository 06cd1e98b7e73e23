// The selection on the clipboard as a packed DIB (CF_DIB), in full colour or in 256 colours.
#pragma once

#include "output/image_buffer.h"
#include "shell/dib_section_win32.h"
#include "shell/rect.h"

namespace zel {

// Converts the image to 8-bit index colour first when reduced, then puts its packed DIB on the
// clipboard. False when there is no image, memory ran out in the conversion, or the clipboard
// could not take it.
bool CopyImageToClipboard(ImageBuffer& image, bool reduced);

// The area of the snapshot on the clipboard in full colour, the same packed DIB as the cut's,
// written straight into the clipboard's block: one pass over the pixels fewer. False when the
// area is empty or leaves the snapshot, or the clipboard could not take it.
bool CopyAreaToClipboard(const DibSection& snapshot, const Rect& area);

}  // namespace zel
