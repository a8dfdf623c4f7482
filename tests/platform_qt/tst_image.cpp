// The picture display: natural size from the top-left corner, clipped, unscaled, the
// background around a smaller picture, repainted on change; the painting of any part of a
// one-bit picture straight from its packed rows; zooming out until the whole picture shows,
// thin lines kept, and back, by keys and by the wheel; moving a larger picture by the wheel
// and by dragging.

#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include "mono_bmp.h"
#include "platform/qt/image.h"

using namespace plotwick;
using namespace plotwick::platform;

namespace {

// A pattern with no symmetry, so a shift, a flip or a scale shows: index 1 where it is true.
int patternAt(int x, int y) {
    return (x * 7 + y * 3) % 5 < 2 ? 1 : 0;
}

constexpr std::uint32_t kRed = 0x0000FF;  // 0x00BBGGRR
constexpr std::uint32_t kBlue = 0xFF0000;

QRgb expectedAt(int x, int y) {
    return patternAt(x, y) ? qRgb(0, 0, 255) : qRgb(255, 0, 0);
}

// Black lines one pixel wide on white, at odd places, so that a display that samples every
// other pixel instead of keeping the dark ones loses them: a column, a row and a diagonal.
constexpr int kLinesWidth = 203;
constexpr int kLinesHeight = 121;
bool lineAt(int x, int y) {
    return x == 101 || y == 61 || x == y * 3 / 2 + 7;
}

const QRgb kBackground = qRgb(212, 208, 200);

// A window of `display` size in the background colour with a TImage filling it and a text
// field, which takes the focus, below it.
struct Viewer {
    explicit Viewer(QSize display) {
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, kBackground);
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        window.resize(display.width(), display.height() + 30);
        image = new TImage(&window);
        image->setGeometry(QRect(QPoint(0, 0), display));
        field = new QLineEdit(&window);
        field->setGeometry(0, display.height(), display.width(), 30);
    }
    // What the display shows.
    QImage shown() { return image->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    QWidget window;
    TImage* image;
    QLineEdit* field;
};

void sendWheel(QWidget* widget, QPoint at, int notches, Qt::KeyboardModifiers modifiers) {
    QWheelEvent event(QPointF(at), QPointF(widget->mapToGlobal(at)), QPoint(),
                      QPoint(0, notches * 120), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

}  // namespace

class TestImage : public QObject {
    Q_OBJECT

  private slots:
    void paintsAnyPartAtItsPlace_data();
    void paintsAnyPartAtItsPlace();
    void displayAtNaturalSize_data();
    void displayAtNaturalSize();
    void repaintsWhenThePictureChanges();
    void zoomsOutUntilTheWholePictureShowsKeepingThinLines();
    void zoomKeysWorkWhereverTheFocusIs();
    void wheelWithCtrlZoomsAboutTheCursor();
    void largerPictureMovesByWheelAndDrag();
    void newPictureShowsAtNaturalSizeAgain();
    void otherBitmapsZoomToo();
    void zoomsInAsSharpSquaresUpTo16_data();
    void zoomsInAsSharpSquaresUpTo16();
    void fitsTheWholePictureAtTheLargestScale_data();
    void fitsTheWholePictureAtTheLargestScale();
    void barsShowWhereTheViewStands();
    void showsThePictureAsItWillBeWritten_data();
    void showsThePictureAsItWillBeWritten();

  private:
    QString pictureFile(int width, int height);
    QString linesFile();
    QTemporaryDir dir_;
};

QString TestImage::pictureFile(int width, int height) {
    const QString path = dir_.filePath(QStringLiteral("p%1x%2.bmp").arg(width).arg(height));
    if (!QFile::exists(path))
        testing::writeFile(path, testing::monoBmp(width, height, {kRed, kBlue}, patternAt));
    return path;
}

QString TestImage::linesFile() {
    const QString path = dir_.filePath(QStringLiteral("lines.bmp"));
    if (!QFile::exists(path))
        testing::writeFile(path,
                           testing::monoBmp(kLinesWidth, kLinesHeight, {0x000000, 0xFFFFFF},
                                            [](int x, int y) { return lineAt(x, y) ? 0 : 1; }));
    return path;
}

void TestImage::paintsAnyPartAtItsPlace_data() {
    QTest::addColumn<QRect>("area");
    QTest::newRow("whole") << QRect(0, 0, 37, 9);
    QTest::newRow("inside one byte") << QRect(3, 2, 4, 3);
    QTest::newRow("across bytes, unaligned") << QRect(5, 1, 13, 6);
    QTest::newRow("byte aligned") << QRect(8, 0, 16, 9);
    QTest::newRow("last partial byte") << QRect(30, 4, 7, 5);
    QTest::newRow("one pixel") << QRect(36, 8, 1, 1);
}

void TestImage::paintsAnyPartAtItsPlace() {
    QFETCH(QRect, area);
    TPicture picture;
    picture.LoadFromFile(pictureFile(37, 9));
    QVERIFY(picture.Bitmap().mono());

    QImage canvas(40, 12, QImage::Format_RGB32);
    const QRgb grey = qRgb(128, 128, 128);
    canvas.fill(grey);
    {
        QPainter painter(&canvas);
        paintBitmap(painter, picture.Bitmap(), area);
    }
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            const QRgb want = area.contains(x, y) ? expectedAt(x, y) : grey;
            if (canvas.pixel(x, y) != want)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
        }
}

void TestImage::displayAtNaturalSize_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("display");
    QTest::newRow("smaller than the display") << QSize(21, 13) << QSize(50, 30);
    QTest::newRow("larger: clipped, not scaled") << QSize(90, 70) << QSize(40, 25);
}

void TestImage::displayAtNaturalSize() {
    QFETCH(QSize, picture);
    QFETCH(QSize, display);
    QWidget window;
    QPalette palette = window.palette();
    const QRgb background = qRgb(212, 208, 200);
    palette.setColor(QPalette::Window, background);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.resize(display);
    auto* image = new TImage(&window);
    image->setGeometry(QRect(QPoint(0, 0), display));
    image->Picture().LoadFromFile(pictureFile(picture.width(), picture.height()));
    window.show();

    const QImage shown = window.grab().toImage();
    QCOMPARE(shown.size(), display);
    for (int y = 0; y < display.height(); ++y)
        for (int x = 0; x < display.width(); ++x) {
            const bool onPicture = x < picture.width() && y < picture.height();
            const QRgb want = onPicture ? expectedAt(x, y) : background;
            if (shown.pixel(x, y) != want)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
        }
}

void TestImage::repaintsWhenThePictureChanges() {
    TImage image;
    image.resize(30, 30);
    image.show();
    QVERIFY(QTest::qWaitForWindowExposed(&image));
    int paints = 0;
    struct Counter : QObject {
        int* paints;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint)
                ++*paints;
            return false;
        }
    } counter;
    counter.paints = &paints;
    image.installEventFilter(&counter);
    image.Picture().LoadFromFile(pictureFile(10, 10));
    QTRY_VERIFY(paints > 0);
}

void TestImage::zoomsOutUntilTheWholePictureShowsKeepingThinLines() {
    Viewer display(QSize(60, 40));
    display.image->Picture().LoadFromFile(linesFile());
    display.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&display.window));
    QSignalSpy zooms(display.image, &TImage::zoomChanged);
    // 203 x 121 fits 60 x 40 at a quarter: 51 x 31.
    QCOMPARE(display.image->WholePictureFactor(), 4);
    display.image->ZoomOut();
    display.image->ZoomOut();
    display.image->ZoomOut();  // no further: the whole picture shows already
    QCOMPARE(display.image->ZoomFactor(), 4);
    QCOMPARE(zooms.size(), 2);
    QCOMPARE(zooms.at(1).at(0).toInt(), 4);

    const QImage shown = display.shown();
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            QRgb want = kBackground;
            if (x < 51 && y < 31) {
                bool dark = false;
                for (int sy = y * 4; sy < std::min(kLinesHeight, y * 4 + 4); ++sy)
                    for (int sx = x * 4; sx < std::min(kLinesWidth, x * 4 + 4); ++sx)
                        dark = dark || lineAt(sx, sy);
                want = dark ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
            }
            if (shown.pixel(x, y) != want)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
        }

    display.image->ZoomIn();
    QCOMPARE(display.image->ZoomFactor(), 2);
    display.image->ShowNaturalSize();
    QCOMPARE(display.image->ZoomFactor(), 1);
    QCOMPARE(display.image->Magnification(), 1);
    const QImage natural = display.shown();
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            if (natural.pixel(x, y) != (lineAt(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255)))
                QFAIL(qPrintable(QStringLiteral("natural pixel %1,%2").arg(x).arg(y)));
}

void TestImage::zoomKeysWorkWhereverTheFocusIs() {
    Viewer display(QSize(60, 40));
    display.image->Picture().LoadFromFile(linesFile());
    display.window.show();
    display.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&display.window));
    display.field->setFocus();
    QTRY_VERIFY(display.field->hasFocus());
    QTest::keyClick(display.field, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(display.image->ZoomFactor(), 2);
    QTest::keyClick(display.field, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(display.image->ZoomFactor(), 4);
    QTest::keyClick(display.field, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(display.image->ZoomFactor(), 2);
    QTest::keyClick(display.field, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(display.image->ZoomFactor(), 1);
    QTest::keyClick(display.field, Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(display.field, Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(display.image->ZoomFactor(), 1);
    QCOMPARE(display.field->text(), QString());  // the keys never reached the field
    QCOMPARE(display.image->ZoomInAction()->text(), QStringLiteral("拡大"));
    QCOMPARE(display.image->ZoomOutAction()->text(), QStringLiteral("縮小"));
    QCOMPARE(display.image->NaturalSizeAction()->text(), QStringLiteral("等倍表示"));
}

void TestImage::wheelWithCtrlZoomsAboutTheCursor() {
    Viewer display(QSize(60, 40));
    display.image->Picture().LoadFromFile(linesFile());
    display.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&display.window));
    display.image->ScrollTo(QPoint(80, 40));
    QCOMPARE(display.image->ScrollPosition(), QPoint(80, 40));
    // Picture pixel (100, 60) is under the cursor at (20, 20); zoomed out by one step it is
    // pixel (50, 30) of the half-size picture, still under the cursor.
    sendWheel(display.image, QPoint(20, 20), -1, Qt::ControlModifier);
    QCOMPARE(display.image->ZoomFactor(), 2);
    QCOMPARE(display.image->ScrollPosition(), QPoint(30, 10));
    // And back: the same picture pixel under the cursor, so the view is where it was.
    sendWheel(display.image, QPoint(20, 20), 1, Qt::ControlModifier);
    QCOMPARE(display.image->ZoomFactor(), 1);
    QCOMPARE(display.image->ScrollPosition(), QPoint(80, 40));
}

void TestImage::largerPictureMovesByWheelAndDrag() {
    Viewer display(QSize(60, 40));
    display.image->Picture().LoadFromFile(linesFile());
    display.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&display.window));
    QCOMPARE(display.image->ScrollPosition(), QPoint(0, 0));

    sendWheel(display.image, QPoint(10, 10), -1, Qt::NoModifier);  // down
    const int line = QApplication::wheelScrollLines() * 20;
    QCOMPARE(display.image->ScrollPosition(), QPoint(0, std::min(line, kLinesHeight - 40)));
    sendWheel(display.image, QPoint(10, 10), -1, Qt::ShiftModifier);  // across
    QCOMPARE(display.image->ScrollPosition().x(), std::min(line, kLinesWidth - 60));

    display.image->ScrollTo(QPoint(0, 0));
    QTest::mousePress(display.image, Qt::LeftButton, Qt::NoModifier, QPoint(50, 30));
    QTest::mouseMove(display.image, QPoint(20, 20));
    QTest::mouseRelease(display.image, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QCOMPARE(display.image->ScrollPosition(), QPoint(30, 10));
    const QImage shown = display.shown();
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            if (shown.pixel(x, y) != (lineAt(x + 30, y + 10) ? qRgb(0, 0, 0) : qRgb(255, 255, 255)))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));

    // Never past the picture's edges.
    display.image->ScrollTo(QPoint(1000, -5));
    QCOMPARE(display.image->ScrollPosition(), QPoint(kLinesWidth - 60, 0));
}

void TestImage::newPictureShowsAtNaturalSizeAgain() {
    Viewer display(QSize(60, 40));
    display.image->Picture().LoadFromFile(linesFile());
    display.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&display.window));
    display.image->ZoomOut();
    display.image->ScrollTo(QPoint(5, 5));
    QSignalSpy zooms(display.image, &TImage::zoomChanged);
    QSignalSpy changes(display.image, &TImage::pictureChanged);
    display.image->Picture().LoadFromFile(pictureFile(90, 70));
    QCOMPARE(display.image->ZoomFactor(), 1);
    QCOMPARE(display.image->ScrollPosition(), QPoint(0, 0));
    QCOMPARE(zooms.size(), 1);
    QCOMPARE(changes.size(), 1);
    // A picture that fits cannot be made smaller or moved.
    display.image->Picture().LoadFromFile(pictureFile(21, 13));
    QCOMPARE(display.image->WholePictureFactor(), 1);
    display.image->ZoomOut();
    display.image->ScrollTo(QPoint(3, 3));
    QCOMPARE(display.image->ZoomFactor(), 1);
    QCOMPARE(display.image->ScrollPosition(), QPoint(0, 0));
}

void TestImage::otherBitmapsZoomToo() {
    // A 24-bit picture is shown, and refused for conversion elsewhere; zoomed out it is drawn
    // smaller, over the part of the display its smaller size covers.
    Viewer display(QSize(60, 40));
    display.image->Picture().LoadFromFile(
        QStringLiteral(PLOTWICK_TEST_DATA "/bmpsuite/g/rgb24.bmp"));
    QCOMPARE(display.image->Picture().Width(), 127);
    display.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&display.window));
    display.image->ZoomOut();
    display.image->ZoomOut();
    QCOMPARE(display.image->ZoomFactor(), 4);
    const QImage shown = display.shown();
    QVERIFY(shown.pixel(31, 15) != kBackground);  // inside 32 x 16
    QCOMPARE(shown.pixel(32, 15), kBackground);
    QCOMPARE(shown.pixel(31, 16), kBackground);
}

void TestImage::zoomsInAsSharpSquaresUpTo16_data() {
    QTest::addColumn<int>("steps");  // Ctrl+plus presses from natural size
    QTest::addColumn<int>("magnification");
    QTest::newRow("once") << 1 << 2;
    QTest::newRow("four times") << 4 << 16;
    QTest::newRow("six times: no further than 16") << 6 << 16;
}

void TestImage::zoomsInAsSharpSquaresUpTo16() {
    QFETCH(int, steps);
    QFETCH(int, magnification);
    Viewer display(QSize(60, 40));
    display.image->Picture().LoadFromFile(pictureFile(9, 5));
    display.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&display.window));
    QSignalSpy zooms(display.image, &TImage::zoomChanged);
    for (int i = 0; i < steps; ++i)
        display.image->ZoomIn();
    QCOMPARE(display.image->Magnification(), magnification);
    QCOMPARE(display.image->ZoomFactor(), 1);
    QCOMPARE(zooms.size(), std::min(steps, 4));
    // Every screen pixel has the colour of the picture pixel it belongs to: squares with
    // sharp edges, no blend between neighbours.
    const QImage shown = display.shown();
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            const int px = x / magnification;
            const int py = y / magnification;
            const QRgb want = px < 9 && py < 5 ? expectedAt(px, py) : kBackground;
            if (shown.pixel(x, y) != want)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
        }
}

void TestImage::fitsTheWholePictureAtTheLargestScale_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("factor");
    QTest::addColumn<int>("magnification");
    // 60 x 40: 9 x 5 fits at 4 times (36 x 20), not at 8 (72 x 40).
    QTest::newRow("small: magnified") << QSize(9, 5) << 1 << 4;
    QTest::newRow("tiny: no more than 16 times") << QSize(2, 2) << 1 << 16;
    QTest::newRow("just fits: natural") << QSize(60, 40) << 1 << 1;
    // 203 x 121 fits at a quarter (51 x 31).
    QTest::newRow("large: reduced") << QSize(kLinesWidth, kLinesHeight) << 4 << 1;
}

void TestImage::fitsTheWholePictureAtTheLargestScale() {
    QFETCH(QSize, picture);
    QFETCH(int, factor);
    QFETCH(int, magnification);
    Viewer display(QSize(60, 40));
    display.image->Picture().LoadFromFile(picture == QSize(kLinesWidth, kLinesHeight)
                                              ? linesFile()
                                              : pictureFile(picture.width(), picture.height()));
    display.window.show();
    display.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&display.window));
    display.field->setFocus();
    QTest::keyClick(display.field, Qt::Key_9, Qt::ControlModifier);
    QCOMPARE(display.image->ZoomFactor(), factor);
    QCOMPARE(display.image->Magnification(), magnification);
    QCOMPARE(display.image->ScrollPosition(), QPoint(0, 0));
}

void TestImage::barsShowWhereTheViewStands() {
    Viewer display(QSize(60, 40));
    display.image->Picture().LoadFromFile(linesFile());  // 203 x 121
    display.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&display.window));
    QVERIFY(display.image->AcrossPlace().isEmpty());  // off until asked
    display.image->setShowsViewPlace(true);
    // 60 of 203 columns shown from 0: the dark part is that share of the bottom edge.
    QCOMPARE(display.image->AcrossPlace(), QRect(0, 36, 60 * 60 / 203, 4));
    QCOMPARE(display.image->DownPlace(), QRect(56, 0, 4, 40 * 40 / 121));
    display.image->ScrollTo(QPoint(143, 81));  // to the far corner
    QCOMPARE(display.image->AcrossPlace(), QRect(143 * 60 / 203, 36, 60 * 60 / 203, 4));
    QCOMPARE(display.image->DownPlace(), QRect(56, 81 * 40 / 121, 4, 40 * 40 / 121));
    // Drawn over the picture: the bar's dark part is darker than the white under it.
    const QImage shown = display.shown();
    const QPoint inBar = display.image->AcrossPlace().center();
    QVERIFY(qGray(shown.pixel(inBar)) < 200);
    // A picture that fits needs no bar; nor one the user turned off.
    display.image->FitToWindow();
    QVERIFY(display.image->AcrossPlace().isEmpty());
    QVERIFY(display.image->DownPlace().isEmpty());
    display.image->ShowNaturalSize();
    display.image->setShowsViewPlace(false);
    QVERIFY(display.image->AcrossPlace().isEmpty());
}

void TestImage::showsThePictureAsItWillBeWritten_data() {
    QTest::addColumn<bool>("mirrored");
    QTest::addColumn<bool>("negative");
    QTest::addColumn<int>("magnification");
    QTest::newRow("mirrored") << true << false << 1;
    QTest::newRow("negative") << false << true << 1;
    QTest::newRow("both, magnified") << true << true << 2;
}

void TestImage::showsThePictureAsItWillBeWritten() {
    QFETCH(bool, mirrored);
    QFETCH(bool, negative);
    QFETCH(int, magnification);
    Viewer display(QSize(60, 40));
    // Red and blue: both dark, so the negative shows the whole picture white; black on white
    // lines show the mirror.
    display.image->Picture().LoadFromFile(negative && !mirrored ? pictureFile(9, 5) : linesFile());
    display.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&display.window));
    display.image->setShownAs(mirrored, negative);
    if (magnification > 1)
        display.image->ZoomIn();
    const int width = display.image->Picture().Width();
    const int height = display.image->Picture().Height();
    const QImage shown = display.shown();
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            const int px = x / magnification;
            const int py = y / magnification;
            QRgb want = kBackground;
            if (px < width && py < height) {
                const int source = mirrored ? width - 1 - px : px;
                if (negative && !mirrored)
                    want = qRgb(255, 255, 255);  // every pixel was dark
                else
                    want = lineAt(source, py) != negative ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
            }
            if (shown.pixel(x, y) != want)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
        }
}

QTEST_MAIN(TestImage)
#include "tst_image.moc"
