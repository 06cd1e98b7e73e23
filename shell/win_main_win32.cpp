// The program entry of every program built on CoreApp; the runtime has constructed the one global
// application object before this runs.
#include <windows.h>

#include "shell/core_app_win32.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
    zel::CoreApp* app = zel::theApp;
    if (!app) return 1;
    app->instance = instance;
    app->showCommand = showCommand;
    if (!app->StartUp(commandLine)) {
        // A second instance that declined to run has handed the user's request to the first one.
        const bool handedOver = app->IsSecondInstance();
        app->ShutDown();
        return handedOver ? 0 : 1;
    }
    const int result = app->RunMessageLoop();
    app->ShutDown();
    return result;
}
