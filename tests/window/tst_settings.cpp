// The settings file as the main window keeps it: what a first run shows, what FormCreate
// makes of each value, what closing the window stores (all seven keys, in their order, then
// the output form, its RS-274X choices, the board house's minimum and the last picture's
// folder, then the one-bit reduction's method and threshold), the pitch digits with their leading
// zeros, the output form, its choices and a file written before they were kept, the minimum width,
// the folder where the open dialog starts, the progress dialog's delay, a maximised window, the
// default output name, and a settings file that cannot be written.

#include <sys/stat.h>

#include <QDir>
#include <QFileDialog>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "Unit1.h"
#include "conversion/board_houses.h"
#include "file_names.h"
#include "mono_bmp.h"
#include "platform/core/errors.h"
#include "platform/core/ini_file.h"
#include "platform/qt/application.h"
#include "scoped_environment.h"
#include "scripted_modal_host.h"

using namespace plotwick;
using plotwick::testing::ScopedEnvironment;
using plotwick::testing::ScriptedModalHost;

namespace {

// The eight lines of the recent pictures, last in the file: `paths` first, the rest empty.
QByteArray recentLines(const QStringList& paths = {}) {
    QByteArray lines;
    for (int i = 0; i < 8; ++i)
        lines += "Recent" + QByteArray::number(i + 1) + "=" +
                 (i < paths.size() ? paths[i].toUtf8() : QByteArray()) + "\r\n";
    return lines;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::filesystem::path pathOf(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

QSize screenSize() {
    return QGuiApplication::primaryScreen()->geometry().size();
}

// Where a window of `size` stands when the file gives no place: centred on the whole
// screen, each half truncated toward zero.
QRect centred(QSize size) {
    const QSize screen = screenSize();
    return QRect(
        QPoint(screen.width() / 2 - size.width() / 2, screen.height() / 2 - size.height() / 2),
        size);
}

}  // namespace

class TestSettings : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void firstRunWithoutAFile();
    void defaultOutputName_data();
    void defaultOutputName();
    void valuesRead_data();
    void valuesRead();
    void windowPlace_data();
    void geometryBeyondTheWindowSystem_data();
    void geometryBeyondTheWindowSystem();
    void aFileLargerThanASettingsFileIsLeftAlone();
    void aFolderRemovedMeanwhileIsNotMadeAgain();
    void windowPlace();
    void closeStoresTheSevenKeysThenTheForm();
    void outputFormRead_data();
    void outputFormRead();
    void outputFormComesBack_data();
    void outputFormComesBack();
    void pictureFolderComesBack();
    void progressDelayRead_data();
    void progressDelayRead();
    void xChoicesRead_data();
    void xChoicesRead();
    void xChoicesComeBack_data();
    void xChoicesComeBack();
    void minimumWidthRead_data();
    void minimumWidthRead();
    void minimumWidthComesBack();
    void placementAndHouseComeBack();
    void layerNamesFollowTheChoice_data();
    void layerNamesFollowTheChoice();
    void fieldsStoredAsTheyStand_data();
    void fieldsStoredAsTheyStand();
    void maximisedWindowComesBackNormalThere();
    void unwritableFileIsReportedOnceAndTheWindowCloses_data();
    void unwritableFileIsReportedOnceAndTheWindowCloses();
    void closeMakesTheMissingSettingsFolderPrivate();
    void programFromItsBuildFolderKeepsTheFileBesideItself();

  private:
    // A new main window keeping its settings in settingsPath(), shown.
    std::unique_ptr<TMainForm> startWindow();
    // Closes the window as the user does; returns false if it stayed open.
    bool closeWindow(TMainForm& form);
    QString settingsPath() const { return dir_->filePath("Plotwick.ini"); }
    void writeSettings(const QByteArray& text);

    std::unique_ptr<QTemporaryDir> dir_;
};

void TestSettings::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void TestSettings::cleanup() {
    dir_.reset();
}

std::unique_ptr<TMainForm> TestSettings::startWindow() {
    auto form = std::make_unique<TMainForm>(pathOf(settingsPath()));
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        qWarning("the window was not shown");
    return form;
}

bool TestSettings::closeWindow(TMainForm& form) {
    form.close();
    return !form.isVisible();
}

void TestSettings::writeSettings(const QByteArray& text) {
    QFile file(settingsPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(text), text.size());
}

void TestSettings::firstRunWithoutAFile() {
    const auto form = startWindow();
    QCOMPARE(form->SettingsFileName(), pathOf(settingsPath()));
    QCOMPARE(form->outerBounds(), centred(QSize(585, 578)));
    QCOMPARE(form->SpinEdit1->Text(), QStringLiteral("10"));
    QCOMPARE(form->SpinEdit2->Text(), QStringLiteral("254"));
    QCOMPARE(form->Edit1->text(), defaultOutputFileName());
    // Reading creates nothing.
    QVERIFY(!QFileInfo::exists(settingsPath()));
}

void TestSettings::defaultOutputName_data() {
    QTest::addColumn<QString>("documents");    // the folder made in the home folder; empty: none
    QTest::addColumn<QByteArray>("userDirs");  // the user's named folders
    QTest::addColumn<QString>("expected");     // under the home folder
    QTest::newRow("documents folder") << "Documents" << QByteArray() << "Documents/test.grb";
    QTest::newRow("no documents folder: the home folder") << "" << QByteArray() << "test.grb";
    QTest::newRow("documents folder named by the user")
        << "Papers" << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n") << "Papers/test.grb";
    QTest::newRow("named folder missing: the home folder")
        << "" << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n") << "test.grb";
}

void TestSettings::defaultOutputName() {
    QFETCH(QString, documents);
    QFETCH(QByteArray, userDirs);
    QFETCH(QString, expected);
#ifdef Q_OS_WIN
    QCOMPARE(defaultOutputFileName(),
             QStringLiteral("C:\\Documents and Settings\\All Users\\Documents\\test.grb"));
#else
    const QString home = dir_->filePath("home");
    QVERIFY(QDir().mkpath(home + "/.config"));
    if (!documents.isEmpty())
        QVERIFY(QDir(home).mkdir(documents));
    if (!userDirs.isEmpty()) {
        QFile file(home + "/.config/user-dirs.dirs");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(userDirs);
    }
    const ScopedEnvironment homeFolder("HOME", home.toLocal8Bit());
    const ScopedEnvironment configFolder("XDG_CONFIG_HOME", (home + "/.config").toLocal8Bit());
    QCOMPARE(defaultOutputFileName(), home + "/" + expected);
    // The window proposes it on a first run.
    QCOMPARE(startWindow()->Edit1->text(), home + "/" + expected);
#endif
}

void TestSettings::valuesRead_data() {
    QTest::addColumn<QByteArray>("data");  // the lines of the DATA section
    QTest::addColumn<QString>("aperture");
    QTest::addColumn<QString>("pitch");
    QTest::addColumn<QString>("name");  // empty: the default name
    QTest::newRow("all three") << QByteArray("ApertureNO=25\nPPM=127\nGBR_SAVE=/boards/a.grb\n")
                               << "25"
                               << "127"
                               << "/boards/a.grb";
    QTest::newRow("names in other case")
        << QByteArray("apertureno=25\nppm=127\ngbr_save=/boards/a.grb\n") << "25"
        << "127"
        << "/boards/a.grb";
    QTest::newRow("aperture below the limit") << QByteArray("ApertureNO=5\n") << "10"
                                              << "254"
                                              << "";
    QTest::newRow("aperture above the limit") << QByteArray("ApertureNO=1000\n") << "999"
                                              << "254"
                                              << "";
    QTest::newRow("aperture in hexadecimal") << QByteArray("ApertureNO=$20\n") << "32"
                                             << "254"
                                             << "";
    QTest::newRow("aperture with junk after it") << QByteArray("ApertureNO=12x\n") << "10"
                                                 << "254"
                                                 << "";
    QTest::newRow("pitch digits with a leading zero") << QByteArray("PPM=05\n") << "10"
                                                      << "05"
                                                      << "";
    QTest::newRow("pitch digits of 1000 dpi") << QByteArray("PPM=0254\n") << "10"
                                              << "0254"
                                              << "";
    QTest::newRow("pitch digits quoted") << QByteArray("PPM='0254'\n") << "10"
                                         << "0254"
                                         << "";
    QTest::newRow("pitch digits with blanks") << QByteArray("PPM=  0254 \n") << "10"
                                              << "0254"
                                              << "";
    QTest::newRow("pitch zero") << QByteArray("PPM=0\n") << "10"
                                << "1"
                                << "";
    QTest::newRow("pitch zeros only") << QByteArray("PPM=0000\n") << "10"
                                      << "1"
                                      << "";
    QTest::newRow("pitch above the limit") << QByteArray("PPM=1000\n") << "10"
                                           << "999"
                                           << "";
    QTest::newRow("pitch with a sign") << QByteArray("PPM=+05\n") << "10"
                                       << "5"
                                       << "";
    QTest::newRow("pitch in hexadecimal") << QByteArray("PPM=0x10\n") << "10"
                                          << "16"
                                          << "";
    QTest::newRow("pitch empty") << QByteArray("PPM=\n") << "10"
                                 << "254"
                                 << "";
    QTest::newRow("pitch beyond 32 bits") << QByteArray("PPM=99999999999\n") << "10"
                                          << "254"
                                          << "";
    QTest::newRow("name quoted, blanks inside kept")
        << QByteArray("GBR_SAVE=\"/boards/a b.grb\"\n") << "10"
        << "254"
        << "/boards/a b.grb";
    QTest::newRow("name in Japanese") << QByteArray("GBR_SAVE=/データ/出力.grb\n") << "10"
                                      << "254"
                                      << "/データ/出力.grb";
    QTest::newRow("not a settings file") << QByteArray("\x01\x02\xff\xfe garbage") << "10"
                                         << "254"
                                         << "";
}

void TestSettings::valuesRead() {
    QFETCH(QByteArray, data);
    QFETCH(QString, aperture);
    QFETCH(QString, pitch);
    QFETCH(QString, name);
    writeSettings("[DATA]\r\n" + data);
    const auto form = startWindow();
    QCOMPARE(form->SpinEdit1->Text(), aperture);
    QCOMPARE(form->SpinEdit2->Text(), pitch);
    QCOMPARE(form->Edit1->text(), name.isEmpty() ? defaultOutputFileName() : name);
}

void TestSettings::windowPlace_data() {
    QTest::addColumn<QByteArray>("window");  // the lines of the MainForm section
    QTest::addColumn<QRect>("bounds");       // empty: centred, of the size given
    QTest::addColumn<QSize>("size");
    QTest::newRow("all four") << QByteArray("Width=700\nHeight=400\nTop=30\nLeft=40\n")
                              << QRect(40, 30, 700, 400) << QSize();
    QTest::newRow("size only: centred from it")
        << QByteArray("Width=701\nHeight=401\n") << QRect() << QSize(701, 401);
    QTest::newRow("partly off the screen, kept")
        << QByteArray("Top=-300\nLeft=-400\n") << QRect(-400, -300, 585, 578) << QSize();
    // Nothing of the window on any screen: it would run unseen.
    QTest::newRow("far off every screen: centred")
        << QByteArray("Top=-3000\nLeft=5000\n") << QRect() << QSize(585, 578);
    QTest::newRow("no size: the default size")
        << QByteArray("Width=0\nHeight=-5\n") << QRect() << QSize(585, 578);
    QTest::newRow("not numbers: the defaults")
        << QByteArray("Width=wide\nHeight=\nTop=1e3\nLeft=--1\n") << QRect() << QSize(585, 578);
    QTest::newRow("hexadecimal") << QByteArray("Width=0x258\nHeight=$190\nTop=x10\nLeft=-0x10\n")
                                 << QRect(-16, 16, 600, 400) << QSize();
}

void TestSettings::windowPlace() {
    QFETCH(QByteArray, window);
    QFETCH(QRect, bounds);
    QFETCH(QSize, size);
    writeSettings("[MainForm]\r\n" + window);
    const QRect expected = bounds.isNull() ? centred(size) : bounds;
    TMainForm form(pathOf(settingsPath()));
    // Placed before it is first shown, exactly as the file says.
    QCOMPARE(form.outerBounds(), expected);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The offscreen platform nudges a window whose client area would start left of or above
    // the screen's edge by its frame; elsewhere the window stays where it was put.
    if (expected.left() >= 0 && expected.top() >= 0)
        QTRY_COMPARE(form.outerBounds(), expected);
}

void TestSettings::geometryBeyondTheWindowSystem_data() {
    QTest::addColumn<QByteArray>("window");  // the lines of the MainForm section
    QTest::addColumn<QSize>("size");         // the size it gets; it is always centred
    QTest::newRow("no height, far below")
        << QByteArray("Height=-2147483648\nTop=2147483647\n") << QSize(585, 578);
    QTest::newRow("the extremes")
        << QByteArray("Width=2147483647\nHeight=0\nTop=-2147483648\nLeft=2147483647\n")
        << QSize(32767, 578);
    QTest::newRow("just within, far off")
        << QByteArray("Width=1\nHeight=1\nTop=-32768\nLeft=32767\n") << QSize();
}

// A place and size that X11 cannot hold are brought within its 16 bits and a positive size:
// the window is shown and can be closed, whatever the file says.
void TestSettings::geometryBeyondTheWindowSystem() {
    QFETCH(QByteArray, window);
    QFETCH(QSize, size);
    writeSettings("[MainForm]\r\n" + window);
    TMainForm form(pathOf(settingsPath()));
    if (size.isValid())
        QCOMPARE(form.outerBounds().size(), size);
    QCOMPARE(form.outerBounds().topLeft(), centred(form.outerBounds().size()).topLeft());
    QVERIFY(form.width() >= 1 && form.width() <= 32767);
    QVERIFY(form.height() >= 1 && form.height() <= 32767);
    form.show();
    QVERIFY(form.isVisible());
    QVERIFY(closeWindow(form));
    QVERIFY(!form.isVisible());
    // What is written back is where the window was, never the values that hid it.
    const QByteArray stored = readAll(settingsPath());
    const QRect bounds = form.outerBounds();
    QVERIFY2(stored.contains("Top=" + QByteArray::number(bounds.top()) + "\r\n"), stored);
    QVERIFY2(stored.contains("Left=" + QByteArray::number(bounds.left()) + "\r\n"), stored);
    QVERIFY2(!stored.contains("Height=0\r\n") && !stored.contains("Height=-"), stored);
}

// A settings file larger than 1 MiB is something else: the window starts with the defaults,
// says so once, and closing leaves the file as it was.
void TestSettings::aFileLargerThanASettingsFileIsLeftAlone() {
    QByteArray large = "[DATA]\r\nPPM=5\r\n";
    large += QByteArray(int(platform::kLargestSettingsFile) + 1 - large.size(), ';');
    writeSettings(large);
    ScriptedModalHost host;
    host.expect(testing::pressKey(Qt::Key_Return));
    {
        const auto form = startWindow();
        QTRY_COMPARE(host.seen().size(), std::size_t(1));
        QCOMPARE(form->SpinEdit2->Text(), QStringLiteral("254"));
        QVERIFY(host.seen().front().text.contains(QStringLiteral("1 MiB")));
        QVERIFY(closeWindow(*form));
    }
    QCOMPARE(host.seen().size(), std::size_t(1));
    QCOMPARE(host.unanswered(), 0);
    QVERIFY(readAll(settingsPath()) == large);
}

// The settings' folder, there at start, removed while the window ran: closing says that the
// settings could not be kept, and does not make the folder again.
void TestSettings::aFolderRemovedMeanwhileIsNotMadeAgain() {
    const QString folder = dir_->filePath(QStringLiteral("settings"));
    QVERIFY(QDir().mkdir(folder));
    TMainForm form(pathOf(folder + QStringLiteral("/Plotwick.ini")));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(QDir(folder).removeRecursively());
    ScriptedModalHost host;
    host.expect(testing::pressKey(Qt::Key_Return));
    QVERIFY(closeWindow(form));
    QCOMPARE(host.seen().size(), std::size_t(1));
    QVERIFY2(host.seen().front().text.contains(folder), qPrintable(host.seen().front().text));
    QVERIFY(!QFileInfo::exists(folder));
}

void TestSettings::closeStoresTheSevenKeysThenTheForm() {
    // Lines of the file that are not the window's stay as they were.
    writeSettings("; kept\r\n[Other]\r\nkey=value\r\n");
    auto form = startWindow();
    form->setOuterSize(QSize(610, 420));
    form->setOuterTopLeft(QPoint(31, 42));
    QTRY_COMPARE(form->outerBounds(), QRect(31, 42, 610, 420));
    form->SpinEdit1->setValue(20);
    form->SpinEdit2->setText(QStringLiteral("0254"));
    form->Edit1->setText(QStringLiteral("/boards/出力 1.grb"));
    QVERIFY(closeWindow(*form));
    QCOMPARE(readAll(settingsPath()),
             QByteArray("; kept\r\n[Other]\r\nkey=value\r\n"
                        "[MainForm]\r\nWidth=610\r\nHeight=420\r\n"
                        "Top=42\r\nLeft=31\r\n"
                        "[DATA]\r\nApertureNO=20\r\nPPM=0254\r\n"
                        "GBR_SAVE=/boards/出力 1.grb\r\n"
                        "RS274X=0\r\nX2Layer=legend\r\n"
                        "X2Side=top\r\nX2Mirror=0\r\n"
                        "X2Negative=0\r\nX2Attributes=0\r\n"
                        "MinWidth=0.15\r\n"
                        "PictureFolder=\r\n"
                        "Reduce=auto\r\nThreshold=128\r\nX2OriginX=\r\nX2OriginY=\r\nHouse=\r\n") +
                 recentLines());

    // The next run comes back as it was left.
    form = startWindow();
    QTRY_COMPARE(form->outerBounds(), QRect(31, 42, 610, 420));
    QCOMPARE(form->SpinEdit1->Text(), QStringLiteral("20"));
    QCOMPARE(form->SpinEdit2->Text(), QStringLiteral("0254"));
    QCOMPARE(form->Edit1->text(), QStringLiteral("/boards/出力 1.grb"));
}

void TestSettings::outputFormRead_data() {
    QTest::addColumn<QByteArray>("data");  // the lines of the DATA section
    QTest::addColumn<bool>("ticked");
    // Written before the form was kept: the seven keys alone, read as they always were.
    QTest::newRow("no key: a file from before")
        << QByteArray("ApertureNO=25\nPPM=0127\nGBR_SAVE=/boards/a.grb\n") << false;
    QTest::newRow("0") << QByteArray("RS274X=0\n") << false;
    QTest::newRow("1") << QByteArray("RS274X=1\n") << true;
    QTest::newRow("name in other case") << QByteArray("rs274x=1\n") << true;
    QTest::newRow("another whole number") << QByteArray("RS274X=2\n") << true;
    QTest::newRow("empty") << QByteArray("RS274X=\n") << false;
    QTest::newRow("not a number") << QByteArray("RS274X=yes\n") << false;
}

void TestSettings::outputFormRead() {
    QFETCH(QByteArray, data);
    QFETCH(bool, ticked);
    writeSettings("[DATA]\r\n" + data);
    const auto form = startWindow();
    QCOMPARE(form->CheckBox1->isChecked(), ticked);
    if (!data.toUpper().contains("RS274X")) {  // the other keys read as they always did
        QCOMPARE(form->SpinEdit1->Text(), QStringLiteral("25"));
        QCOMPARE(form->SpinEdit2->Text(), QStringLiteral("0127"));
        QCOMPARE(form->Edit1->text(), QStringLiteral("/boards/a.grb"));
    }
}

void TestSettings::minimumWidthRead_data() {
    QTest::addColumn<QByteArray>("data");  // the lines of the DATA section
    QTest::addColumn<double>("width");
    QTest::newRow("no key: the default") << QByteArray("RS274X=0\n") << 0.15;
    QTest::newRow("as written") << QByteArray("MinWidth=0.1\n") << 0.1;
    QTest::newRow("whole millimetres") << QByteArray("MinWidth=1\n") << 1.0;
    QTest::newRow("not a number") << QByteArray("MinWidth=thin\n") << 0.15;
    QTest::newRow("a comma") << QByteArray("MinWidth=0,1\n") << 0.15;
    QTest::newRow("zero") << QByteArray("MinWidth=0\n") << 0.15;
    QTest::newRow("negative") << QByteArray("MinWidth=-0.2\n") << 0.15;
    QTest::newRow("wider than the window takes") << QByteArray("MinWidth=25\n") << 10.0;
    QTest::newRow("finer than the window takes") << QByteArray("MinWidth=0.0001\n") << 0.001;
}

void TestSettings::minimumWidthRead() {
    QFETCH(QByteArray, data);
    QFETCH(double, width);
    writeSettings("[DATA]\r\n" + data);
    const auto form = startWindow();
    QCOMPARE(form->MinimumWidth(), width);
}

void TestSettings::minimumWidthComesBack() {
    auto form = startWindow();
    form->setMinimumWidth(0.127);
    QVERIFY(closeWindow(*form));
    // Last, after the RS-274X choices.
    QVERIFY(readAll(settingsPath())
                .endsWith("X2Attributes=0\r\nMinWidth=0.127\r\nPictureFolder=\r\n"
                          "Reduce=auto\r\nThreshold=128\r\nX2OriginX=\r\nX2OriginY=\r\nHouse=\r\n" +
                          recentLines()));
    form = startWindow();
    QCOMPARE(form->MinimumWidth(), 0.127);
}

// The origin's fields are kept as typed, the house by its command-line word; choosing the
// house set the minimum from its table, and the minimum kept beside it comes back as it was.
void TestSettings::placementAndHouseComeBack() {
    auto form = startWindow();
    form->CheckBox1->setChecked(true);
    form->Edit2->setText(QStringLiteral("12.5"));
    form->Edit3->setText(QStringLiteral("-3"));
    const int aisler = form->ComboBox4->findData(QStringLiteral("aisler"));
    QVERIFY(aisler > 0);
    form->ComboBox4->setCurrentIndex(aisler);
    const conversion::BoardHouse* house = conversion::boardHouseNamed("aisler");
    QVERIFY(house != nullptr);
    QCOMPARE(form->MinimumWidth(), *conversion::checkedMinimum(house->silkscreen));
    // Another layer, the house's minimum for it.
    form->ComboBox1->setCurrentIndex(form->ComboBox1->findData(int(conversion::Layer::copper)));
    QCOMPARE(form->MinimumWidth(), *conversion::checkedMinimum(house->copper));
    QVERIFY(closeWindow(*form));
    const QByteArray file = readAll(settingsPath());
    QVERIFY2(file.endsWith("X2OriginX=12.5\r\nX2OriginY=-3\r\nHouse=aisler\r\n" + recentLines()),
             file.constData());
    form = startWindow();
    QCOMPARE(form->Edit2->text(), QStringLiteral("12.5"));
    QCOMPARE(form->Edit3->text(), QStringLiteral("-3"));
    QCOMPARE(form->ComboBox4->currentData().toString(), QStringLiteral("aisler"));
    QCOMPARE(form->MinimumWidth(), *conversion::checkedMinimum(house->copper));
    QCOMPARE(form->placement(), (conversion::BoardPoint{12'500'000, -3'000'000}));
    // A place that is no number is refused with the reason when the conversion asks for it.
    form->Edit3->setText(QStringLiteral("-3.0000001"));
    QVERIFY_THROWS_EXCEPTION(platform::EConvertError, form->placement());
}

void TestSettings::layerNamesFollowTheChoice_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("layerBefore");
    QTest::addColumn<int>("sideBefore");
    QTest::addColumn<int>("layerAfter");
    QTest::addColumn<int>("sideAfter");
    QTest::addColumn<QString>("expected");
    const int legend = int(conversion::Layer::legend), copper = int(conversion::Layer::copper);
    const int mask = int(conversion::Layer::soldermask), other = int(conversion::Layer::other);
    const int top = int(conversion::Side::top), bottom = int(conversion::Side::bottom);
    QTest::newRow("legend to bottom copper")
        << "/b/logo.GTO" << legend << top << copper << bottom << "/b/logo.GBL";
    QTest::newRow("lower case stays lower")
        << "logo.gts" << mask << top << mask << bottom << "logo.gbs";
    QTest::newRow("to other") << "logo.GBL" << copper << bottom << other << bottom << "logo.gbr";
    QTest::newRow("gbr stays") << "logo.gbr" << other << top << legend << top << "logo.gbr";
    QTest::newRow("another layer's name stays")
        << "logo.GTS" << legend << top << copper << bottom << "logo.GTS";
    QTest::newRow("typed name stays") << "logo.art" << legend << top << copper << top << "logo.art";
    QTest::newRow("only an extension") << ".GTO" << legend << top << copper << top << ".GTO";
}

// The layer-named extension follows the layer and side only where it is the one the choice
// before gave; a name the user typed otherwise is used as typed.
void TestSettings::layerNamesFollowTheChoice() {
    QFETCH(QString, name);
    QFETCH(int, layerBefore);
    QFETCH(int, sideBefore);
    QFETCH(int, layerAfter);
    QFETCH(int, sideAfter);
    QFETCH(QString, expected);
    conversion::XChoices before;
    before.layer = conversion::Layer(layerBefore);
    before.side = conversion::Side(sideBefore);
    conversion::XChoices after;
    after.layer = conversion::Layer(layerAfter);
    after.side = conversion::Side(sideAfter);
    QCOMPARE(followLayerExtension(name, before, after), expected);

    // The user's choice in the window renames it so.
    auto form = startWindow();
    form->CheckBox1->setChecked(true);
    form->ComboBox1->setCurrentIndex(form->ComboBox1->findData(layerBefore));
    emit form->ComboBox1->activated(form->ComboBox1->currentIndex());
    form->ComboBox2->setCurrentIndex(form->ComboBox2->findData(sideBefore));
    emit form->ComboBox2->activated(form->ComboBox2->currentIndex());
    form->Edit1->setText(name);
    form->ComboBox1->setCurrentIndex(form->ComboBox1->findData(layerAfter));
    emit form->ComboBox1->activated(form->ComboBox1->currentIndex());
    form->ComboBox2->setCurrentIndex(form->ComboBox2->findData(sideAfter));
    emit form->ComboBox2->activated(form->ComboBox2->currentIndex());
    QCOMPARE(form->Edit1->text(), expected);
}

void TestSettings::outputFormComesBack_data() {
    QTest::addColumn<bool>("ticked");
    QTest::newRow("ticked") << true;
    QTest::newRow("clear") << false;
}

void TestSettings::outputFormComesBack() {
    QFETCH(bool, ticked);
    auto form = startWindow();
    form->CheckBox1->setChecked(ticked);
    form->Edit1->setText(QStringLiteral("/boards/b.grb"));
    QVERIFY(closeWindow(*form));
    const QByteArray file = readAll(settingsPath());
    // Right after the name, which stays as it was typed.
    QVERIFY2(file.contains(QByteArray("GBR_SAVE=/boards/b.grb\r\nRS274X=") + (ticked ? "1" : "0") +
                           "\r\nX2Layer="),
             file.constData());

    form = startWindow();
    QCOMPARE(form->CheckBox1->isChecked(), ticked);
    QCOMPARE(form->Edit1->text(), QStringLiteral("/boards/b.grb"));
}

namespace {

// Answers the open dialog with `path`, as typed into its name field and accepted.
ScriptedModalHost::Answer choose(const QString& path) {
    return [path](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        QVERIFY(files);
        files->selectFile(path);
        dialog.accept();
    };
}

// Records the folder the open dialog starts in, then cancels it.
ScriptedModalHost::Answer startFolderInto(QString& folder) {
    return [&folder](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        QVERIFY(files);
        folder = files->directory().absolutePath();
        dialog.reject();
    };
}

}  // namespace

void TestSettings::pictureFolderComesBack() {
    const QString pictures = dir_->filePath("pictures");
    QVERIFY(QDir().mkpath(pictures));
    QVERIFY(testing::writeFile(
        pictures + "/a.bmp", testing::monoBmp(4, 2, {0, 0xFFFFFF}, [](int x, int) { return x; })));
    auto form = startWindow();
    {
        ScriptedModalHost host;
        host.expect(choose(pictures + "/a.bmp"));
        form->Button1->click();
        QCOMPARE(host.unanswered(), 0);
    }
    QVERIFY(closeWindow(*form));
    // Last, after the keys before it.
    const QByteArray file = readAll(settingsPath());
    QVERIFY2(
        file.endsWith("\r\nX2Attributes=0\r\nMinWidth=0.15\r\nPictureFolder=" + pictures.toUtf8() +
                      "\r\nReduce=auto\r\nThreshold=128\r\nX2OriginX=\r\nX2OriginY=\r\nHouse=\r\n" +
                      recentLines({pictures + "/a.bmp"})),
        file.constData());

    // The next run's open dialog starts there.
    form = startWindow();
    QString startFolder;
    {
        ScriptedModalHost host;
        host.expect(startFolderInto(startFolder));
        form->Button1->click();
        QCOMPARE(host.unanswered(), 0);
    }
    QCOMPARE(QFileInfo(startFolder), QFileInfo(pictures));
    QVERIFY(closeWindow(*form));

    // A folder that has gone since leaves the choice to the system.
    QVERIFY(QDir(pictures).removeRecursively());
    form = startWindow();
    {
        ScriptedModalHost host;
        host.expect(startFolderInto(startFolder));
        form->Button1->click();
        QCOMPARE(host.unanswered(), 0);
    }
    QVERIFY(QFileInfo(startFolder).isDir());
    QVERIFY(QFileInfo(startFolder) != QFileInfo(pictures));
}

void TestSettings::progressDelayRead_data() {
    QTest::addColumn<QByteArray>("data");  // the lines of the DATA section
    QTest::addColumn<int>("milliseconds");
    QTest::newRow("no key: half a second") << QByteArray() << 500;
    QTest::newRow("lowered") << QByteArray("ProgressDelay=20\n") << 20;
    QTest::newRow("none at all") << QByteArray("ProgressDelay=0\n") << 0;
    QTest::newRow("negative: none at all") << QByteArray("ProgressDelay=-5\n") << 0;
    QTest::newRow("not a number: half a second") << QByteArray("ProgressDelay=soon\n") << 500;
}

void TestSettings::progressDelayRead() {
    QFETCH(QByteArray, data);
    QFETCH(int, milliseconds);
    writeSettings("[DATA]\r\n" + data);
    auto form = startWindow();
    QCOMPARE(form->ProgressDelay, std::chrono::milliseconds(milliseconds));
    QVERIFY(closeWindow(*form));
    // Closing keeps what was there and adds nothing of its own.
    QCOMPARE(readAll(settingsPath()).contains("ProgressDelay"), !data.isEmpty());
}

void TestSettings::xChoicesRead_data() {
    QTest::addColumn<QByteArray>("data");  // the lines of the DATA section
    QTest::addColumn<QString>("layer");    // as the row shows them
    QTest::addColumn<QString>("side");
    QTest::addColumn<bool>("mirror");
    QTest::addColumn<bool>("negative");
    QTest::addColumn<bool>("attributes");
    QTest::newRow("no keys: a file from before")
        << QByteArray("ApertureNO=25\nRS274X=1\n") << "シルク"
        << "表面" << false << false << false;
    QTest::newRow("all five")
        << QByteArray("X2Layer=copper\nX2Side=bottom\nX2Mirror=0\nX2Negative=1\nX2Attributes=1\n")
        << "銅箔"
        << "裏面" << false << true << true;
    QTest::newRow("solder mask") << QByteArray("X2Layer=soldermask\n") << "ソルダーレジスト"
                                 << "表面" << false << false << false;
    QTest::newRow("other") << QByteArray("X2Layer=other\n") << "その他"
                           << "表面" << false << false << false;
    QTest::newRow("words in other case, quoted")
        << QByteArray("X2Layer=\"Copper\"\nX2Side=BOTTOM\nX2Mirror=1\n") << "銅箔"
        << "裏面" << true << false << false;
    QTest::newRow("the bottom without mirroring given: mirrored")
        << QByteArray("X2Side=bottom\n") << "シルク"
        << "裏面" << true << false << false;
    QTest::newRow("the top mirrored") << QByteArray("X2Side=top\nX2Mirror=1\n") << "シルク"
                                      << "表面" << true << false << false;
    QTest::newRow("unknown words: the defaults")
        << QByteArray("X2Layer=silk\nX2Side=left\n") << "シルク"
        << "表面" << false << false << false;
    QTest::newRow("unknown side: its default, and mirroring the top's")
        << QByteArray("X2Side=under\n") << "シルク"
        << "表面" << false << false << false;
    QTest::newRow("empty values: the defaults")
        << QByteArray("X2Layer=\nX2Side=\nX2Mirror=\nX2Negative=\nX2Attributes=\n") << "シルク"
        << "表面" << false << false << false;
    QTest::newRow("switches not numbers: the defaults")
        << QByteArray("X2Side=bottom\nX2Mirror=no\nX2Negative=yes\nX2Attributes=on\n") << "シルク"
        << "裏面" << true << false << false;
    QTest::newRow("switches as RS274X reads them: any whole number but 0")
        << QByteArray("X2Mirror=2\nX2Negative=-1\nX2Attributes=0x10\n") << "シルク"
        << "表面" << true << true << true;
}

void TestSettings::xChoicesRead() {
    QFETCH(QByteArray, data);
    QFETCH(QString, layer);
    QFETCH(QString, side);
    QFETCH(bool, mirror);
    QFETCH(bool, negative);
    QFETCH(bool, attributes);
    writeSettings("[DATA]\r\n" + data);
    const auto form = startWindow();
    QCOMPARE(form->ComboBox1->currentText(), layer);
    QCOMPARE(form->ComboBox2->currentText(), side);
    QCOMPARE(form->CheckBox2->isChecked(), mirror);
    QCOMPARE(form->CheckBox3->isChecked(), negative);
    QCOMPARE(form->CheckBox4->isChecked(), attributes);
    // Read while the form box is as the file says; the row follows it.
    QCOMPARE(form->ComboBox1->isEnabled(), form->CheckBox1->isChecked());
}

void TestSettings::xChoicesComeBack_data() {
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("layer");  // chosen in the row
    QTest::addColumn<QString>("side");
    QTest::addColumn<bool>("mirror");  // set after the side
    QTest::addColumn<bool>("negative");
    QTest::addColumn<bool>("attributes");
    QTest::addColumn<QByteArray>("stored");  // the lines after GBR_SAVE, before MinWidth
    QTest::newRow("as at start") << false << "シルク"
                                 << "表面" << false << false << false
                                 << QByteArray(
                                        "RS274X=0\r\nX2Layer=legend\r\nX2Side=top\r\n"
                                        "X2Mirror=0\r\nX2Negative=0\r\nX2Attributes=0\r\n");
    QTest::newRow("solder mask on the bottom, unmirrored, negative, real attributes")
        << true << "ソルダーレジスト"
        << "裏面" << false << true << true
        << QByteArray(
               "RS274X=1\r\nX2Layer=soldermask\r\nX2Side=bottom\r\n"
               "X2Mirror=0\r\nX2Negative=1\r\nX2Attributes=1\r\n");
    QTest::newRow("copper on the bottom, mirrored")
        << true << "銅箔"
        << "裏面" << true << false << false
        << QByteArray(
               "RS274X=1\r\nX2Layer=copper\r\nX2Side=bottom\r\n"
               "X2Mirror=1\r\nX2Negative=0\r\nX2Attributes=0\r\n");
    // Chosen while the form box is clear, and kept all the same.
    QTest::newRow("other art on the top, mirrored, box clear")
        << false << "その他"
        << "表面" << true << false << false
        << QByteArray(
               "RS274X=0\r\nX2Layer=other\r\nX2Side=top\r\n"
               "X2Mirror=1\r\nX2Negative=0\r\nX2Attributes=0\r\n");
}

void TestSettings::xChoicesComeBack() {
    QFETCH(bool, ticked);
    QFETCH(QString, layer);
    QFETCH(QString, side);
    QFETCH(bool, mirror);
    QFETCH(bool, negative);
    QFETCH(bool, attributes);
    QFETCH(QByteArray, stored);
    auto form = startWindow();
    form->Edit1->setText(QStringLiteral("/boards/c.gbr"));
    form->CheckBox1->setChecked(true);
    form->ComboBox1->setCurrentText(layer);
    form->ComboBox2->setCurrentText(side);
    form->CheckBox2->setChecked(mirror);
    form->CheckBox3->setChecked(negative);
    form->CheckBox4->setChecked(attributes);
    form->CheckBox1->setChecked(ticked);
    QVERIFY(closeWindow(*form));
    const QByteArray file = readAll(settingsPath());
    // After the output form's lines: the board house's minimum, then the last picture's folder.
    QVERIFY2(file.endsWith("GBR_SAVE=/boards/c.gbr\r\n" + stored + "MinWidth=0.15\r\n" +
                           "PictureFolder=\r\nReduce=auto\r\nThreshold=128\r\nX2OriginX="
                           "\r\nX2OriginY=\r\nHouse=\r\n" +
                           recentLines()),
             file.constData());

    form = startWindow();
    QCOMPARE(form->CheckBox1->isChecked(), ticked);
    QCOMPARE(form->ComboBox1->currentText(), layer);
    QCOMPARE(form->ComboBox2->currentText(), side);
    QCOMPARE(form->CheckBox2->isChecked(), mirror);
    QCOMPARE(form->CheckBox3->isChecked(), negative);
    QCOMPARE(form->CheckBox4->isChecked(), attributes);
    QCOMPARE(form->CheckBox4->isEnabled(), ticked);
}

void TestSettings::fieldsStoredAsTheyStand_data() {
    QTest::addColumn<QString>("aperture");  // the fields' texts when the window closes
    QTest::addColumn<QString>("pitch");
    QTest::addColumn<QByteArray>("stored");     // the ApertureNO and PPM lines
    QTest::addColumn<QString>("apertureNext");  // the fields at the next start
    QTest::addColumn<QString>("pitchNext");
    QTest::newRow("pitch digits with a leading zero")
        << "10"
        << "05" << QByteArray("ApertureNO=10\r\nPPM=05\r\n") << "10"
        << "05";
    QTest::newRow("aperture out of range, as typed")
        << "5"
        << "254" << QByteArray("ApertureNO=5\r\nPPM=254\r\n") << "10"
        << "254";
    QTest::newRow("pitch digits out of range, as typed")
        << "10"
        << "1234" << QByteArray("ApertureNO=10\r\nPPM=1234\r\n") << "10"
        << "999";
    QTest::newRow("pitch with a sign: its value")
        << "10"
        << "+05" << QByteArray("ApertureNO=10\r\nPPM=5\r\n") << "10"
        << "5";
    QTest::newRow("aperture in hexadecimal: its value")
        << "$14"
        << "254" << QByteArray("ApertureNO=20\r\nPPM=254\r\n") << "20"
        << "254";
    QTest::newRow("fields not numbers: their minimum")
        << "abc"
        << "" << QByteArray("ApertureNO=10\r\nPPM=1\r\n") << "10"
        << "1";
}

void TestSettings::fieldsStoredAsTheyStand() {
    QFETCH(QString, aperture);
    QFETCH(QString, pitch);
    QFETCH(QByteArray, stored);
    QFETCH(QString, apertureNext);
    QFETCH(QString, pitchNext);
    auto form = startWindow();
    form->SpinEdit1->setText(aperture);
    form->SpinEdit2->setText(pitch);
    QVERIFY(closeWindow(*form));
    const QByteArray file = readAll(settingsPath());
    QVERIFY2(file.contains("[DATA]\r\n" + stored + "GBR_SAVE="), file.constData());

    form = startWindow();
    QCOMPARE(form->SpinEdit1->Text(), apertureNext);
    QCOMPARE(form->SpinEdit2->Text(), pitchNext);
}

void TestSettings::maximisedWindowComesBackNormalThere() {
    auto form = startWindow();
    form->showMaximized();
    QTRY_VERIFY(form->isMaximized());
    QTRY_VERIFY(form->outerBounds().size() != QSize(585, 578));
    const QRect maximised = form->outerBounds();
    QVERIFY(closeWindow(*form));
    const QByteArray file = readAll(settingsPath());
    QVERIFY2(file.contains(QStringLiteral("[MainForm]\r\nWidth=%1\r\nHeight=%2\r\nTop=%3\r\n"
                                          "Left=%4\r\n")
                               .arg(maximised.width())
                               .arg(maximised.height())
                               .arg(maximised.top())
                               .arg(maximised.left())
                               .toLatin1()),
             file.constData());

    form = startWindow();
    QVERIFY(!form->isMaximized());
    QCOMPARE(form->windowState(), Qt::WindowNoState);
    QTRY_COMPARE(form->outerBounds(), maximised);
}

void TestSettings::unwritableFileIsReportedOnceAndTheWindowCloses_data() {
    // Whoever runs the tests, file modes may be no barrier: a folder stands where the file
    // should be, or a plain file where its folder should be.
    QTest::addColumn<bool>("folderAsFile");
    QTest::newRow("a folder where the file should be") << true;
    QTest::newRow("a file where its folder should be") << false;
}

void TestSettings::unwritableFileIsReportedOnceAndTheWindowCloses() {
    QFETCH(bool, folderAsFile);
    const QString blocker = folderAsFile ? settingsPath() : dir_->filePath("settings");
    const QString settings = folderAsFile ? settingsPath() : blocker + "/Plotwick.ini";
    if (folderAsFile)
        QVERIFY(QDir().mkdir(blocker));
    else
        QVERIFY(QFile(blocker).open(QIODevice::WriteOnly));

    // Starting reads the defaults.
    TMainForm form(pathOf(settings));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.SpinEdit2->Text(), QStringLiteral("254"));

    ScriptedModalHost host;
    host.expect(testing::pressKey(Qt::Key_Return));
    QVERIFY(closeWindow(form));
    QCOMPARE(host.seen().size(), std::size_t(1));
    const testing::SeenDialog& box = host.seen().front();
    QCOMPARE(box.caption, platform::applicationTitle());
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QStringList{"OK"});
    // The box's own text, and the system's reason on a second line.
    const QStringList lines = box.text.split(u'\n');
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QDir::toNativeSeparators(settings) + QStringLiteral(" に書き込めません"));
    QVERIFY2(lines[1].startsWith(QStringLiteral("作成できません (")), qPrintable(lines[1]));
    QCOMPARE(host.unanswered(), 0);
    // What stood in the way is as it was.
    if (folderAsFile)
        QVERIFY(QDir(blocker).isEmpty());
    else
        QCOMPARE(QFileInfo(blocker).size(), 0);
}

void TestSettings::closeMakesTheMissingSettingsFolderPrivate() {
    // As for the installed program, whose folder in the configuration folder is not there
    // before its first close.
    const QString folder = dir_->filePath(QStringLiteral(".config/Plotwick"));
    auto form = std::make_unique<TMainForm>(pathOf(folder + QStringLiteral("/Plotwick.ini")));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(closeWindow(*form));
    QVERIFY(readAll(folder + QStringLiteral("/Plotwick.ini")).startsWith("[MainForm]\r\nWidth="));
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(folder).constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0700));
}

void TestSettings::programFromItsBuildFolderKeepsTheFileBesideItself() {
    // This test program is not in the bin folder of the install prefix: the portable rule.
    const ScopedEnvironment config("XDG_CONFIG_HOME", dir_->path().toUtf8());
    QCOMPARE(settingsFileName(),
             pathOf(QCoreApplication::applicationDirPath() + QStringLiteral("/tst_settings.ini")));
}

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
