// The program's application object; the shell's WinMain runs it.
#include "app/capture_app_win32.h"

zel::CaptureApp theCaptureApp;
