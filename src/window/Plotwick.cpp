// The program: the application object, the main window, and the message loop until the
// window closes.

#include "Unit1.h"
#include "platform/core/file_commit.h"
#include "platform/core/messages.h"
#include "platform/qt/application.h"
#include "platform/qt/file_name_text.h"

int main(int argc, char* argv[]) {
    // Qt reads none of the arguments, not even its own options: only the program's name is
    // passed on. The one argument the program takes is a picture to open at start, as the
    // desktop's "open with" names it.
    int applicationArgc = argc > 0 ? 1 : 0;
    plotwick::platform::TApplication Application(applicationArgc, argv);
    // The window speaks the system's own language, whatever the locale.
    plotwick::messages::setLanguage(plotwick::messages::Language::japanese);
    plotwick::platform::reportBrokenPipesAsErrors();
    plotwick::TMainForm MainForm;
    MainForm.show();
    if (argc > 1)
        MainForm.OpenPictureLater(plotwick::platform::textOfFileName(argv[1]));
    return Application.Run();
}
