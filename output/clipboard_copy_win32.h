// The selection on the clipboard as a packed DIB (CF_DIB), in full colour or in 256 colours.
#pragma once

#include "output/image_buffer.h"

namespace zel {

// Converts the image to 8-bit index colour first when reduced, then puts its packed DIB on the
// clipboard. False when there is no image or the clipboard could not take it.
bool CopyImageToClipboard(ImageBuffer& image, bool reduced);

// Commands 40001 (full colour) and 40004 (reduced) and the tool panel's copy buttons: the
// selection cut from the snapshot as last taken, on the clipboard; then, whatever happened,
// Minimize when minimizeAfterCopy is on. An empty selection puts nothing on the clipboard.
void CopySelectionToClipboard(bool reduced);

}  // namespace zel
