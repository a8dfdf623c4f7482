// The window with a picture that is not one-bit: it is shown made one-bit as the reduction
// row says, converted as shown, and drawn again when the row changes; the row is enabled for
// such a picture only, the original can be shown in place of the one-bit picture, and the
// row's choices are kept in the settings file.

#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "Unit1.h"
#include "mono_bmp.h"
#include "picture_files.h"
#include "scripted_modal_host.h"

namespace plotwick {

struct TMainFormProbe {
    static void openPicture(TMainForm& form, const QString& fileName) {
        form.OpenPicture(fileName);
    }
};

}  // namespace plotwick

using namespace plotwick;

namespace {

constexpr int kWidth = 37, kHeight = 21;

// A spread of grey levels: a ramp across with a darker disc.
int levelAt(int x, int y) {
    const int dx = x - 18, dy = y - 10;
    return dx * dx + dy * dy < 40 ? 40 + x : 100 + 4 * x;
}

// Whether the one-bit picture the window shows (and converts) is dark exactly where `dark`
// says.
bool showsExactly(const TMainForm& form, const std::function<bool(int, int)>& dark) {
    const platform::MonoBitmap* mono = std::as_const(*form.Image1).Picture().Bitmap().mono();
    if (!mono || mono->width() != kWidth || mono->height() != kHeight)
        return false;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if ((mono->pixel(x, y) != platform::kWhite) != dark(x, y))
                return false;
        }
    }
    return true;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QList<QWidget*> rowControls(const TMainForm& form) {
    return {form.Label7, form.ComboBox3, form.Label8, form.TrackBar1, form.Label12, form.CheckBox5};
}

}  // namespace

class TestReduction : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void theRowStandsInPanel2InScreenAndTabOrder();
    void aGreyPictureIsShownAndConvertedAtTheThresholdSet();
    void theRowIsEnabledOnlyForAPictureToBeMadeOneBit();
    void everyMethodIsDrawnAgainAtOnce();
    void theOriginalCanBeShownInPlaceOfTheOneBitPicture();
    void theRowsChoicesAreKept_data();
    void theRowsChoicesAreKept();
    void anSvgIsDrawnAgainAtACommittedPitch();
    void theStatusBarNamesTheFilesDepth();

  private:
    QString greyPng();

    TMainForm* form_ = nullptr;
    QTemporaryDir dir_;
};

QString TestReduction::greyPng() {
    QImage image(kWidth, kHeight, QImage::Format_Grayscale8);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x)
            image.scanLine(y)[x] = uchar(levelAt(x, y));
    }
    const QString path = dir_.filePath(QStringLiteral("grey.png"));
    image.save(path, "PNG");
    return path;
}

void TestReduction::init() {
    form_ = new TMainForm(std::filesystem::path(dir_.filePath("Plotwick.ini").toStdU16String()));
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_));
}

void TestReduction::cleanup() {
    delete form_;
    form_ = nullptr;
    QFile::remove(dir_.filePath("Plotwick.ini"));
}

// The next widget in the focus chain that Tab stops at: the panels and labels between are
// passed over, as Tab passes them.
static QWidget* nextTabStop(QWidget* from) {
    QWidget* next = from->nextInFocusChain();
    while (next != from && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    return next;
}

void TestReduction::theRowStandsInPanel2InScreenAndTabOrder() {
    QWidget* previous = nullptr;
    for (QWidget* control : rowControls(*form_)) {
        QCOMPARE(control->parentWidget(), form_->Panel2);
        QVERIFY(form_->Panel2->rect().contains(control->geometry()));
        if (previous)
            QVERIFY2(previous->geometry().right() < control->geometry().left(),
                     qPrintable(control->objectName()));
        previous = control;
    }
    // Tab goes from the RS-274X row, past the recent pictures' button, into this one, left to
    // right.
    QCOMPARE(nextTabStop(form_->CheckBox4), form_->ToolButton2);
    QCOMPARE(nextTabStop(form_->ToolButton2), form_->ComboBox3);
    QCOMPARE(nextTabStop(form_->ComboBox3), form_->TrackBar1);
    QCOMPARE(nextTabStop(form_->TrackBar1), form_->CheckBox5);
    QCOMPARE(form_->ComboBox3->count(), 5);
}

void TestReduction::aGreyPictureIsShownAndConvertedAtTheThresholdSet() {
    TMainFormProbe::openPicture(*form_, greyPng());
    QVERIFY(form_->Button2->isEnabled());
    // The automatic threshold shows the level it found.
    QCOMPARE(form_->ComboBox3->currentIndex(), 0);
    const int found = form_->TrackBar1->value();
    QVERIFY(showsExactly(*form_, [&](int x, int y) { return levelAt(x, y) < found; }));
    QCOMPARE(form_->Label12->text(), QString::number(found));
    // A threshold set by hand is the threshold method's.
    form_->TrackBar1->setValue(150);
    QCOMPARE(form_->ComboBox3->currentIndex(), 1);
    QVERIFY(showsExactly(*form_, [](int x, int y) { return levelAt(x, y) < 150; }));

    // What is shown is what is converted.
    form_->Edit1->setText(dir_.filePath("grey.grb"));
    testing::ScriptedModalHost host;
    host.expect(testing::pressKey(Qt::Key_Return));  // done
    form_->Button2Click();
    const QByteArray written = readAll(dir_.filePath("grey.grb"));
    const QString expectedBmp = dir_.filePath("expected.bmp");
    testing::writeFile(expectedBmp,
                       testing::monoBmp(kWidth, kHeight, {0x000000, 0xFFFFFF},
                                        [](int x, int y) { return levelAt(x, y) < 150 ? 0 : 1; }));
    TMainFormProbe::openPicture(*form_, expectedBmp);
    form_->Edit1->setText(dir_.filePath("expected.grb"));
    host.expect(testing::pressKey(Qt::Key_Return));
    form_->Button2Click();
    QVERIFY(!written.isEmpty());
    QCOMPARE(written, readAll(dir_.filePath("expected.grb")));
}

void TestReduction::theRowIsEnabledOnlyForAPictureToBeMadeOneBit() {
    const auto rowEnabled = [&] { return form_->ComboBox3->isEnabled(); };
    QVERIFY(!rowEnabled());
    TMainFormProbe::openPicture(*form_, greyPng());
    QVERIFY(rowEnabled());
    QVERIFY(form_->TrackBar1->isEnabled());
    form_->ComboBox3->setCurrentIndex(3);  // diffusion: no threshold
    QVERIFY(!form_->TrackBar1->isEnabled());
    const QString oneBit = dir_.filePath("one.bmp");
    testing::writeFile(
        oneBit, testing::monoBmp(8, 8, {0x000000, 0xFFFFFF}, [](int x, int) { return x % 2; }));
    TMainFormProbe::openPicture(*form_, oneBit);
    QVERIFY(!rowEnabled());
    QVERIFY(!form_->CheckBox5->isEnabled());
    QVERIFY(form_->Button2->isEnabled());
}

void TestReduction::everyMethodIsDrawnAgainAtOnce() {
    TMainFormProbe::openPicture(*form_, greyPng());
    form_->Image1->ZoomOut();
    const int zoom = form_->Image1->ZoomFactor();
    QList<QByteArray> drawn;
    for (int item = 1; item < form_->ComboBox3->count(); ++item) {
        form_->ComboBox3->setCurrentIndex(item);
        const platform::MonoBitmap* mono = std::as_const(*form_->Image1).Picture().Bitmap().mono();
        QVERIFY(mono);
        QByteArray bits;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                bits += mono->pixel(x, y) != platform::kWhite ? '#' : '.';
        QVERIFY2(!drawn.contains(bits), qPrintable(form_->ComboBox3->currentText()));
        drawn << bits;
        // The display keeps its zoom.
        QCOMPARE(form_->Image1->ZoomFactor(), zoom);
    }
}

void TestReduction::theOriginalCanBeShownInPlaceOfTheOneBitPicture() {
    TMainFormProbe::openPicture(*form_, greyPng());
    const platform::TBitmap& bitmap = std::as_const(*form_->Image1).Picture().Bitmap();
    QVERIFY(!bitmap.showsOriginal());
    form_->CheckBox5->setChecked(true);
    QVERIFY(bitmap.showsOriginal());
    QCOMPARE(bitmap.original().size(), QSize(kWidth, kHeight));
    QCOMPARE(qGray(bitmap.original().pixel(3, 2)), levelAt(3, 2));
    // The one-bit picture is still the one converted.
    QVERIFY(bitmap.mono());
    QVERIFY(form_->Button2->isEnabled());
    const QImage shown = form_->Image1->grab().toImage();
    QCOMPARE(qGray(shown.pixel(3, 2)), levelAt(3, 2));
    form_->CheckBox5->setChecked(false);
    QVERIFY(!bitmap.showsOriginal());
}

void TestReduction::theRowsChoicesAreKept_data() {
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("threshold");
    QTest::newRow("none") << QByteArray() << 0 << 128;
    QTest::newRow("threshold") << QByteArray("Reduce=threshold\nThreshold=90\n") << 1 << 90;
    QTest::newRow("halftone") << QByteArray("Reduce=halftone\n") << 4 << 128;
    QTest::newRow("unknown method") << QByteArray("Reduce=random\nThreshold=7\n") << 0 << 7;
    QTest::newRow("threshold out of range")
        << QByteArray("Reduce=ordered\nThreshold=256\n") << 2 << 128;
    QTest::newRow("threshold not a number") << QByteArray("Threshold=dark\n") << 0 << 128;
}

void TestReduction::theRowsChoicesAreKept() {
    QFETCH(QByteArray, keys);
    QFETCH(int, item);
    QFETCH(int, threshold);
    delete form_;
    const QString settings = dir_.filePath("Plotwick.ini");
    testing::writeFile(settings, "[DATA]\n" + keys);
    form_ = new TMainForm(std::filesystem::path(settings.toStdU16String()));
    QCOMPARE(form_->ComboBox3->currentIndex(), item);
    QCOMPARE(form_->TrackBar1->value(), threshold);
    // And back again as the settings keep them.
    form_->ComboBox3->setCurrentIndex(3);
    form_->TrackBar1->setValue(200);  // the threshold method's, then
    form_->FormClose();
    const QByteArray stored = readAll(settings);
    QVERIFY2(stored.contains("Reduce=threshold\r\n"), stored.constData());
    QVERIFY2(stored.contains("Threshold=200\r\n"), stored.constData());
}

// An SVG is drawn at the pitch: once a new pitch is committed (the field left, or a key's
// command), it is drawn again at that pitch with the row's reduction; typing alone does not.
void TestReduction::anSvgIsDrawnAgainAtACommittedPitch() {
    const QString svg = dir_.filePath("drawing.svg");
    QVERIFY(testing::writeFile(
        svg,
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2mm\" height=\"1mm\">"
        "<rect x=\"0\" y=\"0\" width=\"50%\" height=\"100%\" fill=\"#000\"/></svg>"));
    form_->SpinEdit2->setText(QStringLiteral("1"));  // 0.1 mm: 20 x 10 pixels
    TMainFormProbe::openPicture(*form_, svg);
    const auto shownSize = [&] {
        const platform::MonoBitmap* mono = std::as_const(*form_->Image1).Picture().Bitmap().mono();
        return mono ? QSize(mono->width(), mono->height()) : QSize();
    };
    QCOMPARE(shownSize(), QSize(20, 10));
    form_->ComboBox3->setCurrentIndex(2);             // ordered
    form_->SpinEdit2->setText(QStringLiteral("05"));  // typed, not yet committed
    QCOMPARE(shownSize(), QSize(20, 10));
    form_->SpinEdit2->commitText();
    QCOMPARE(shownSize(), QSize(40, 20));
    QCOMPARE(form_->ComboBox3->currentIndex(), 2);
    // Dark on the left half, white on the right, as drawn at the new pitch.
    const platform::MonoBitmap* mono = std::as_const(*form_->Image1).Picture().Bitmap().mono();
    QVERIFY(mono->pixel(3, 5) != platform::kWhite);
    QCOMPARE(mono->pixel(36, 5), platform::kWhite);
    QVERIFY(form_->Button2->isEnabled());
    QCOMPARE(form_->StatusBar1->message(),
             QStringLiteral("drawing.svg  40×20 px  SVG → 1ビット化"));
    // A pitch committed again unchanged draws nothing new.
    const platform::MonoBitmap* before = mono;
    form_->SpinEdit2->commitText();
    QCOMPARE(std::as_const(*form_->Image1).Picture().Bitmap().mono(), before);
}

// The status bar names the file's format with what it stores, and that it was made one-bit.
void TestReduction::theStatusBarNamesTheFilesDepth() {
    TMainFormProbe::openPicture(*form_, greyPng());
    QCOMPARE(form_->StatusBar1->message(),
             QStringLiteral("grey.png  37×21 px  PNG 8ビット グレー → 1ビット化"));
}

QTEST_MAIN(TestReduction)
#include "tst_reduction.moc"
