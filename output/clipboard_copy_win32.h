// The selection on the clipboard as a packed DIB (CF_DIB), in full colour or in 256 colours.
#pragma once

#include "output/image_buffer.h"

namespace zel {

// Converts the image to 8-bit index colour first when reduced, then puts its packed DIB on the
// clipboard. False when there is no image, memory ran out in the conversion, or the clipboard
// could not take it.
bool CopyImageToClipboard(ImageBuffer& image, bool reduced);

}  // namespace zel
