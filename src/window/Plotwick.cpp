// The program: the application object, the main window, and the message loop until the
// window closes.

#include "Unit1.h"
#include "platform/core/messages.h"
#include "platform/qt/application.h"

int main(int argc, char* argv[]) {
    // The program reads no arguments, not even Qt's own options: only its name is passed on.
    int applicationArgc = argc > 0 ? 1 : 0;
    plotwick::platform::TApplication Application(applicationArgc, argv);
    // The window speaks the system's own language, whatever the locale.
    plotwick::messages::setLanguage(plotwick::messages::Language::japanese);
    plotwick::TMainForm MainForm;
    MainForm.show();
    return Application.Run();
}
