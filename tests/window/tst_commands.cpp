// The main window's commands, driven as the user drives them: Open, Browse and Convert
// through their buttons, in either output form, and a picture dropped onto the window. Every dialog
// is answered through the scripted modal host; each test checks the boxes the user sees (kind,
// caption, buttons, default, text), the state of Convert and the picture, and the files on disk.
// A probe on the window's writer shows the RS-274X choices and the maker that Convert hands the
// engine.

#include <QDropEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMimeData>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <cctype>
#include <cstdio>
#include <memory>
#include <vector>

#include <unistd.h>

#include "Unit1.h"
#include "conversion/output_form.h"
#include "file_names.h"
#include "mono_bmp.h"
#include "picture_files.h"
#include "platform/core/bmp_reader.h"
#include "platform/core/text_file.h"
#include "platform/qt/application.h"
#include "platform/qt/file_name_text.h"
#include "scoped_environment.h"
#include "scripted_modal_host.h"
#include "support/memory_output.h"

namespace plotwick {

// What one conversion asked of the engine.
struct SeenJob {
    conversion::OutputForm form;
    QString fileName;
    conversion::XChoices x;
    conversion::Provenance provenance;
};

// Watches the jobs the window hands its writer; each still goes on to the engine.
struct TMainFormProbe {
    static void watchJobs(TMainForm& form, std::vector<SeenJob>& seen) {
        form.writeJob_ = [engine = form.writeJob_, &seen](
                             conversion::OutputForm outputForm, std::string_view fileName,
                             platform::TextOutput& output, const conversion::GerberJob& job) {
            seen.push_back({outputForm,
                            QString::fromUtf8(fileName.data(), qsizetype(fileName.size())), job.x,
                            job.provenance});
            engine(outputForm, fileName, output, job);
        };
    }
};

}  // namespace plotwick

Q_DECLARE_METATYPE(plotwick::conversion::Layer)
Q_DECLARE_METATYPE(plotwick::conversion::Side)

using namespace plotwick;
using plotwick::testing::ScriptedModalHost;

namespace {

const QString kYes = QStringLiteral("はい(&Y)");
const QString kNo = QStringLiteral("いいえ(&N)");
const QString kMonochromeError = QStringLiteral("モノクロビットマップである必要があります！");
const QString kNoNameError = QStringLiteral("保存ガーバーファイル名が未設定です！");
const QString kConverted = QStringLiteral("変換完了！");
const QString kFailed = QStringLiteral("変換失敗！");
const QString kOpenTitle = QStringLiteral("BMPファイルを選択してください");

// What the user sees of a dialog, apart from a message box's text.
QString frameOf(const testing::SeenDialog& seen) {
    if (seen.className == QLatin1String("QFileDialog"))
        return QStringLiteral("file dialog \"%1\"").arg(seen.caption);
    const char* icons[] = {"no icon", "information", "warning", "stop", "question"};
    // A box with one button and no default set answers Enter with that button all the same.
    const QString defaultButton =
        seen.defaultButton.isEmpty() ? QString() : QStringLiteral(" default ") + seen.defaultButton;
    return QStringLiteral("%1 \"%2\" [%3]%4%5")
        .arg(QLatin1String(icons[seen.icon]), seen.caption, seen.buttons.join(QLatin1String(", ")),
             defaultButton,
             seen.textFormat == Qt::PlainText ? QString() : QStringLiteral(", rich text"));
}

QStringList framesSeen(const ScriptedModalHost& host) {
    QStringList frames;
    for (const testing::SeenDialog& seen : host.seen())
        frames << frameOf(seen);
    return frames;
}

QString lastText(const ScriptedModalHost& host) {
    return host.seen().empty() ? QString() : host.seen().back().text;
}

// The frames of the three boxes of the commands and of the default error box.
QString errorBox() {
    return QStringLiteral("stop \"エラー\" [はい(&Y)] default はい(&Y)");
}
QString questionBox() {
    return QStringLiteral("question \"確認\" [はい(&Y), いいえ(&N)] default はい(&Y)");
}
QString plainBox() {
    return QStringLiteral("no icon \"%1\" [はい(&Y)] default はい(&Y)")
        .arg(platform::applicationTitle());
}
QString defaultErrorBox() {
    return QStringLiteral("stop \"%1\" [OK]").arg(platform::applicationTitle());
}
QString openDialog() {
    return QStringLiteral("file dialog \"%1\"").arg(kOpenTitle);
}
// The save dialog has no title of its own: it shows the platform's.
QString saveDialog() {
    QFileDialog platformDefault;
    platformDefault.setAcceptMode(QFileDialog::AcceptSave);
    return QStringLiteral("file dialog \"%1\"").arg(platformDefault.windowTitle());
}

// Answers a file dialog with `path`, as typed into its name field and accepted.
ScriptedModalHost::Answer choose(const QString& path) {
    return [path](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        QVERIFY(files);
        files->selectFile(path);
        dialog.accept();
    };
}

ScriptedModalHost::Answer cancel() {
    return testing::pressKey(Qt::Key_Escape);
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray suiteFile(const char* name) {
    return readAll(QStringLiteral(PLOTWICK_TEST_DATA "/bmpsuite/g/") + QLatin1String(name));
}

// 3 x 2 pixels in red and blue, none of them white: every pixel is dark.
QByteArray redAndBlue() {
    return testing::monoBmp(3, 2, {0x0000FF, 0xFF0000}, [](int x, int y) { return (x + y) % 2; });
}

// The Gerber program of redAndBlue() with aperture 10 at 0.254 mm: one run over each row.
const QByteArray kRedAndBlueProgram =
    "G71*G90*D10*G01*\r\nX0254Y0508D02*\r\nX0762D01*\r\nX0254Y0762D02*\r\nX0762D01*\r\n"
    "X0Y0D02M02*\r\n";

// What the engine writes in `form` for the one-bit picture file at `path`, named without its
// folder, with aperture 10 and the pitch digits `pitch`; empty when it cannot be read.
QByteArray engineProgram(conversion::OutputForm form, const QString& path, const QString& pitch) {
    platform::BmpReadResult read =
        platform::loadBmpFile(std::filesystem::path(path.toStdU16String()));
    auto* picture = std::get_if<platform::BmpPicture>(&read);
    if (!picture || !picture->mono)
        return {};
    const std::string pitchText = pitch.toStdString();
    const std::string pictureName = QFileInfo(path).fileName().toStdString();
    testsupport::MemoryOutput output;
    platform::MonoBitmapRows rows(*picture->mono);
    // The window names itself as the maker; the tests fix the date.
    conversion::writeGerberIn(form, output,
                              {rows,
                               10,
                               pitchText,
                               pictureName,
                               {},
                               {"Plotwick", PLOTWICK_VERSION, "2026-01-01T00:00:00+00:00"}});
    return QByteArray::fromStdString(output.text());
}

// The names in `folder`, sorted.
QStringList entriesOf(const QString& folder) {
    QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    names.sort();
    return names;
}

QStringList sorted(QStringList names) {
    names.sort();
    return names;
}

}  // namespace

class TestCommands : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void openOutcomes_data();
    void openOutcomes();
    void failedOpenChangesNothing_data();
    void failedOpenChangesNothing();
    void cancelledOpenChangesNothing();
    void openDialogOffersEveryKindItReads();

    void emptyNameShowsOnlyTheNameError();
    void convertWritesTheNameAsTyped_data();
    void convertWritesTheNameAsTyped();
    void convertNamesTheWrittenFileInTheStatusBar();
    void warningsStandInTheStatusLine_data();
    void warningsStandInTheStatusLine();
    void unusablePlaceIsRefusedWithTheReason();
    void placeFieldsPutTheFrameOnTheBoard();
    void overwriteOnlyAfterYes_data();
    void overwriteOnlyAfterYes();
    void convertFailures_data();
    void convertFailures();
    void convertRefusesTheOpenPictureUnderAnyName_data();
    void convertRefusesTheOpenPictureUnderAnyName();
    void pitchNotANumberGoesToTheDefaultErrorBox_data();
    void pitchNotANumberGoesToTheDefaultErrorBox();
    void fieldsAreLimitedBeforeConvertRuns();
    void recentPicturesNewestFirstAtMostEight();
    void recentPictureThatHasGoneIsDropped();
    void recentPicturesComeBackFromTheSettings();
    void keysConvertWithTheFieldCommitted_data();
    void keysConvertWithTheFieldCommitted();
    void ctrlOOpensAndKeysWaitForConvert();
    void boxButtonsAnswerAltAndTheirLetter_data();
    void boxButtonsAnswerAltAndTheirLetter();
    void outputNameFollowsTheForm_data();
    void outputNameFollowsTheForm();
    void convertWritesTheChosenForm_data();
    void convertWritesTheChosenForm();
    void regionFormRefusesAPitchItCannotHold();
    void aPitchBelowAMicrometreIsRefusedInEitherForm_data();
    void aPitchBelowAMicrometreIsRefusedInEitherForm();
    void convertHandsTheChoicesToTheWriter_data();
    void convertHandsTheChoicesToTheWriter();
    void convertNamesTheWindowAsMaker_data();
    void convertNamesTheWindowAsMaker();

    void folderPartOfTheName_data();
    void folderPartOfTheName();
    void browseStartsInTheFolderOfTheName_data();
    void browseStartsInTheFolderOfTheName();
    void browseKeepsTheChosenName();
    void browseOffersTheChosenForm_data();
    void browseOffersTheChosenForm();

    void dragAcceptsOneLocalFile_data();
    void dragAcceptsOneLocalFile();
    void pictureFromOutsideOpensAsOpenDoes_data();
    void pictureFromOutsideOpensAsOpenDoes();
    void aPictureNameThatIsNoUtf8OpensAndConverts();
    void aPictureIsToldByItsContentOnEveryRoad_data();
    void aPictureIsToldByItsContentOnEveryRoad();

  private:
    QString write(const QString& name, const QByteArray& bytes);
    // Opens `path` through Button1 and the dialog; the boxes it shows are answered with
    // Enter.
    void openThroughButton(const QString& path, int boxes = 0);

    QPoint pointOver(const QString& target) const;
    // Returns whether the window takes the drag, for a copy.
    bool dragEnter(const QMimeData& data, QPoint at);

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<TMainForm> form_;
};

void TestCommands::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // The settings stay in this test's own folder, away from the test program's.
    form_ = std::make_unique<TMainForm>(
        std::filesystem::path(dir_->filePath("settings/Plotwick.ini").toStdU16String()));
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
}

void TestCommands::cleanup() {
    form_.reset();
    dir_.reset();
}

QString TestCommands::write(const QString& name, const QByteArray& bytes) {
    const QString path = dir_->filePath(name);
    if (!testing::writeFile(path, bytes))
        qFatal("cannot write the fixture %s", qPrintable(path));
    return path;
}

void TestCommands::openThroughButton(const QString& path, int boxes) {
    ScriptedModalHost host;
    host.expect(choose(path));
    for (int i = 0; i < boxes; ++i)
        host.expect(testing::pressKey(Qt::Key_Return));
    form_->Button1->click();
    QCOMPARE(host.unanswered(), 0);
    QCOMPARE(host.answersLeft(), 0);
}

void TestCommands::openOutcomes_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("before");  // the suite picture opened first; empty: none
    QTest::addColumn<bool>("convertible");
    QTest::addColumn<int>("shownWidth");  // 0: the display is blank
    QTest::addColumn<QString>("status");  // what the status bar says, after the file's name

    const QByteArray pal1 = suiteFile("pal1.bmp");
    const QString oneBit = QStringLiteral("pal1.bmp");
    const QString suiteSize = QStringLiteral("  127×64 px  ");
    QTest::newRow("one-bit") << "pal1.bmp" << pal1 << "" << true << 127
                             << suiteSize + "BMP 1ビット";
    QTest::newRow("one-bit, extension in capitals")
        << "PAL1.BMP" << pal1 << "" << true << 127 << suiteSize + "BMP 1ビット";
    QTest::newRow("one-bit in red and blue")
        << "colours.bmp" << redAndBlue() << "" << true << 3 << "  3×2 px  BMP 1ビット";
    QTest::newRow("one-bit after a 4-bit")
        << "pal1.bmp" << pal1 << "pal4.bmp" << true << 127 << suiteSize + "BMP 1ビット";
    // A BMP of any other depth is made one-bit, and converts.
    QTest::newRow("4-bit after one-bit") << "pal4.bmp" << suiteFile("pal4.bmp") << oneBit << true
                                         << 127 << suiteSize + "BMP 4ビット パレット → 1ビット化";
    QTest::newRow("8-bit after one-bit") << "pal8.bmp" << suiteFile("pal8.bmp") << oneBit << true
                                         << 127 << suiteSize + "BMP 8ビット パレット → 1ビット化";
    QTest::newRow("24-bit after one-bit") << "rgb24.bmp" << suiteFile("rgb24.bmp") << oneBit << true
                                          << 127 << suiteSize + "BMP 24ビット カラー → 1ビット化";
    QTest::newRow("run-length compressed after one-bit")
        << "pal8rle.bmp" << suiteFile("pal8rle.bmp") << oneBit << true << 127
        << suiteSize + "BMP 8ビット パレット → 1ビット化";
    QTest::newRow("icon after one-bit") << "picture.ico" << testing::iconFile() << oneBit << false
                                        << 0 << "  16×16 px  アイコン (ICO)";
    QTest::newRow("enhanced metafile after one-bit")
        << "drawing.emf" << testing::enhancedMetafileFile() << oneBit << false << 0
        << "  100×50 px  メタファイル (EMF/WMF)";
    QTest::newRow("metafile after one-bit")
        << "drawing.WMF" << testing::metafileFile() << oneBit << false << 0
        << "  メタファイル (EMF/WMF)";  // without a placeable header: no size
}

void TestCommands::openOutcomes() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, before);
    QFETCH(bool, convertible);
    QFETCH(int, shownWidth);
    QFETCH(QString, status);
    QVERIFY(!bytes.isEmpty());
    if (!before.isEmpty()) {
        // Either a one-bit BMP or one made one-bit: no box, and it converts.
        openThroughButton(write("before.bmp", suiteFile(qPrintable(before))), 0);
        QVERIFY(form_->Button2->isEnabled());
    }

    ScriptedModalHost host;
    host.expect(choose(write(name, bytes)));
    host.expect(testing::pressKey(Qt::Key_Return));
    form_->Button1->click();

    if (convertible) {
        QCOMPARE(framesSeen(host), QStringList{openDialog()});
    } else {
        QCOMPARE(framesSeen(host), (QStringList{openDialog(), errorBox()}));
        QCOMPARE(lastText(host), kMonochromeError);
    }
    QCOMPARE(form_->Button2->isEnabled(), convertible);
    // A refused bitmap stays on display; an icon or a metafile leaves the empty bitmap.
    QCOMPARE(form_->Image1->Picture().Width(), shownWidth);
    QCOMPARE(form_->Image1->Picture().kind(), platform::TPicture::Kind::Bitmap);
    QCOMPARE(form_->Image1->Picture().Bitmap().isMonochromeDib(), convertible);
    // The file as it was read, whatever the display keeps of it.
    QCOMPARE(form_->StatusBar1->message(), name + status);
    QVERIFY(!form_->StatusBar1->messageWarns());
}

void TestCommands::failedOpenChangesNothing_data() {
    QTest::addColumn<QString>("before");  // the picture opened first
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray pal1 = suiteFile("pal1.bmp");
    QTest::newRow("another extension after one-bit") << "pal1.bmp"
                                                     << "notes.txt" << QByteArray("text");
    QTest::newRow("damaged BMP after one-bit") << "pal1.bmp"
                                               << "damaged.bmp" << pal1.left(40);
    QTest::newRow("damaged icon after one-bit") << "pal1.bmp"
                                                << "damaged.ico" << QByteArray("not an icon");
    QTest::newRow("damaged BMP under another extension after 8-bit")
        << "pal8.bmp"
        << "picture.png" << pal1.left(40);
}

void TestCommands::failedOpenChangesNothing() {
    QFETCH(QString, before);
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    // A one-bit BMP, or one made one-bit: no box either way, and it converts.
    openThroughButton(write(before, suiteFile(qPrintable(before))), 0);
    const platform::MonoBitmap* shown = form_->Image1->Picture().Bitmap().mono();

    ScriptedModalHost host;
    const QString path = write(name, bytes);
    host.expect(choose(path));
    host.expect(testing::pressKey(Qt::Key_Return));
    form_->Button1->click();

    // The platform's own error, naming the file, and nothing else.
    QCOMPARE(framesSeen(host), (QStringList{openDialog(), defaultErrorBox()}));
    QVERIFY2(lastText(host).contains(QDir::toNativeSeparators(path)), qPrintable(lastText(host)));
    QVERIFY(form_->Button2->isEnabled());
    QCOMPARE(form_->Image1->Picture().Width(), 127);
    QCOMPARE(form_->Image1->Picture().Bitmap().mono(), shown);
    // The status bar says what failed, and which picture Convert still takes.
    QCOMPARE(form_->StatusBar1->message(),
             name + " を開けませんでした。変換するのは " + before + " のままです");
    QVERIFY(form_->StatusBar1->messageWarns());
}

void TestCommands::cancelledOpenChangesNothing() {
    openThroughButton(write("pal1.bmp", suiteFile("pal1.bmp")));
    ScriptedModalHost host;
    host.expect(cancel());
    form_->Button1->click();
    QCOMPARE(framesSeen(host), QStringList{openDialog()});
    QVERIFY(form_->Button2->isEnabled());
    QCOMPARE(form_->Image1->Picture().Width(), 127);
    QCOMPARE(host.unanswered(), 0);
}

void TestCommands::openDialogOffersEveryKindItReads() {
    QVERIFY(QDir(dir_->path()).mkdir("pictures"));
    const QString folder = dir_->filePath("pictures");
    for (const char* name : {"a.bmp", "B.BMP", "c.ico", "d.EMF", "e.wmf", "f.txt", "g.grb", "h.PNG",
                             "i.jpeg", "j.tif", "k.svg", "l.pgm"})
        QVERIFY(testing::writeFile(folder + "/" + name, "x"));

    ScriptedModalHost host;
    QStringList all;
    QStringList bitmaps;
    host.expect([&](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        QVERIFY(files);
        QCOMPARE(files->windowTitle(), kOpenTitle);
        // A name typed without an extension is completed by the dialog itself, in any case
        // of ".bmp", not by Qt's suffix, which has only one.
        QCOMPARE(files->defaultSuffix(), QString());
        QCOMPARE(
            files->nameFilters(),
            (QStringList{"すべて (*.bmp *.ico *.emf *.wmf *.png *.jpg *.jpeg *.tif *.tiff *.gif "
                         "*.webp *.pbm *.pgm *.ppm *.pnm *.svg)",
                         "ビットマップ (*.bmp)", "アイコン (*.ico)", "拡張メタファイル (*.emf)",
                         "メタファイル (*.wmf)", "PNG (*.png)", "JPEG (*.jpg *.jpeg)",
                         "TIFF (*.tif *.tiff)", "GIF (*.gif)", "WebP (*.webp)",
                         "PBM / PGM / PPM (*.pbm *.pgm *.ppm *.pnm)", "SVG (*.svg)"}));
        QCOMPARE(files->selectedNameFilter(), files->nameFilters().first());
        // What the dialog lists under the first entry, then under the bitmaps' entry.
        auto* model = files->findChild<QFileSystemModel*>();
        QVERIFY(model);
        files->setDirectory(folder);
        auto listed = [&] {
            QStringList names;
            const QModelIndex root = model->index(folder);
            for (int row = 0; row < model->rowCount(root); ++row)
                names << model->index(row, 0, root).data().toString();
            names.sort(Qt::CaseInsensitive);
            return names;
        };
        QTRY_COMPARE(listed().size(), 10);
        all = listed();
        files->selectNameFilter(files->nameFilters().at(1));
        QTRY_COMPARE(listed().size(), 2);
        bitmaps = listed();
        dialog.reject();
    });
    form_->Button1->click();
    QCOMPARE(all, (QStringList{"a.bmp", "B.BMP", "c.ico", "d.EMF", "e.wmf", "h.PNG", "i.jpeg",
                               "j.tif", "k.svg", "l.pgm"}));
    QCOMPARE(bitmaps, (QStringList{"a.bmp", "B.BMP"}));
    QCOMPARE(host.unanswered(), 0);
}

void TestCommands::emptyNameShowsOnlyTheNameError() {
    openThroughButton(write("pal1.bmp", suiteFile("pal1.bmp")));
    const QStringList before = entriesOf(dir_->path());
    form_->Edit1->clear();
    ScriptedModalHost host;
    host.expect(testing::pressKey(Qt::Key_Y));
    form_->Button2->click();
    QCOMPARE(framesSeen(host), QStringList{errorBox()});
    QCOMPARE(lastText(host), kNoNameError);
    QCOMPARE(host.unanswered(), 0);
    QCOMPARE(entriesOf(dir_->path()), before);
}

void TestCommands::convertWritesTheNameAsTyped_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");  // the file that appears
    QTest::newRow("with the extension") << "out.grb"
                                        << "out.grb";
    QTest::newRow("no extension is added") << "出力"
                                           << "出力";
    QTest::newRow("other extension kept") << "board.GBR"
                                          << "board.GBR";
}

void TestCommands::convertWritesTheNameAsTyped() {
    QFETCH(QString, name);
    QFETCH(QString, written);
    openThroughButton(write("colours.bmp", redAndBlue()));
    QVERIFY(form_->Button2->isEnabled());
    form_->Edit1->setText(dir_->filePath(name));

    ScriptedModalHost host;
    host.expect(testing::pressKey(Qt::Key_Return));
    form_->Button2->click();
    QCOMPARE(framesSeen(host), QStringList{plainBox()});
    QCOMPARE(lastText(host), kConverted);
    QCOMPARE(entriesOf(dir_->path()), sorted({"colours.bmp", written}));
    QCOMPARE(readAll(dir_->filePath(written)), kRedAndBlueProgram);
}

void TestCommands::convertNamesTheWrittenFileInTheStatusBar() {
    // A bare name lands in the working folder; the status bar gives its full path and size.
    openThroughButton(write("colours.bmp", redAndBlue()));
    const QString workingFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir_->path()));
    form_->Edit1->setText(QStringLiteral("logo"));
    ScriptedModalHost host;
    host.expect(testing::pressKey(Qt::Key_Return));
    form_->Button2->click();
    QVERIFY(QDir::setCurrent(workingFolder));
    QCOMPARE(lastText(host), kConverted);
    const QString path = QDir::toNativeSeparators(QDir(dir_->path()).absoluteFilePath("logo"));
    QCOMPARE(readAll(path), kRedAndBlueProgram);
    QCOMPARE(form_->StatusBar1->message(),
             path + QStringLiteral(" に書き込みました (%1 バイト)").arg(kRedAndBlueProgram.size()));
    QVERIFY(!form_->StatusBar1->messageWarns());
}

void TestCommands::overwriteOnlyAfterYes_data() {
    QTest::addColumn<int>("answer");  // 0 click Yes, 1 Enter, 2 Y, 3 click No, 4 N, 5 Escape,
                                      // 6 the close button
    QTest::addColumn<bool>("overwritten");
    QTest::newRow("Yes") << 0 << true;
    QTest::newRow("Enter") << 1 << true;
    QTest::newRow("Y") << 2 << true;
    QTest::newRow("No") << 3 << false;
    QTest::newRow("N") << 4 << false;
    QTest::newRow("Escape") << 5 << false;
    QTest::newRow("close button") << 6 << false;
}

void TestCommands::overwriteOnlyAfterYes() {
    QFETCH(int, answer);
    QFETCH(bool, overwritten);
    openThroughButton(write("colours.bmp", redAndBlue()));
    // A name that a rich-text box would show as markup.
    const QString output = write("<i>old&amp;new.grb", "earlier board\r\n");
    form_->Edit1->setText(output);

    ScriptedModalHost host;
    const ScriptedModalHost::Answer answers[] = {
        testing::clickButton(kYes),   testing::pressKey(Qt::Key_Return),
        testing::pressKey(Qt::Key_Y), testing::clickButton(kNo),
        testing::pressKey(Qt::Key_N), testing::pressKey(Qt::Key_Escape),
        testing::closeWindow()};
    host.expect(answers[answer]);
    host.expect(testing::pressKey(Qt::Key_Return));
    form_->Button2->click();

    QCOMPARE(host.seen().front().text,
             QStringLiteral("ファイル") + output +
                 QStringLiteral("が存在しますが、上書きしてもよろしいですか？"));
    if (overwritten) {
        QCOMPARE(framesSeen(host), (QStringList{questionBox(), plainBox()}));
        QCOMPARE(lastText(host), kConverted);
        QCOMPARE(readAll(output), kRedAndBlueProgram);
    } else {
        QCOMPARE(framesSeen(host), QStringList{questionBox()});
        QCOMPARE(readAll(output), QByteArray("earlier board\r\n"));
        QCOMPARE(host.answersLeft(), 1);
    }
    QCOMPARE(host.unanswered(), 0);
}

void TestCommands::convertFailures_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("folder that does not exist") << "missing/out.grb";
    QTest::newRow("name of an existing folder") << "folder";
    QTest::newRow("folder that is a file") << "plain/out.grb";
}

void TestCommands::convertFailures() {
    QFETCH(QString, name);
    openThroughButton(write("colours.bmp", redAndBlue()));
    QVERIFY(QDir(dir_->path()).mkdir("folder"));
    write("plain", "a file");
    const QStringList before = entriesOf(dir_->path());
    form_->Edit1->setText(dir_->filePath(name));

    // Not asked about: no file of that name exists.
    ScriptedModalHost host;
    host.expect(testing::pressKey(Qt::Key_Return));
    form_->Button2->click();
    QCOMPARE(framesSeen(host), QStringList{errorBox()});
    QCOMPARE(lastText(host), kFailed);
    QCOMPARE(entriesOf(dir_->path()), before);
    QCOMPARE(entriesOf(dir_->filePath("folder")), QStringList());
    QCOMPARE(readAll(dir_->filePath("plain")), QByteArray("a file"));
}

void TestCommands::convertRefusesTheOpenPictureUnderAnyName_data() {
    QTest::addColumn<int>("name");  // 0 its own name, 1 a symbolic link, 2 a hard link,
                                    // 3 its name with a detour through its folder
    QTest::newRow("its own name") << 0;
    QTest::newRow("a symbolic link") << 1;
    QTest::newRow("a hard link") << 2;
    QTest::newRow("a detour") << 3;
}

// The picture that is open is never written over, under whichever of its names: refused as
// the converter refuses it, before the question whether to replace it.
void TestCommands::convertRefusesTheOpenPictureUnderAnyName() {
    QFETCH(int, name);
    const QString picture = write("picture.bmp", redAndBlue());
    openThroughButton(picture);
    QString output = picture;
    if (name == 1)
        QVERIFY(QFile::link(picture, dir_->filePath("link.grb")));
    if (name == 2)
        QCOMPARE(::link(QFile::encodeName(picture).constData(),
                        QFile::encodeName(dir_->filePath("hard.grb")).constData()),
                 0);
    if (name == 1)
        output = dir_->filePath("link.grb");
    else if (name == 2)
        output = dir_->filePath("hard.grb");
    else if (name == 3)
        output = dir_->path() + QStringLiteral("/../") + QDir(dir_->path()).dirName() +
                 QStringLiteral("/picture.bmp");
    form_->Edit1->setText(output);

    ScriptedModalHost host;
    host.expect(testing::pressKey(Qt::Key_Return));
    form_->Button2->click();
    QCOMPARE(framesSeen(host), QStringList{errorBox()});
    QCOMPARE(lastText(host), kFailed);
    QCOMPARE(host.unanswered(), 0);
    QCOMPARE(readAll(picture), redAndBlue());
}

void TestCommands::warningsStandInTheStatusLine_data() {
    QTest::addColumn<bool>("allWhite");
    QTest::addColumn<bool>("negative");
    QTest::addColumn<QString>("warning");  // empty: none
    QTest::newRow("no dark pixel") << true << false << "警告: 黒い画素がありません: 層は空です";
    QTest::newRow("the negative of all dark")
        << false << true << "警告: 黒い画素がありません: 層は空です";
    QTest::newRow("all dark") << false << false << "";
}

// A finding that does not stop the work stands in the status line, in the warning colour; the
// file is written and the box says so as always.
void TestCommands::warningsStandInTheStatusLine() {
    QFETCH(bool, allWhite);
    QFETCH(bool, negative);
    QFETCH(QString, warning);
    openThroughButton(write("plain.bmp", testing::monoBmp(4, 2, {0, 0xFFFFFF}, [&](int, int) {
                                return allWhite ? 1 : 0;
                            })));
    form_->CheckBox1->setChecked(true);
    form_->CheckBox3->setChecked(negative);
    form_->ShowStatus(QStringLiteral("before"));
    const QString output = dir_->filePath("out.gbr");
    form_->Edit1->setText(output);
    ScriptedModalHost host;
    host.expect(testing::pressKey(Qt::Key_Return));
    form_->Button2->click();
    QCOMPARE(lastText(host), kConverted);
    QVERIFY(readAll(output).endsWith("M02*\r\n"));
    // Where the file went, then what the house would refuse, in the warning colour.
    const QString written = QDir::toNativeSeparators(output) +
                            QStringLiteral(" に書き込みました (") +
                            QString::number(readAll(output).size()) + QStringLiteral(" バイト)");
    if (warning.isEmpty()) {
        QCOMPARE(form_->StatusBar1->message(), written);
        QVERIFY(!form_->StatusBar1->messageWarns());
    } else {
        QCOMPARE(form_->StatusBar1->message(), written + QStringLiteral("  ") + warning);
        QVERIFY(form_->StatusBar1->messageWarns());
    }
}

// A place that is not a number of millimetres with at most six decimals goes to the default
// error box with its reason, and nothing is written.
void TestCommands::unusablePlaceIsRefusedWithTheReason() {
    openThroughButton(write("colours.bmp", redAndBlue()));
    form_->CheckBox1->setChecked(true);
    form_->Edit2->setText(QStringLiteral("12.5"));
    form_->Edit3->setText(QStringLiteral("abc"));
    const QString output = dir_->filePath("out.gbr");
    form_->Edit1->setText(output);
    ScriptedModalHost host;
    host.expect(testing::pressKey(Qt::Key_Return));
    form_->Button2->click();
    QCOMPARE(framesSeen(host), QStringList{defaultErrorBox()});
    QVERIFY2(lastText(host).contains(QStringLiteral("'12.5,abc'")), qPrintable(lastText(host)));
    QVERIFY(!QFileInfo::exists(output));
}

// The place typed moves the frame's lower-left corner there: the 3 x 2 picture of 0.254 mm
// pixels at (12.5, -3) mm spans X 12.5 to 13.262 and Y -3 to -2.492.
void TestCommands::placeFieldsPutTheFrameOnTheBoard() {
    openThroughButton(write("colours.bmp", redAndBlue()));
    form_->CheckBox1->setChecked(true);
    form_->Edit2->setText(QStringLiteral("12.5"));
    form_->Edit3->setText(QStringLiteral("-3"));
    const QString output = dir_->filePath("out.gbr");
    form_->Edit1->setText(output);
    ScriptedModalHost host;
    host.expect(testing::pressKey(Qt::Key_Return));
    form_->Button2->click();
    QCOMPARE(lastText(host), kConverted);
    const QByteArray file = readAll(output);
    // The number after `at` in a record, its sign included.
    const auto numberAt = [](const QByteArray& line, int at) {
        int end = at + 1;
        while (end < line.size() &&
               (std::isdigit(line[end]) || (end == at + 1 && line[end] == '-')))
            ++end;
        return line.mid(at + 1, end - at - 1).toLongLong();
    };
    for (const QByteArray& line : file.split('\n')) {
        const int x = line.indexOf('X');
        const int y = line.indexOf('Y');
        if (line.startsWith("G04") || line.startsWith("%"))
            continue;
        if (x >= 0) {
            const long long value = numberAt(line, x);
            QVERIFY2(value >= 12'500'000 && value <= 13'262'000, line.constData());
        }
        if (y >= 0) {
            const long long value = numberAt(line, y);
            QVERIFY2(value >= -3'000'000 && value <= -2'492'000, line.constData());
        }
    }
    QVERIFY(file.contains("X12500000"));
    QVERIFY(file.contains("Y-3000000"));
}

void TestCommands::pitchNotANumberGoesToTheDefaultErrorBox_data() {
    QTest::addColumn<QString>("pitch");
    QTest::addColumn<bool>("existing");  // the output file was there and Yes was answered
    QTest::newRow("letters, new file") << "abc" << false;
    QTest::newRow("sign, existing file") << "+254" << true;
    QTest::newRow("empty, existing file") << "" << true;
}

void TestCommands::pitchNotANumberGoesToTheDefaultErrorBox() {
    QFETCH(QString, pitch);
    QFETCH(bool, existing);
    openThroughButton(write("colours.bmp", redAndBlue()));
    const QString output = dir_->filePath("out.grb");
    if (existing)
        write("out.grb", "earlier board\r\n");
    form_->Edit1->setText(output);
    form_->SpinEdit2->setText(pitch);

    ScriptedModalHost host;
    if (existing)
        host.expect(testing::clickButton(kYes));
    host.expect(testing::pressKey(Qt::Key_Return));
    form_->Button2->click();

    // The conversion's own error, and neither result message.
    QStringList frames = framesSeen(host);
    if (existing)
        QCOMPARE(frames.takeFirst(), questionBox());
    QCOMPARE(frames, QStringList{defaultErrorBox()});
    QVERIFY(!lastText(host).isEmpty());
    QVERIFY(lastText(host) != kFailed);
    QCOMPARE(host.unanswered(), 0);
    // Nothing half-written: the earlier file as it was, or no file at all.
    QCOMPARE(QFileInfo::exists(output), existing);
    if (existing)
        QCOMPARE(readAll(output), QByteArray("earlier board\r\n"));
    QCOMPARE(entriesOf(dir_->path()).size(), existing ? 2 : 1);
}

void TestCommands::fieldsAreLimitedBeforeConvertRuns() {
    // Out-of-range integers typed into the fields are brought to the limits when the click
    // takes the focus, so the file has aperture 10 and pitch 0.999 mm.
    openThroughButton(write("colours.bmp", redAndBlue()));
    const QString output = dir_->filePath("out.grb");
    form_->Edit1->setText(output);
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    form_->SpinEdit1->setFocus();
    form_->SpinEdit1->setText(QString());
    QTest::keyClicks(form_->SpinEdit1, "5");
    QTest::keyClick(form_->SpinEdit1, Qt::Key_Tab);
    form_->SpinEdit2->setFocus();
    form_->SpinEdit2->setText(QString());
    QTest::keyClicks(form_->SpinEdit2, "1000");
    QCOMPARE(form_->SpinEdit1->Text(), QStringLiteral("10"));

    ScriptedModalHost host;
    host.expect(testing::pressKey(Qt::Key_Return));
    QTest::mouseClick(form_->Button2, Qt::LeftButton);
    QCOMPARE(framesSeen(host), QStringList{plainBox()});
    QCOMPARE(form_->SpinEdit2->Text(), QStringLiteral("999"));
    QCOMPARE(readAll(output),
             QByteArray("G71*G90*D10*G01*\r\nX0999Y1998D02*\r\nX2997D01*\r\nX0999Y2997D02*\r\n"
                        "X2997D01*\r\nX0Y0D02M02*\r\n"));
}

void TestCommands::recentPicturesNewestFirstAtMostEight() {
    QVERIFY(!form_->ToolButton2->isEnabled());  // nothing opened yet
    QStringList opened;
    for (int i = 0; i < 10; ++i) {
        const QString path = write(QStringLiteral("p%1.bmp").arg(i), redAndBlue());
        openThroughButton(path);
        opened.prepend(path);
    }
    openThroughButton(opened[4]);  // opened again: first, and only once
    opened.move(4, 0);
    QCOMPARE(form_->RecentPictures(), opened.mid(0, 8));
    QVERIFY(form_->ToolButton2->isEnabled());
    const QList<QAction*> items = form_->PopupMenu2->actions();
    QCOMPARE(items.size(), 8);
    QCOMPARE(items[0]->text(), QStringLiteral("p5.bmp"));
    QCOMPARE(items[0]->toolTip(), opened[0]);
    // Choosing one opens it as Open does.
    items[3]->trigger();
    QCOMPARE(form_->StatusBar1->message(),
             QFileInfo(opened[3]).fileName() + QStringLiteral("  3×2 px  BMP 1ビット"));
    QCOMPARE(form_->RecentPictures().front(), opened[3]);
}

void TestCommands::recentPictureThatHasGoneIsDropped() {
    const QString kept = write("kept.bmp", redAndBlue());
    const QString gone = write("gone.bmp", redAndBlue());
    openThroughButton(gone);
    openThroughButton(kept);
    QVERIFY(QFile::remove(gone));
    ScriptedModalHost host;
    form_->PopupMenu2->actions()[1]->trigger();
    QCOMPARE(int(host.seen().size()), 0);
    QCOMPARE(form_->RecentPictures(), QStringList{kept});
    QCOMPARE(form_->PopupMenu2->actions().size(), 1);
    QCOMPARE(form_->StatusBar1->message(),
             gone + QStringLiteral(" が見つからないため、最近開いた画像から外しました"));
    QVERIFY(form_->StatusBar1->messageWarns());
    // The picture open before stays open and convertible.
    QVERIFY(form_->Button2->isEnabled());
}

void TestCommands::recentPicturesComeBackFromTheSettings() {
    const QString a = write("a.bmp", redAndBlue());
    const QString b = write("b.bmp", redAndBlue());
    openThroughButton(a);
    openThroughButton(b);
    form_->close();
    const QString settings = dir_->filePath("settings/Plotwick.ini");
    const QByteArray file = readAll(settings);
    QVERIFY2(
        file.contains("Recent1=" + b.toUtf8() + "\r\nRecent2=" + a.toUtf8() + "\r\nRecent3=\r\n"),
        file.constData());
    form_ = std::make_unique<TMainForm>(std::filesystem::path(settings.toStdU16String()));
    QCOMPARE(form_->RecentPictures(), (QStringList{b, a}));
    QVERIFY(form_->ToolButton2->isEnabled());
}

void TestCommands::keysConvertWithTheFieldCommitted_data() {
    QTest::addColumn<QString>("focus");  // the control the key is pressed in
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Ctrl+Enter in the aperture")
        << "SpinEdit1" << int(Qt::Key_Return) << int(Qt::ControlModifier);
    QTest::newRow("Ctrl+Enter (keypad) in the aperture")
        << "SpinEdit1" << int(Qt::Key_Enter) << int(Qt::ControlModifier | Qt::KeypadModifier);
    QTest::newRow("Enter in the name") << "Edit1" << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("Ctrl+Enter on the open button")
        << "Button1" << int(Qt::Key_Return) << int(Qt::ControlModifier);
}

void TestCommands::keysConvertWithTheFieldCommitted() {
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    openThroughButton(write("colours.bmp", redAndBlue()));
    const QString output = dir_->filePath("out.grb");
    form_->Edit1->setText(output);
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    // 1000 typed into the aperture: the key commits it as leaving the field would, to 999.
    form_->SpinEdit1->setFocus();
    form_->SpinEdit1->setText(QStringLiteral("1000"));
    auto* target = form_->findChild<QWidget*>(focus);
    QVERIFY(target);
    if (target != form_->SpinEdit1) {
        // The aperture was left before, as a user leaves it for the control the key is in.
        target->setFocus();
        QTRY_VERIFY(target->hasFocus());
        form_->SpinEdit1->setText(QStringLiteral("1000"));
    }
    QWidget* receiver = QApplication::focusWidget();
    ScriptedModalHost host;
    host.expect(testing::pressKey(Qt::Key_Return));
    QTest::keyClick(receiver, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(framesSeen(host), QStringList{plainBox()});
    QCOMPARE(lastText(host), kConverted);
    QCOMPARE(form_->SpinEdit1->Text(),
             target == form_->SpinEdit1 ? QStringLiteral("999") : QStringLiteral("1000"));
    const QByteArray written = readAll(output);
    QVERIFY2(written.startsWith(target == form_->SpinEdit1 ? "G71*G90*D999*" : "G71*G90*D1000*"),
             written.left(20).constData());
}

void TestCommands::ctrlOOpensAndKeysWaitForConvert() {
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    form_->SpinEdit2->setFocus();
    // Nothing to convert yet: Ctrl+Enter and Enter in the name do nothing.
    form_->Edit1->setText(dir_->filePath("out.grb"));
    {
        ScriptedModalHost host;
        QTest::keyClick(form_->SpinEdit2, Qt::Key_Return, Qt::ControlModifier);
        form_->Edit1->setFocus();
        QTest::keyClick(form_->Edit1, Qt::Key_Return);
        QCOMPARE(int(host.seen().size()), 0);
        QVERIFY(!form_->ConvertAction->isEnabled());
    }
    // Ctrl+O opens, from whatever control has the focus.
    ScriptedModalHost host;
    host.expect(choose(write("colours.bmp", redAndBlue())));
    QTest::keyClick(form_->Edit1, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(framesSeen(host), QStringList{openDialog()});
    QVERIFY(form_->Button2->isEnabled());
    QVERIFY(form_->ConvertAction->isEnabled());
}

void TestCommands::boxButtonsAnswerAltAndTheirLetter_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("overwritten");
    QTest::newRow("Alt+Y") << int(Qt::Key_Y) << int(Qt::AltModifier) << true;
    QTest::newRow("Alt+N") << int(Qt::Key_N) << int(Qt::AltModifier) << false;
}

void TestCommands::boxButtonsAnswerAltAndTheirLetter() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, overwritten);
    // はい(&Y) and いいえ(&N) underline their letters; Alt with the letter presses them.
    openThroughButton(write("colours.bmp", redAndBlue()));
    const QString output = write("old.grb", "earlier board\r\n");
    form_->Edit1->setText(output);
    // A button's letter is a key of its window, which takes keys once it is active.
    const auto pressInActiveBox = [](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        return [key, modifiers](QDialog& dialog) {
            dialog.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            QTest::keyClick(&dialog, key, modifiers);
        };
    };
    ScriptedModalHost host;
    host.expect(pressInActiveBox(Qt::Key(key), Qt::KeyboardModifiers(modifiers)));
    if (overwritten)
        host.expect(pressInActiveBox(Qt::Key_Y, Qt::AltModifier));
    form_->Button2->click();
    QCOMPARE(host.unanswered(), 0);
    QCOMPARE(framesSeen(host),
             overwritten ? (QStringList{questionBox(), plainBox()}) : QStringList{questionBox()});
    QCOMPARE(readAll(output) == kRedAndBlueProgram, overwritten);
}

void TestCommands::outputNameFollowsTheForm_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ticked");   // the name once the box is ticked
    QTest::addColumn<QString>("cleared");  // and once it is cleared again
    QTest::newRow("the D form's default") << "board.grb"
                                          << "board.gbr"
                                          << "board.grb";
    QTest::newRow("in capitals") << "BOARD.GRB"
                                 << "BOARD.GBR"
                                 << "BOARD.GRB";
    QTest::newRow("mixed case") << "a/b.Grb"
                                << "a/b.Gbr"
                                << "a/b.Grb";
    QTest::newRow("another extension") << "board.art"
                                       << "board.art"
                                       << "board.art";
    QTest::newRow("no extension") << "logo"
                                  << "logo"
                                  << "logo";
    QTest::newRow("a name that only ends in grb") << "flagrb"
                                                  << "flagrb"
                                                  << "flagrb";
    QTest::newRow("the X form's own, cleared") << "x.gbr"
                                               << "x.gbr"
                                               << "x.grb";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void TestCommands::outputNameFollowsTheForm() {
    QFETCH(QString, name);
    QFETCH(QString, ticked);
    QFETCH(QString, cleared);
    form_->Edit1->setText(name);
    QTest::mouseClick(form_->CheckBox1, Qt::LeftButton);
    QCOMPARE(form_->Edit1->text(), ticked);
    QTest::mouseClick(form_->CheckBox1, Qt::LeftButton);
    QCOMPARE(form_->Edit1->text(), cleared);
    // The form restored from the settings is not the user's tick: the name stays as kept.
    form_->Edit1->setText(name);
    form_->CheckBox1->setChecked(true);
    QCOMPARE(form_->Edit1->text(), name);
}

void TestCommands::convertWritesTheChosenForm_data() {
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("picture");  // the picture's file name
    QTest::addColumn<QString>("pitch");
    QTest::addColumn<QString>("name");  // the output name in Edit1
    QTest::newRow("box clear: RS-274-D") << false << "colours.bmp"
                                         << "254"
                                         << "out.grb";
    // Ticking leaves a name of the user's own extension as it was.
    QTest::newRow("box ticked: RS-274X") << true << "colours.bmp"
                                         << "254"
                                         << "out.art";
    QTest::newRow("box ticked, 0.127 mm") << true << "colours.bmp"
                                          << "127"
                                          << "board.gbr";
    // The comment keeps the ASCII of the name only.
    QTest::newRow("box ticked, Japanese picture name") << true << "写真 1.bmp"
                                                       << "254"
                                                       << "出力.gbr";
}

void TestCommands::convertWritesTheChosenForm() {
    QFETCH(bool, ticked);
    QFETCH(QString, picture);
    QFETCH(QString, pitch);
    QFETCH(QString, name);
    const testing::ScopedEnvironment fixed("SOURCE_DATE_EPOCH", "1767225600");
    const QString picturePath = write(picture, redAndBlue());
    openThroughButton(picturePath);
    const QString output = dir_->filePath(name);
    form_->Edit1->setText(output);
    form_->SpinEdit2->setText(pitch);
    if (ticked)
        QTest::mouseClick(form_->CheckBox1, Qt::LeftButton);
    QCOMPARE(form_->CheckBox1->isChecked(), ticked);
    QCOMPARE(form_->Edit1->text(), output);

    ScriptedModalHost host;
    host.expect(testing::pressKey(Qt::Key_Return));
    form_->Button2->click();
    QCOMPARE(framesSeen(host), QStringList{plainBox()});
    QCOMPARE(lastText(host), kConverted);
    QCOMPARE(entriesOf(dir_->path()), sorted({picture, name}));
    const conversion::OutputForm form =
        ticked ? conversion::OutputForm::Rs274X : conversion::OutputForm::Rs274D;
    const QByteArray expected = engineProgram(form, picturePath, pitch);
    QVERIFY(!expected.isEmpty());
    QCOMPARE(readAll(output), expected);
    // The two forms differ from the first record on.
    QCOMPARE(expected.startsWith("G71*G90*D10*"), !ticked);
    if (!ticked && pitch == QLatin1String("254"))
        QCOMPARE(expected, kRedAndBlueProgram);
}

void TestCommands::regionFormRefusesAPitchItCannotHold() {
    // 0.0010001 mm: a pitch RS-274-D writes, but whose half is no whole number of
    // millionths of a millimetre. The engine's own message, and no file.
    openThroughButton(write("colours.bmp", redAndBlue()));
    const QString output = dir_->filePath("out.gbr");
    form_->Edit1->setText(output);
    form_->SpinEdit2->setText(QStringLiteral("0010001"));
    form_->CheckBox1->setChecked(true);
    QVERIFY(!conversion::pitchProblem(conversion::OutputForm::Rs274D, "0010001"));

    ScriptedModalHost host;
    host.expect(testing::pressKey(Qt::Key_Return));
    form_->Button2->click();
    QCOMPARE(framesSeen(host), QStringList{defaultErrorBox()});
    QCOMPARE(lastText(host), QStringLiteral("'0.0010001' のピッチは半分が 0.000001 mm "
                                            "単位で表せないため RS-274X 形式では書けません."));
    QCOMPARE(host.unanswered(), 0);
    QCOMPARE(entriesOf(dir_->path()), QStringList{"colours.bmp"});
}

void TestCommands::aPitchBelowAMicrometreIsRefusedInEitherForm_data() {
    QTest::addColumn<bool>("regions");
    QTest::newRow("RS-274-D") << false;
    QTest::newRow("RS-274X") << true;
}

void TestCommands::aPitchBelowAMicrometreIsRefusedInEitherForm() {
    // 0.00001 mm would put neighbouring pixels on one micrometre: the default error box says
    // so, and an existing output keeps its bytes.
    QFETCH(bool, regions);
    openThroughButton(write("colours.bmp", redAndBlue()));
    const QString output = dir_->filePath("out.grb");
    write("out.grb", QByteArray("old contents"));
    form_->Edit1->setText(output);
    form_->SpinEdit2->setText(QStringLiteral("00001"));
    form_->CheckBox1->setChecked(regions);

    ScriptedModalHost host;
    host.expect(testing::pressKey(Qt::Key_Return));  // Yes, overwrite
    host.expect(testing::pressKey(Qt::Key_Return));
    form_->Button2->click();
    QCOMPARE(framesSeen(host), (QStringList{questionBox(), defaultErrorBox()}));
    QCOMPARE(lastText(host), QStringLiteral("'0.00001' のピッチは 0.001 mm より小さく、"
                                            "隣り合う画素を区別できません."));
    QCOMPARE(host.unanswered(), 0);
    QCOMPARE(entriesOf(dir_->path()), (QStringList{"colours.bmp", "out.grb"}));
    QCOMPARE(readAll(output), QByteArray("old contents"));
}

void TestCommands::convertHandsTheChoicesToTheWriter_data() {
    QTest::addColumn<QString>("layerShown");  // chosen in the row, as the user sees them
    QTest::addColumn<QString>("sideShown");
    QTest::addColumn<bool>("mirror");  // set after the side
    QTest::addColumn<bool>("negative");
    QTest::addColumn<bool>("attributes");
    QTest::addColumn<conversion::Layer>("layer");  // what the writer is given
    QTest::addColumn<conversion::Side>("side");
    QTest::newRow("as at start") << "シルク"
                                 << "表面" << false << false << false << conversion::Layer::legend
                                 << conversion::Side::top;
    QTest::newRow("copper on the bottom, mirrored, real attributes")
        << "銅箔"
        << "裏面" << true << false << true << conversion::Layer::copper << conversion::Side::bottom;
    QTest::newRow("solder mask on the bottom, mirroring unticked")
        << "ソルダーレジスト"
        << "裏面" << false << false << false << conversion::Layer::soldermask
        << conversion::Side::bottom;
    QTest::newRow("other art on the top, mirrored and negative")
        << "その他"
        << "表面" << true << true << false << conversion::Layer::other << conversion::Side::top;
}

void TestCommands::convertHandsTheChoicesToTheWriter() {
    QFETCH(QString, layerShown);
    QFETCH(QString, sideShown);
    QFETCH(bool, mirror);
    QFETCH(bool, negative);
    QFETCH(bool, attributes);
    QFETCH(conversion::Layer, layer);
    QFETCH(conversion::Side, side);
    std::vector<SeenJob> seen;
    TMainFormProbe::watchJobs(*form_, seen);
    openThroughButton(write("colours.bmp", redAndBlue()));
    const QString output = dir_->filePath("board.gbr");
    form_->Edit1->setText(output);
    QTest::mouseClick(form_->CheckBox1, Qt::LeftButton);
    form_->ComboBox1->setCurrentText(layerShown);
    form_->ComboBox2->setCurrentText(sideShown);
    QCOMPARE(form_->ComboBox1->currentText(), layerShown);
    QCOMPARE(form_->ComboBox2->currentText(), sideShown);
    form_->CheckBox2->setChecked(mirror);
    form_->CheckBox3->setChecked(negative);
    form_->CheckBox4->setChecked(attributes);

    ScriptedModalHost host;
    host.expect(testing::pressKey(Qt::Key_Return));
    form_->Button2->click();
    QCOMPARE(framesSeen(host), QStringList{plainBox()});
    QCOMPARE(lastText(host), kConverted);
    QVERIFY(QFileInfo(output).isFile());
    QCOMPARE(seen.size(), std::size_t(1));
    const SeenJob& job = seen.front();
    QCOMPARE(job.form, conversion::OutputForm::Rs274X);
    QCOMPARE(job.fileName, output);
    QCOMPARE(job.x.layer, layer);
    QCOMPARE(job.x.side, side);
    QCOMPARE(job.x.mirror, mirror);
    QCOMPARE(job.x.negative, negative);
    QCOMPARE(job.x.x2Attributes, attributes);
    QCOMPARE(job.x.copperLayers, 2);  // the window has no field for it: a two-layer board
}

void TestCommands::convertNamesTheWindowAsMaker_data() {
    QTest::addColumn<QByteArray>("epoch");  // SOURCE_DATE_EPOCH; null: not set
    QTest::addColumn<QByteArray>("zone");   // TZ
    // The date itself when it is fixed; otherwise this moment, with the zone's offset.
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("offset");
    // Zones away from UTC, so that the local time cannot pass for the fixed one.
    const QByteArray tokyo("Asia/Tokyo");
    QTest::newRow("a fixed moment, in UTC")
        << QByteArray("1700000000") << tokyo << QStringLiteral("2023-11-14T22:13:20+00:00")
        << QString();
    QTest::newRow("the epoch") << QByteArray("0") << tokyo
                               << QStringLiteral("1970-01-01T00:00:00+00:00") << QString();
    QTest::newRow("the last second of year 9999")
        << QByteArray("253402300799") << tokyo << QStringLiteral("9999-12-31T23:59:59+00:00")
        << QString();
    QTest::newRow("not set: now") << QByteArray() << tokyo << QString() << "+09:00";
    QTest::newRow("not set, half-hour zone: now")
        << QByteArray() << QByteArray("Asia/Kolkata") << QString() << "+05:30";
    QTest::newRow("not set, zone west of UTC: now")
        << QByteArray() << QByteArray("America/Sao_Paulo") << QString() << "-03:00";
    QTest::newRow("empty: now") << QByteArray("") << tokyo << QString() << "+09:00";
    QTest::newRow("not a number: now") << QByteArray("17e8") << tokyo << QString() << "+09:00";
    QTest::newRow("a sign: now") << QByteArray("-1") << tokyo << QString() << "+09:00";
    QTest::newRow("blanks: now") << QByteArray(" 1700000000") << tokyo << QString() << "+09:00";
    QTest::newRow("beyond year 9999: now")
        << QByteArray("253402300800") << tokyo << QString() << "+09:00";
    QTest::newRow("beyond 64 bits: now")
        << QByteArray("99999999999999999999") << tokyo << QString() << "+09:00";
}

void TestCommands::convertNamesTheWindowAsMaker() {
    QFETCH(QByteArray, epoch);
    QFETCH(QByteArray, zone);
    QFETCH(QString, date);
    QFETCH(QString, offset);
    const testing::ScopedEnvironment localZone("TZ", zone);
    const testing::ScopedEnvironment fixed("SOURCE_DATE_EPOCH", epoch);
    std::vector<SeenJob> seen;
    TMainFormProbe::watchJobs(*form_, seen);
    openThroughButton(write("colours.bmp", redAndBlue()));
    form_->Edit1->setText(dir_->filePath("board.gbr"));
    form_->CheckBox1->setChecked(true);

    const qint64 before = QDateTime::currentSecsSinceEpoch();
    ScriptedModalHost host;
    host.expect(testing::pressKey(Qt::Key_Return));
    form_->Button2->click();
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    QCOMPARE(framesSeen(host), QStringList{plainBox()});
    QCOMPARE(seen.size(), std::size_t(1));
    const conversion::Provenance& maker = seen.front().provenance;
    QCOMPARE(QString::fromStdString(maker.program), QStringLiteral("Plotwick"));
    QCOMPARE(QString::fromStdString(maker.version), QStringLiteral(PLOTWICK_VERSION));
    const QString written = QString::fromStdString(maker.creationDate);
    if (!date.isEmpty()) {
        QCOMPARE(written, date);
        return;
    }
    const QRegularExpression local(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d") +
                                   QRegularExpression::escape(offset) + QStringLiteral("$"));
    QVERIFY2(local.match(written).hasMatch(), qPrintable(written));
    const qint64 moment = QDateTime::fromString(written, Qt::ISODate).toSecsSinceEpoch();
    // The program's clock is std::time, which the C library reads from the kernel's coarse
    // clock: it may lag the precise one read here by a tick, and so by a second just after
    // one begins.
    QVERIFY2(moment >= before - 1 && moment <= after, qPrintable(written));
}

void TestCommands::folderPartOfTheName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("no folder") << "out.grb"
                               << "";
    QTest::newRow("absolute") << "/home/user/boards/out.grb"
                              << "/home/user/boards";
    QTest::newRow("relative") << "boards/out.grb"
                              << "boards";
    QTest::newRow("in the root") << "/out.grb"
                                 << "/";
    QTest::newRow("the root") << "/"
                              << "/";
    QTest::newRow("ends in a separator") << "/home/user/"
                                         << "/home/user";
    QTest::newRow("doubled separator") << "/home//out.grb"
                                       << "/home";
    QTest::newRow("Japanese folder") << "/データ/出力.grb"
                                     << "/データ";
#ifdef Q_OS_WIN
    QTest::newRow("drive root") << "C:\\out.grb"
                                << "C:\\";
    QTest::newRow("Windows folder") << "C:\\Documents and Settings\\All Users\\Documents\\test.grb"
                                    << "C:\\Documents and Settings\\All Users\\Documents";
    QTest::newRow("drive without a root") << "C:out.grb"
                                          << "C:";
#else
    QTest::newRow("backslash is a character") << "C:\\boards\\out.grb"
                                              << "";
#endif
}

void TestCommands::folderPartOfTheName() {
    QFETCH(QString, name);
    QFETCH(QString, folder);
    QCOMPARE(folderPart(name), folder);
}

void TestCommands::browseStartsInTheFolderOfTheName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("initialDir");
    QTest::addColumn<bool>("inTestFolder");  // both are under this test's folder
    QTest::newRow("empty name: where the system chooses") << ""
                                                          << "" << false;
    QTest::newRow("name without a folder") << "out.grb"
                                           << "" << false;
    QTest::newRow("folder of the name") << "boards/out.grb"
                                        << "boards" << true;
}

void TestCommands::browseStartsInTheFolderOfTheName() {
    QFETCH(QString, name);
    QFETCH(QString, initialDir);
    QFETCH(bool, inTestFolder);
    QVERIFY(QDir(dir_->path()).mkdir("boards"));
    if (inTestFolder) {
        name = dir_->filePath(name);
        initialDir = dir_->filePath(initialDir);
    }
    form_->Edit1->setText(name);

    ScriptedModalHost host;
    QString opened;
    host.expect([&](QDialog& dialog) {
        opened = qobject_cast<QFileDialog*>(&dialog)->directory().absolutePath();
        dialog.reject();
    });
    form_->Button3->click();
    QCOMPARE(form_->SaveDialog1->InitialDir, initialDir);
    if (inTestFolder)
        QCOMPARE(QFileInfo(opened), QFileInfo(initialDir));
    QCOMPARE(form_->Edit1->text(), name);  // a cancel leaves the name
    QCOMPARE(framesSeen(host), QStringList{saveDialog()});
    QCOMPARE(host.unanswered(), 0);
}

void TestCommands::browseKeepsTheChosenName() {
    QVERIFY(QDir(dir_->path()).mkdir("first"));
    QVERIFY(QDir(dir_->path()).mkdir("second"));
    form_->Edit1->setText(dir_->filePath("first/old.grb"));

    ScriptedModalHost host;
    host.expect([&](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        QVERIFY(files);
        QCOMPARE(files->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(files->defaultSuffix(), QStringLiteral("grb"));
        QCOMPARE(files->nameFilters(), QStringList{"(*.GRB)ガーバーデータ (*.GRB)"});
        QCOMPARE(QFileInfo(files->directory().path()), QFileInfo(dir_->filePath("first")));
        // Typed without an extension: the dialog adds the default one.
        files->selectFile(dir_->filePath("second/board"));
        dialog.accept();
    });
    form_->Button3->click();
    QCOMPARE(form_->Edit1->text(), dir_->filePath("second/board.grb"));
    QVERIFY(!QFileInfo::exists(dir_->filePath("second/board.grb")));  // browsing writes nothing

    // The next browse opens at that name whatever Edit1 says now; closing the dialog keeps
    // the name in Edit1.
    form_->Edit1->setText(dir_->filePath("first/typed.grb"));
    QString selected;
    host.expect([&](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        selected = files->selectedFiles().value(0);
        dialog.close();
    });
    form_->Button3->click();
    QCOMPARE(QFileInfo(selected), QFileInfo(dir_->filePath("second/board.grb")));
    QCOMPARE(form_->Edit1->text(), dir_->filePath("first/typed.grb"));
    QCOMPARE(framesSeen(host), (QStringList{saveDialog(), saveDialog()}));
    QCOMPARE(host.unanswered(), 0);
}

void TestCommands::browseOffersTheChosenForm_data() {
    QTest::addColumn<bool>("clearedAgain");  // ticked, then cleared before Browse
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<QString>("suffix");
    const QString strokes = QStringLiteral("(*.GRB)ガーバーデータ (*.GRB)");
    QTest::newRow("box ticked: RS-274X first")
        << false << QStringList{QStringLiteral("(*.GBR)ガーバーデータ RS-274X (*.GBR)"), strokes}
        << "gbr";
    QTest::newRow("box ticked, then cleared") << true << QStringList{strokes} << "grb";
}

void TestCommands::browseOffersTheChosenForm() {
    QFETCH(bool, clearedAgain);
    QFETCH(QStringList, filters);
    QFETCH(QString, suffix);
    QVERIFY(QDir(dir_->path()).mkdir("boards"));
    form_->Edit1->setText(dir_->filePath("boards/old.grb"));
    QTest::mouseClick(form_->CheckBox1, Qt::LeftButton);
    if (clearedAgain)
        QTest::mouseClick(form_->CheckBox1, Qt::LeftButton);
    QCOMPARE(form_->CheckBox1->isChecked(), !clearedAgain);
    // The name follows the form's default extension.
    QCOMPARE(form_->Edit1->text(), dir_->filePath("boards/old." + suffix));

    ScriptedModalHost host;
    host.expect([&](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        QVERIFY(files);
        QCOMPARE(files->nameFilters(), filters);
        QCOMPARE(files->selectedNameFilter(), filters.first());
        QCOMPARE(files->defaultSuffix(), suffix);
        // Typed without an extension: the dialog adds the form's.
        files->selectFile(dir_->filePath("boards/board"));
        dialog.accept();
    });
    form_->Button3->click();
    QCOMPARE(host.unanswered(), 0);
    QCOMPARE(form_->Edit1->text(), dir_->filePath("boards/board." + suffix));
}

// Where on the window a drag comes in: over the picture, over the name field, or over the
// pitch field's text.
QPoint TestCommands::pointOver(const QString& target) const {
    QWidget* widget = form_->Image1;
    if (target == QLatin1String("Edit1"))
        widget = form_->Edit1;
    else if (target == QLatin1String("SpinEdit2"))
        widget = form_->SpinEdit2->findChild<QLineEdit*>();
    return widget->mapTo(form_.get(), widget->rect().center());
}

// The drag enters the window's platform window, which hands it to the widget under it as a
// real drag from another program does.
bool TestCommands::dragEnter(const QMimeData& data, QPoint at) {
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    enter.ignore();
    QCoreApplication::sendEvent(form_->windowHandle(), &enter);
    return enter.isAccepted() && enter.dropAction() == Qt::CopyAction;
}

void TestCommands::dragAcceptsOneLocalFile_data() {
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("accepted");
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/pictures/pal1.bmp"));
    QTest::newRow("one local file") << QList<QUrl>{file} << "Image1" << true;
    QTest::newRow("one local file over the name field") << QList<QUrl>{file} << "Edit1" << true;
    QTest::newRow("one local file over the pitch field")
        << QList<QUrl>{file} << "SpinEdit2" << true;
    QTest::newRow("two files") << QList<QUrl>{file, QUrl::fromLocalFile("/pictures/b.bmp")}
                               << "Image1" << false;
    QTest::newRow("a web address")
        << QList<QUrl>{QUrl("https://example.com/pal1.bmp")} << "Image1" << false;
    QTest::newRow("text") << QList<QUrl>{} << "Image1" << false;
}

void TestCommands::dragAcceptsOneLocalFile() {
    QFETCH(QList<QUrl>, urls);
    QFETCH(QString, target);
    QFETCH(bool, accepted);
    QMimeData data;
    if (urls.isEmpty())
        data.setText(QStringLiteral("some text"));
    else
        data.setUrls(urls);
    QCOMPARE(dragEnter(data, pointOver(target)), accepted);
}

// A picture dropped on the window, over the picture or over a field, and the picture named on
// the program's command line (target empty): each opens as the open button does.
void TestCommands::pictureFromOutsideOpensAsOpenDoes_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("frame");  // the box shown; empty: none
    QTest::addColumn<bool>("convertible");
    QTest::addColumn<int>("shownWidth");
    QTest::newRow("drop one-bit") << "Image1"
                                  << "pal1.bmp" << suiteFile("pal1.bmp") << QString() << true
                                  << 127;
    QTest::newRow("drop one-bit over the name field")
        << "Edit1"
        << "pal1.bmp" << suiteFile("pal1.bmp") << QString() << true << 127;
    // A BMP of another depth is made one-bit, without a box.
    QTest::newRow("drop 8-bit") << "Image1"
                                << "pal8.bmp" << suiteFile("pal8.bmp") << QString() << true << 127;
    QTest::newRow("drop icon") << "Image1"
                               << "picture.ico" << testing::iconFile() << errorBox() << false << 0;
    // The one-bit picture opened before the drop stays.
    QTest::newRow("drop another extension")
        << "Image1"
        << "notes.txt" << QByteArray("text") << defaultErrorBox() << true << 3;
    QTest::newRow("named one-bit")
        << QString() << "pal1.bmp" << suiteFile("pal1.bmp") << QString() << true << 127;
    QTest::newRow("named 8-bit") << QString() << "pal8.bmp" << suiteFile("pal8.bmp") << QString()
                                 << true << 127;
    QTest::newRow("named not a picture")
        << QString() << "notes.bmp" << QByteArray("text") << defaultErrorBox() << false << 0;
}

void TestCommands::pictureFromOutsideOpensAsOpenDoes() {
    QFETCH(QString, target);
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, frame);
    QFETCH(bool, convertible);
    QFETCH(int, shownWidth);
    const bool dropped = !target.isEmpty();
    // A drop comes while the window is in use; a name at the start, before anything is open.
    if (dropped) {
        openThroughButton(write("colours.bmp", redAndBlue()));
        form_->Edit1->setText(QStringLiteral("out.grb"));
    }
    const QString path = write(name, bytes);

    ScriptedModalHost host;
    host.expect(testing::pressKey(Qt::Key_Return));
    if (dropped) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        data.setText(QUrl::fromLocalFile(path).toString());  // as file managers offer it too
        const QPoint at = pointOver(target);
        QVERIFY(dragEnter(data, at));
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        drop.ignore();
        QCoreApplication::sendEvent(form_->windowHandle(), &drop);
        QVERIFY(drop.isAccepted());
    } else {
        form_->OpenPictureLater(path);
        // Nothing yet: the picture is opened once the message loop runs, over the shown window.
        QCOMPARE(form_->Image1->Picture().Width(), 0);
    }
    // The picture is opened once the drop is over, or once the message loop runs.
    if (frame.isEmpty()) {
        QTRY_COMPARE(form_->Image1->Picture().Width(), shownWidth);
        QCOMPARE(framesSeen(host), QStringList());
    } else {
        QTRY_COMPARE(framesSeen(host), QStringList{frame});
        if (frame == errorBox())
            QCOMPARE(lastText(host), kMonochromeError);
        else
            QVERIFY(lastText(host).contains(QDir::toNativeSeparators(path)));
    }
    QCOMPARE(form_->Button2->isEnabled(), convertible);
    QCOMPARE(form_->Image1->Picture().Width(), shownWidth);
    if (dropped)
        QCOMPARE(form_->Edit1->text(), QStringLiteral("out.grb"));  // no field took the drop
}

// A name on the command line that is not UTF-8 (Latin-1 bytes, say) keeps its every byte: the
// picture opens, as the converter opens it, and converts.
void TestCommands::aPictureNameThatIsNoUtf8OpensAndConverts() {
    const QByteArray name = QFile::encodeName(dir_->path()) + "/caf\xE9 \xFF.bmp";
    {
        const QByteArray bytes = redAndBlue();
        FILE* file = std::fopen(name.constData(), "wb");
        QVERIFY(file);
        QCOMPARE(std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), file),
                 std::size_t(bytes.size()));
        std::fclose(file);
    }
    const QString text = platform::textOfFileName({name.constData(), std::size_t(name.size())});
    QCOMPARE(platform::pathOfFileName(text).native(), name.toStdString());
    ScriptedModalHost host;
    form_->OpenPictureLater(text);
    QTRY_VERIFY(form_->Button2->isEnabled());
    QCOMPARE(framesSeen(host), QStringList());
    // The output beside it keeps the bytes of its folder.
    const QString output = dir_->filePath("out.grb");
    form_->Edit1->setText(output);
    host.expect(testing::pressKey(Qt::Key_Return));
    form_->Button2->click();
    QCOMPARE(framesSeen(host), QStringList{plainBox()});
    QCOMPARE(readAll(output), kRedAndBlueProgram);
}

// A BMP is a BMP by its first bytes, whatever its name, on every road a picture comes in by:
// the open dialog, a drop, a name at the start and the recent pictures' list.
void TestCommands::aPictureIsToldByItsContentOnEveryRoad_data() {
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("suite");   // the suite's file written under that name
    QTest::addColumn<QString>("format");  // what the status bar says of it
    const struct {
        const char* name;
        const char* suite;
        const char* format;
    } pictures[] = {
        {"logo.png", "pal1.bmp", "BMP 1ビット"},
        {"logo.dat", "pal1.bmp", "BMP 1ビット"},
        {"logo", "pal1.bmp", "BMP 1ビット"},
        {"logo.ico", "pal1.bmp", "BMP 1ビット"},
        {"photo.jpg", "pal8.bmp", "BMP 8ビット パレット → 1ビット化"},
    };
    for (const char* road : {"open", "drop", "named", "recent"}) {
        for (const auto& picture : pictures)
            QTest::addRow("%s %s", road, picture.name)
                << road << picture.name << picture.suite << picture.format;
    }
}

void TestCommands::aPictureIsToldByItsContentOnEveryRoad() {
    QFETCH(QString, road);
    QFETCH(QString, name);
    QFETCH(QString, suite);
    QFETCH(QString, format);
    const QString path = write(name, suiteFile(qPrintable(suite)));
    ScriptedModalHost host;
    if (road == "open") {
        openThroughButton(path);
    } else if (road == "drop") {
        openThroughButton(write("colours.bmp", redAndBlue()));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        const QPoint at = pointOver("Image1");
        QVERIFY(dragEnter(data, at));
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form_->windowHandle(), &drop);
        QTRY_COMPARE(form_->Image1->Picture().Width(), 127);
    } else if (road == "named") {
        form_->OpenPictureLater(path);
        QTRY_COMPARE(form_->Image1->Picture().Width(), 127);
    } else {
        openThroughButton(path);
        openThroughButton(write("colours.bmp", redAndBlue()));
        QCOMPARE(form_->Image1->Picture().Width(), 3);
        form_->PopupMenu2->actions()[1]->trigger();
    }
    // No box, the picture of the suite's file, and it converts.
    QCOMPARE(framesSeen(host), QStringList());
    QCOMPARE(form_->Image1->Picture().Width(), 127);
    QVERIFY(form_->Image1->Picture().Bitmap().isMonochromeDib());
    QVERIFY(form_->Button2->isEnabled());
    QCOMPARE(form_->StatusBar1->message(), name + QStringLiteral("  127×64 px  ") + format);
    QVERIFY(!form_->StatusBar1->messageWarns());
}

QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
