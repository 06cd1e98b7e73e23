// The saver's Win32 side: the Save As dialog and the system's words in its messages.
#pragma once

#include <windows.h>

#include "output/image_saver.h"

namespace zel {

// Shows the Save As dialog over owner, starting in the saver's folder with the filter of the
// current format. True with the chosen path and filter index when the user chose a name; the
// saver's last saved path is left alone either way.
bool ChooseSavePath(ImageSaver& saver, HWND owner, char (&chosen)[ImageSaver::kPathSize], int& chosenFilterIndex);

// The saver's message for the user; after a failed write, string 3's text with the file and the
// system's reason on a second line.
std::string SaveMessageText(const ImageSaver& saver);

}  // namespace zel
