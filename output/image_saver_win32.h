// The saver's Win32 side that needs a window: the Save As dialog.
#pragma once

#include <windows.h>

#include "output/image_saver.h"

namespace zel {

// Shows the Save As dialog over owner, starting in the saver's folder with the filter of the
// current format. True with the chosen path and filter index when the user chose a name; the
// saver's last saved path is left alone either way.
bool ChooseSavePath(ImageSaver& saver, HWND owner, char (&chosen)[ImageSaver::kPathSize], int& chosenFilterIndex);

}  // namespace zel
