// The picture display: natural size from the top-left corner, clipped, unscaled, the
// background around a smaller picture, repainted on change; and the painting of any part of
// a one-bit picture straight from its packed rows.

#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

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

}  // namespace

class TestImage : public QObject {
    Q_OBJECT

  private slots:
    void paintsAnyPartAtItsPlace_data();
    void paintsAnyPartAtItsPlace();
    void displayAtNaturalSize_data();
    void displayAtNaturalSize();
    void repaintsWhenThePictureChanges();

  private:
    QString pictureFile(int width, int height);
    QTemporaryDir dir_;
};

QString TestImage::pictureFile(int width, int height) {
    const QString path = dir_.filePath(QStringLiteral("p%1x%2.bmp").arg(width).arg(height));
    if (!QFile::exists(path))
        testing::writeFile(path, testing::monoBmp(width, height, {kRed, kBlue}, patternAt));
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

QTEST_MAIN(TestImage)
#include "tst_image.moc"
