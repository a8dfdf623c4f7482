// Where the program's boxes and dialogs stand: the centring rule, the progress dialog and the
// number dialog centred on the screen like the message boxes, and a message box that keeps
// its size and place once it is up.

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTest>

#include "platform/qt/form.h"
#include "platform/qt/message_box.h"
#include "platform/qt/number_dialog.h"
#include "platform/qt/progress_dialog.h"
#include "platform/qt/screen_placement.h"
#include "scripted_modal_host.h"

using namespace plotwick::platform;
using plotwick::testing::ScriptedModalHost;

class TestScreenPlacement : public QObject {
    Q_OBJECT

  private slots:
    void centredClientTopLeftFollowsTheFrame_data();
    void centredClientTopLeftFollowsTheFrame();
    void progressDialogStandsInTheMiddleOfTheScreen();
    void numberDialogStandsInTheMiddleOfTheScreen();
    void messageBoxKeepsItsSizeAndPlaceOnceUp();
};

void TestScreenPlacement::centredClientTopLeftFollowsTheFrame_data() {
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QPoint>("topLeft");
    // Outer 302 x 121 at (489, 451); the client 1 right of and 20 below its corner.
    QTest::newRow("openbox's frame")
        << QRect(0, 0, 1280, 1024) << QSize(300, 100) << QMargins(1, 20, 1, 1) << QPoint(490, 471);
    // (800 - 201) / 2 = 299 and (600 - 101) / 2 = 249 from the area's corner.
    QTest::newRow("no frame, an area away from the origin")
        << QRect(100, 50, 800, 600) << QSize(201, 101) << QMargins() << QPoint(399, 299);
    QTest::newRow("larger than the area: its corner at the area's")
        << QRect(0, 0, 640, 480) << QSize(700, 500) << QMargins(4, 24, 4, 4) << QPoint(4, 24);
}

void TestScreenPlacement::centredClientTopLeftFollowsTheFrame() {
    QFETCH(QRect, area);
    QFETCH(QSize, client);
    QFETCH(QMargins, frame);
    QFETCH(QPoint, topLeft);
    QCOMPARE(centredClientTopLeft(area, client, frame), topLeft);
}

namespace {

// A window standing at the screen's top-left corner, so that a dialog placed over it is not
// in the middle by chance.
struct CornerWindow {
    TForm form;
    CornerWindow() {
        form.resize(300, 200);
        form.move(0, 0);
        form.show();
        form.activateWindow();
    }
};

struct ResizeCount : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::Resize ? 1 : 0;
        return false;
    }
};

QPoint screenCentre() {
    return QGuiApplication::primaryScreen()->availableGeometry().center();
}

}  // namespace

void TestScreenPlacement::progressDialogStandsInTheMiddleOfTheScreen() {
    CornerWindow window;
    QVERIFY(QTest::qWaitForWindowExposed(&window.form));
    TProgressDialog dialog(&window.form, QStringLiteral("変換中"), QStringLiteral("text"),
                           QStringLiteral("キャンセル"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY2((dialog.frameGeometry().center() - screenCentre()).manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1,%2")
                            .arg(dialog.frameGeometry().center().x())
                            .arg(dialog.frameGeometry().center().y())));
}

void TestScreenPlacement::numberDialogStandsInTheMiddleOfTheScreen() {
    CornerWindow window;
    QVERIFY(QTest::qWaitForWindowExposed(&window.form));
    ScriptedModalHost host;
    host.expect([](QDialog& dialog) { dialog.reject(); });
    QVERIFY(!AskMillimetres(QStringLiteral("最小幅"), QStringLiteral("mm"), 0.15, 0.001, 10));
    QCOMPARE(host.seen().size(), std::size_t(1));
    QVERIFY((host.seen().front().frame.center() - screenCentre()).manhattanLength() <= 2);
}

void TestScreenPlacement::messageBoxKeepsItsSizeAndPlaceOnceUp() {
    // A caption wider than the text: Qt's own size would be narrower than the box's.
    TMessageBox box(QMessageBox::NoIcon, QStringLiteral("Plotwick Plotwick Plotwick Plotwick"),
                    QStringLiteral("変換完了！"));
    box.setStandardButtons(QMessageBox::Yes);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const QRect placed = box.geometry();
    QVERIFY((box.frameGeometry().center() - screenCentre()).manhattanLength() <= 2);
    // Qt asks for a new layout of a box that is up, and would size it its own way then: not
    // even for a moment, since a window manager may take the box in meanwhile.
    ResizeCount resizes;
    box.installEventFilter(&resizes);
    QCoreApplication::postEvent(&box, new QEvent(QEvent::LayoutRequest));
    QCoreApplication::processEvents();
    QCOMPARE(resizes.count, 0);
    QCOMPARE(box.geometry(), placed);
}

QTEST_MAIN(TestScreenPlacement)
#include "tst_screen_placement.moc"
