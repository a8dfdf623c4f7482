// Loading pictures for the window: every file of the BMP suite against its reference
// rendering, the four picture kinds by extension, and the rule that only a load that
// succeeds replaces the picture.

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "platform/core/errors.h"
#include "platform/qt/picture.h"

using plotwick::platform::BmpCompression;
using plotwick::platform::EInvalidGraphic;
using plotwick::platform::MonoBitmap;
using plotwick::platform::TBitmap;
using plotwick::platform::TPicture;

namespace {

const QString kSuite = QStringLiteral(PLOTWICK_TEST_DATA "/bmpsuite");

// 0x00BBGGRR, as the picture gives colours, from Qt's 0xAARRGGBB.
std::uint32_t fromQt(QRgb rgb) {
    return std::uint32_t(qRed(rgb)) | std::uint32_t(qGreen(rgb)) << 8 |
           std::uint32_t(qBlue(rgb)) << 16;
}

// The number of pixels whose colour differs from the reference's.
int differingPixels(const MonoBitmap& bitmap, const QImage& reference) {
    if (reference.size() != QSize(bitmap.width(), bitmap.height()))
        return -1;
    int differing = 0;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            differing += bitmap.pixel(x, y) != fromQt(reference.pixel(x, y));
    return differing;
}

int differingPixels(const QImage& image, const QImage& reference) {
    if (image.size() != reference.size())
        return -1;
    const QImage a = image.convertToFormat(QImage::Format_RGB32);
    const QImage b = reference.convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y);
    return differing;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void put16(QByteArray& b, int at, int v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}
void put32(QByteArray& b, int at, std::uint32_t v) {
    put16(b, at, int(v & 0xFFFF));
    put16(b, at + 2, int(v >> 16));
}

// A minimal enhanced metafile: its header record, then the end-of-file record.
QByteArray enhancedMetafile() {
    QByteArray b(88 + 20, '\0');
    put32(b, 0, 1);    // EMR_HEADER
    put32(b, 4, 88);   // record size
    put32(b, 16, 99);  // bounds: 0,0 to 99,49
    put32(b, 20, 49);
    put32(b, 40, 0x464D4520);  // " EMF"
    put32(b, 44, 0x10000);
    put32(b, 48, std::uint32_t(b.size()));
    put32(b, 52, 2);
    put32(b, 88, 14);  // EMR_EOF
    put32(b, 92, 20);
    return b;
}

// A placeable Windows metafile holding only its end record.
QByteArray placeableMetafile(bool goodChecksum) {
    QByteArray b(22 + 18 + 6, '\0');
    put32(b, 0, 0x9AC6CDD7);
    put16(b, 10, 1440);  // right: one inch
    put16(b, 12, 720);   // bottom: half an inch
    put16(b, 14, 1440);  // units per inch
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        sum ^= (uchar(b[2 * i]) | uchar(b[2 * i + 1]) << 8);
    put16(b, 20, goodChecksum ? sum : sum ^ 1);
    put16(b, 22, 1);      // in memory
    put16(b, 24, 9);      // header words
    put16(b, 26, 0x300);  // version
    put32(b, 28, 12);     // size in words
    put16(b, 40, 3);      // the end record: 3 words, function 0
    return b;
}

QByteArray iconBytes() {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "ico");
    if (!writer.write(image))
        return {};
    return bytes;
}

QByteArray pngBytes() {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

}  // namespace

class PictureTest : public QObject {
    Q_OBJECT

  private slots:
    void suiteFile_data();
    void suiteFile();
    void qtDecodes_data();
    void qtDecodes();
    void kinds_data();
    void kinds();
    void failedLoadChangesNothing();
    void largePictureStillShows();
};

// Outcome of a suite file: read one bit per pixel and convertible, shown by Qt and refused,
// kept blank and refused, or not loadable at all (an error).
enum Outcome { Mono, Shown, Blank, Error, ShownOrError };

void PictureTest::suiteFile_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("reference");  // html/*.png compared pixel by pixel, if any

    // Every one-bit g file and the one-bit b files whose pixels are all there.
    const std::pair<const char*, const char*> mono[] = {
        {"g/pal1.bmp", "pal1.png"},        {"g/pal1wb.bmp", "pal1.png"},
        {"g/pal1bg.bmp", "pal1bg.png"},    {"q/pal1p1.bmp", "pal1p1.png"},
        {"b/badbitssize.bmp", "pal1.png"}, {"b/baddens1.bmp", "pal1.png"},
        {"b/baddens2.bmp", "pal1.png"},    {"b/badfilesize.bmp", "pal1.png"},
    };
    for (const auto& [file, reference] : mono)
        QTest::newRow(file) << file << int(Mono) << QString::fromLatin1(reference);

    // Files Qt cannot decode, even with a plain header: shown blank, refused.
    const QStringList blank{"q/pal1huffmsb.bmp", "q/pal2.bmp", "q/pal2color.bmp",
                            "q/rgb24rle24.bmp", "q/rgba64.bmp"};
    const QStringList refusedAsDamaged{
        "b/badbitcount.bmp", "b/badheadersize.bmp", "b/badpalettesize.bmp",
        "b/badplanes.bmp",   "b/badwidth.bmp",      "b/reallybig.bmp",
        "b/rletopdown.bmp",  "b/shortfile.bmp",     "x/ba-bm.bmp"};
    QStringList seen;
    for (const auto& [file, reference] : mono)
        seen << file;
    for (const QString folder : {"g", "q", "b", "x"}) {
        const QStringList names = QDir(kSuite + "/" + folder).entryList({"*.bmp"}, QDir::Files);
        for (const QString& name : names) {
            const QString file = folder + "/" + name;
            if (seen.contains(file))
                continue;
            int outcome = Shown;
            if (blank.contains(file))
                outcome = Blank;
            if (refusedAsDamaged.contains(file))
                outcome = Error;
            // Damaged run-length data or colour indices: Qt may draw them or give up.
            if (folder == "b" && outcome == Shown)
                outcome = ShownOrError;
            QTest::newRow(qPrintable(file)) << file << outcome << QString();
        }
    }
}

void PictureTest::suiteFile() {
    QFETCH(QString, file);
    QFETCH(int, outcome);
    QFETCH(QString, reference);
    TPicture picture;
    QString result;
    try {
        picture.LoadFromFile(kSuite + "/" + file);
    } catch (const EInvalidGraphic& error) {
        const QString message = QString::fromStdString(error.what());
        QVERIFY2(outcome == Error, qPrintable(message));
        QVERIFY2(message.contains(QFileInfo(file).fileName()), qPrintable(message));
        qInfo("%s: refused: %s", qPrintable(file), error.what());
        return;
    }
    QVERIFY2(outcome != Error, "loaded, though damaged");
    QCOMPARE(picture.kind(), TPicture::Kind::Bitmap);
    const TBitmap& bitmap = picture.Bitmap();
    QVERIFY(bitmap.format().has_value());
    QCOMPARE(bitmap.isMonochromeDib(), outcome == Mono);
    if (outcome == Mono) {
        const QImage expected(kSuite + "/html/" + reference);
        QVERIFY(!expected.isNull());
        QCOMPARE(differingPixels(*bitmap.mono(), expected), 0);
        qInfo("%s: one bit per pixel, convertible; same pixels as html/%s", qPrintable(file),
              qPrintable(reference));
        return;
    }
    QCOMPARE(bitmap.image().isNull(), outcome == Blank);
    if (!bitmap.image().isNull()) {
        QCOMPARE(bitmap.image().width(), bitmap.format()->width);
        QCOMPARE(bitmap.image().height(), bitmap.format()->height);
        QCOMPARE(picture.Width(), bitmap.format()->width);
    }
    qInfo("%s: %s, refused for conversion", qPrintable(file),
          bitmap.image().isNull() ? "not decodable, blank" : "shown");
}

// Pictures shown through Qt, some only after their header was rewritten, against the
// suite's reference rendering of the same picture.
void PictureTest::qtDecodes_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reference");
    QTest::newRow("8 bits") << "g/pal8.bmp"
                            << "pal8.png";
    QTest::newRow("RLE8") << "g/pal8rle.bmp"
                          << "pal8.png";
    QTest::newRow("core header") << "g/pal8os2.bmp"
                                 << "pal8.png";
    QTest::newRow("24 bits") << "g/rgb24.bmp"
                             << "rgb24.png";
    QTest::newRow("16-byte OS/2 header") << "q/pal8os2v2-16.bmp"
                                         << "pal8.png";
    QTest::newRow("300-entry table") << "q/pal8oversizepal.bmp"
                                     << "pal8.png";
    QTest::newRow("52-byte header") << "q/rgb32h52.bmp"
                                    << "rgb24.png";
    QTest::newRow("embedded PNG") << "q/rgb24png.bmp"
                                  << "rgb24.png";
}

void PictureTest::qtDecodes() {
    QFETCH(QString, file);
    QFETCH(QString, reference);
    TPicture picture;
    picture.LoadFromFile(kSuite + "/" + file);
    const QImage expected(kSuite + "/html/" + reference);
    QVERIFY(!expected.isNull());
    QCOMPARE(differingPixels(picture.Bitmap().image(), expected), 0);
}

void PictureTest::kinds_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("width");  // of the picture as loaded

    const QByteArray icon = iconBytes();
    QVERIFY(!icon.isEmpty());
    const QByteArray pal1 = fileBytes(kSuite + "/g/pal1.bmp");
    QTest::newRow("icon") << "picture.ico" << icon << true << int(TPicture::Kind::Icon) << 16;
    QTest::newRow("icon, extension in capitals")
        << "PICTURE.ICO" << icon << true << int(TPicture::Kind::Icon) << 16;
    QTest::newRow("damaged icon") << "broken.ico" << icon.left(10) << false << 0 << 0;
    QTest::newRow("enhanced metafile")
        << "drawing.emf" << enhancedMetafile() << true << int(TPicture::Kind::Metafile) << 100;
    QTest::newRow("enhanced metafile, no signature")
        << "drawing.emf" << enhancedMetafile().replace(40, 4, "XXXX") << false << 0 << 0;
    QTest::newRow("enhanced metafile, cut short")
        << "drawing.emf" << enhancedMetafile().left(60) << false << 0 << 0;
    QTest::newRow("placeable metafile")
        << "drawing.WMF" << placeableMetafile(true) << true << int(TPicture::Kind::Metafile) << 96;
    QTest::newRow("metafile failing its checksum")
        << "drawing.wmf" << placeableMetafile(false) << false << 0 << 0;
    QTest::newRow("metafile without placeable header")
        << "drawing.wmf" << placeableMetafile(true).mid(22) << true << int(TPicture::Kind::Metafile)
        << 0;  // no bounds are stated
    QTest::newRow("bitmap, extension in capitals")
        << "PAL1.BMP" << pal1 << true << int(TPicture::Kind::Bitmap) << 127;
    QTest::newRow("a PNG named .bmp") << "disguised.bmp" << pngBytes() << false << 0 << 0;
    // A bitmap is told by its first bytes, whatever its name.
    QTest::newRow("a bitmap named .ico")
        << "disguised.ico" << pal1 << true << int(TPicture::Kind::Bitmap) << 127;
    QTest::newRow("a bitmap named .png")
        << "disguised.png" << pal1 << true << int(TPicture::Kind::Bitmap) << 127;
    QTest::newRow("another extension") << "picture.png" << pngBytes() << false << 0 << 0;
    QTest::newRow("a bitmap without extension")
        << "picture" << pal1 << true << int(TPicture::Kind::Bitmap) << 127;
    QTest::newRow("no extension") << "picture" << pngBytes() << false << 0 << 0;
}

void PictureTest::kinds() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, loads);
    QFETCH(int, kind);
    QFETCH(int, width);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    writeFile(path, bytes);
    TPicture picture;
    int changes = 0;
    picture.setOnChange([&] { ++changes; });
    try {
        picture.LoadFromFile(path);
    } catch (const EInvalidGraphic& error) {
        QVERIFY2(!loads, error.what());
        QVERIFY2(QString::fromStdString(error.what()).contains(name), error.what());
        QCOMPARE(picture.kind(), TPicture::Kind::Empty);
        QCOMPARE(changes, 0);
        return;
    }
    QVERIFY2(loads, "loaded, though it should not");
    QCOMPARE(int(picture.kind()), kind);
    QCOMPARE(changes, 1);
    QCOMPARE(picture.Width(), width);
    // Asking for the bitmap discards an icon or a metafile for the empty bitmap.
    const TBitmap& bitmap = picture.discardForBitmap();
    QCOMPARE(picture.kind(), TPicture::Kind::Bitmap);
    if (kind == int(TPicture::Kind::Bitmap)) {
        QVERIFY(bitmap.isMonochromeDib());
        QCOMPARE(changes, 1);
    } else {
        QCOMPARE(bitmap.Width(), 0);
        QCOMPARE(bitmap.Height(), 0);
        QCOMPARE(picture.Width(), 0);
        QVERIFY(!bitmap.isMonochromeDib());
        QVERIFY(!bitmap.format().has_value());
        QCOMPARE(changes, 2);
    }
}

void PictureTest::failedLoadChangesNothing() {
    TPicture picture;
    picture.LoadFromFile(kSuite + "/g/pal1.bmp");
    const MonoBitmap* before = picture.Bitmap().mono();
    QVERIFY(before != nullptr);
    int changes = 0;
    picture.setOnChange([&] { ++changes; });
    for (const QString& file :
         {QString("b/shortfile.bmp"), QString("g/missing.bmp"), QString("html/pal1.png")}) {
        QVERIFY_THROWS_EXCEPTION(EInvalidGraphic, picture.LoadFromFile(kSuite + "/" + file));
        QCOMPARE(picture.Bitmap().mono(), before);
        QVERIFY(picture.Bitmap().isMonochromeDib());
    }
    QCOMPARE(changes, 0);
    // A successful open of another depth replaces it.
    picture.LoadFromFile(kSuite + "/g/pal8.bmp");
    QVERIFY(!picture.Bitmap().isMonochromeDib());
    QCOMPARE(changes, 1);
}

// A picture larger than Qt's usual allocation limit is still decoded. Run-length coding
// keeps the file small: every row is runs of 255 pixels.
void PictureTest::largePictureStillShows() {
    const int limitMiB = QImageReader::allocationLimit();
    QVERIFY(limitMiB > 0);
    const int side = int(std::sqrt(double(limitMiB) * 1024 * 1024 * 1.1)) / 4 * 4;
    QByteArray row;
    for (int left = side; left > 0; left -= 255) {
        row.append(char(std::min(left, 255)));
        row.append(char(1));
    }
    row.append(2, '\0');  // end of line
    QByteArray b(14 + 40 + 8, '\0');
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 10, std::uint32_t(b.size()));
    put32(b, 14, 40);
    put32(b, 18, std::uint32_t(side));
    put32(b, 22, std::uint32_t(side));
    put16(b, 26, 1);
    put16(b, 28, 8);
    put32(b, 30, 1);  // RLE8
    put32(b, 46, 2);
    put32(b, 58, 0xFFFFFF);  // entry 1 white
    for (int y = 0; y < side; ++y)
        b.append(row);
    b.append(char(0));
    b.append(char(1));  // end of picture
    put32(b, 2, std::uint32_t(b.size()));

    QTemporaryDir dir;
    writeFile(dir.filePath("large.bmp"), b);
    TPicture picture;
    picture.LoadFromFile(dir.filePath("large.bmp"));
    const QImage& image = picture.Bitmap().image();
    QCOMPARE(image.size(), QSize(side, side));
    QCOMPARE(fromQt(image.pixel(side - 1, 0)), 0xFFFFFFu);
    QCOMPARE(QImageReader::allocationLimit(), limitMiB);  // put back after the read
}

QTEST_MAIN(PictureTest)
#include "picture_test.moc"
