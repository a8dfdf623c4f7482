// Writes the README's picture of the main window to the path given: the window at its
// design size with the sample picture open, as the user sees it after opening it. Run
// through the window-screenshot target.

#include <QTextStream>

#include "platform/qt/application.h"
#include "window_screenshot.h"

int main(int argc, char* argv[]) {
    plotwick::platform::TApplication application(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: window_screenshot OUTPUT.png\n";
        return 2;
    }
    plotwick::TMainForm form;
    form.show();
    form.Edit1->setText(QStringLiteral("plotwick-logo.grb"));
    form.OpenPictureLater(QStringLiteral(PLOTWICK_SAMPLE_PICTURE));
    QApplication::processEvents();
    QApplication::processEvents();
    if (!plotwick::windowScreenshot(form).save(QString::fromLocal8Bit(argv[1]))) {
        QTextStream(stderr) << "cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
