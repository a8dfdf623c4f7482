// A conversion as the user lives through it: the busy cursor at once, everything they could
// change refused while it runs, the progress dialog after the delay (lowered here, as the
// settings file can lower it), Cancel as a third outcome that leaves the old file and the
// window as they were, the window repainted meanwhile, and the cursor and enabled states back
// on every way out. Looks into the running conversion from a zero-interval timer, which fires
// each time the conversion lets the events be handled.

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QtEndian>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include <sys/stat.h>

#include "Unit1.h"
#include "mono_bmp.h"
#include "platform/core/file_system_faults.h"
#include "platform/qt/progress_dialog.h"
#include "scripted_modal_host.h"
#include "support/kernel_ring.h"

using namespace plotwick;
using namespace std::chrono_literals;
using plotwick::testing::ScriptedModalHost;

namespace plotwick {

struct TMainFormProbe {
    // The writer then pauses longer than the window's interval between looks at its events.
    static void pauseAfterWriting(TMainForm& form) {
        form.writeJob_ = [engine = form.writeJob_](
                             conversion::OutputForm outputForm, std::string_view fileName,
                             platform::TextOutput& output, const conversion::GerberJob& job) {
            engine(outputForm, fileName, output, job);
            std::this_thread::sleep_for(10ms);
        };
    }
};

}  // namespace plotwick

namespace {

const QString kYes = QStringLiteral("はい(&Y)");

// A one-bit BMP of `width` x `height` whose rows are all dark and white pixels in turns of
// four: one row drawn, then copied.
QByteArray stripes(int width, int height) {
    QByteArray bytes =
        testing::monoBmp(width, 1, {0, 0xFFFFFF}, [](int x, int) { return (x / 4) % 2; });
    const int header = 14 + 40 + 8;
    const QByteArray row = bytes.mid(header);
    bytes.reserve(header + row.size() * height);
    for (int y = 1; y < height; ++y)
        bytes += row;
    qToLittleEndian(std::uint32_t(bytes.size()), bytes.data() + 2);
    qToLittleEndian(std::uint32_t(height), bytes.data() + 22);
    return bytes;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList entriesOf(const QString& folder) {
    QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    names.sort();
    return names;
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

// What a look into the running conversion saw.
struct Seen {
    bool converting = false;
    int cursor = -1;  // the override cursor's shape; -1: none
    bool panelEnabled = true;
    bool convertEnabled = true;
    bool openEnabled = true;
    bool editable = true;  // the name, aperture and pitch fields and the check box
    bool viewable = true;  // the picture and its zoom, the readout, the rows, the keys
};

int overrideShape() {
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor ? int(cursor->shape()) : -1;
}

}  // namespace

class TestLongWork : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void busyAtOnceAndDeafWhileItRuns();
    void progressDialogAfterTheDelay();
    void cancelLeavesTheFileAndTheWindowAsTheyWere_data();
    void cancelLeavesTheFileAndTheWindowAsTheyWere();
    void noDialogWithinTheDelay();
    void aFifoWaitsForItsReaderUnderTheProgressDialog();
    void cancelStopsTheWaitForAFifosReader();
    void theFlushesAtTheEndChangeNothingThatShows_data();
    void theFlushesAtTheEndChangeNothingThatShows();
    void everythingComesBackBeforeAnyBox_data();
    void everythingComesBackBeforeAnyBox();
    void windowRepaintsWhileItRuns();
    void theConversionWritesWhatWasThereWhenItStarted();
    void convertFollowsThePictureAlone();
    void openingASlowPictureShowsTheProgressDialog_data();
    void openingASlowPictureShowsTheProgressDialog();

  private:
    QString write(const QString& name, const QByteArray& bytes);
    void openPicture(const QString& path);
    // Clicks Convert with `answers` for the boxes, and runs `look` inside the conversion
    // each time it lets the events be handled, until `look` returns true.
    void convertWhile(std::function<bool()> look, std::vector<ScriptedModalHost::Answer> answers,
                      ScriptedModalHost& host);
    Seen seeNow();
    // Whether the window closes, or takes a picture dropped on it, when the user asks.
    bool closes();
    bool takesADrop();
    platform::TProgressDialog* progressDialog() const {
        return form_->findChild<platform::TProgressDialog*>();
    }

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<TMainForm> form_;
};

void TestLongWork::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    QVERIFY(QDir(dir_->path()).mkpath("out"));
    form_ = std::make_unique<TMainForm>(
        std::filesystem::path(dir_->filePath("settings/Plotwick.ini").toStdU16String()));
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    form_->Edit1->setText(dir_->filePath("out/picture.grb"));
}

void TestLongWork::cleanup() {
    platform::seam::setFaultInjectionForTesting({});
    form_.reset();
    dir_.reset();
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

QString TestLongWork::write(const QString& name, const QByteArray& bytes) {
    const QString path = dir_->filePath(name);
    if (!testing::writeFile(path, bytes))
        qFatal("cannot write the fixture %s", qPrintable(path));
    return path;
}

void TestLongWork::openPicture(const QString& path) {
    ScriptedModalHost host;
    host.expect(choose(path));
    form_->Button1->click();
    QCOMPARE(host.unanswered(), 0);
    QVERIFY(form_->Button2->isEnabled());
}

void TestLongWork::convertWhile(std::function<bool()> look,
                                std::vector<ScriptedModalHost::Answer> answers,
                                ScriptedModalHost& host) {
    for (auto& answer : answers)
        host.expect(std::move(answer));
    QTimer poll;
    poll.setInterval(0);
    bool looking = true;
    connect(&poll, &QTimer::timeout, this, [&] {
        // Looks only inside the conversion, not inside the boxes before or after it.
        if (looking && form_->Converting() && look()) {
            looking = false;
            poll.stop();
        }
    });
    poll.start();
    form_->Button2->setFocus();
    form_->Button2->click();
    poll.stop();
}

Seen TestLongWork::seeNow() {
    Seen seen;
    seen.converting = form_->Converting();
    seen.cursor = overrideShape();
    seen.panelEnabled = form_->Panel1->isEnabled();
    seen.convertEnabled = form_->Button2->isEnabled();
    seen.openEnabled = form_->Button1->isEnabled();
    seen.editable = form_->Edit1->isEnabled() || form_->SpinEdit1->isEnabled() ||
                    form_->SpinEdit2->isEnabled() || form_->CheckBox1->isEnabled();
    // The picture, its zoom, the readout's commands, the rows below the panel and the keys.
    seen.viewable = form_->Image1->isEnabled() || form_->Image1->ZoomInAction()->isEnabled() ||
                    form_->Image1->ZoomOutAction()->isEnabled() ||
                    form_->Image1->NaturalSizeAction()->isEnabled() ||
                    form_->ToolButton1->isEnabled() || form_->MenuItem1->isEnabled() ||
                    form_->MenuItem2->isEnabled() || form_->Panel2->isEnabled() ||
                    form_->Panel3->isEnabled() || form_->OpenAction->isEnabled() ||
                    form_->ConvertAction->isEnabled();

    return seen;
}

bool TestLongWork::closes() {
    return form_->close() || !form_->isVisible();
}

// The drag enters the window's platform window, as a real drag from another program does.
bool TestLongWork::takesADrop() {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(write("other.bmp", stripes(8, 8)))});
    const QPoint at = form_->Image1->geometry().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    enter.ignore();
    QCoreApplication::sendEvent(form_->windowHandle(), &enter);
    return enter.isAccepted();
}

void TestLongWork::busyAtOnceAndDeafWhileItRuns() {
    openPicture(write("small.bmp", stripes(64, 64)));
    form_->ProgressDelay = 1h;  // the look below comes before any dialog
    ScriptedModalHost host;
    Seen seen;
    bool closed = true;
    bool dropTaken = true;
    convertWhile(
        [&] {
            seen = seeNow();
            closed = closes();
            dropTaken = takesADrop();
            return true;
        },
        {testing::pressKey(Qt::Key_Return)}, host);

    QVERIFY(seen.converting);
    QCOMPARE(seen.cursor, int(Qt::WaitCursor));
    QVERIFY(!seen.panelEnabled);
    QVERIFY(!seen.convertEnabled);
    QVERIFY(!seen.openEnabled);
    QVERIFY(!seen.editable);
    QVERIFY(!seen.viewable);
    QVERIFY(!closed);
    QVERIFY(!dropTaken);
    // It went on to its end: the plain box, and the file.
    QCOMPARE(host.seen().size(), std::size_t(1));
    QCOMPARE(host.seen().front().text, QStringLiteral("変換完了！"));
    QVERIFY(readAll(form_->Edit1->text()).startsWith("G71*G90*D10*G01*\r\n"));
    QVERIFY(form_->isVisible());
    // Nothing of the close asked for meanwhile was done: the settings were not stored.
    QVERIFY(!QFileInfo::exists(dir_->filePath("settings/Plotwick.ini")));
}

void TestLongWork::progressDialogAfterTheDelay() {
    openPicture(write("small.bmp", stripes(64, 64)));
    form_->ProgressDelay = 0ms;
    ScriptedModalHost host;
    QString caption, text, button;
    bool modal = false;
    bool visible = false;
    int cursor = -1;
    QFont face;
    convertWhile(
        [&] {
            platform::TProgressDialog* dialog = progressDialog();
            if (!dialog)
                return false;
            visible = dialog->isVisible();
            modal = dialog->windowModality() == Qt::ApplicationModal;
            caption = dialog->windowTitle();
            text = dialog->findChild<QLabel*>()->text();
            button = dialog->cancelButton()->text();
            face = dialog->font();
            cursor = overrideShape();
            dialog->cancelButton()->click();
            return true;
        },
        {}, host);

    QVERIFY(visible);
    QVERIFY(modal);
    QCOMPARE(caption, QStringLiteral("変換中"));
    QCOMPARE(text, QStringLiteral("ガーバーファイルを書き出しています…"));
    QCOMPARE(button, QStringLiteral("キャンセル"));
    QCOMPARE(QFontInfo(face).family(), QFontInfo(platform::windowFont()).family());
    // Still busy, but with the arrow that Cancel needs.
    QCOMPARE(cursor, int(Qt::BusyCursor));
    // The dialog goes with the conversion.
    QCOMPARE(progressDialog(), nullptr);
}

// A FIFO without a reader yet: the window waits for one under its progress dialog, as busy
// and as alive as during a long conversion, and the reader gets the whole file.
void TestLongWork::aFifoWaitsForItsReaderUnderTheProgressDialog() {
    openPicture(write("small.bmp", stripes(64, 64)));
    const QString fifo = dir_->filePath("fifo");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    form_->Edit1->setText(fifo);
    form_->ProgressDelay = 0ms;
    QByteArray got;
    std::thread reader;
    ScriptedModalHost host;
    convertWhile(
        [&] {
            if (!progressDialog())
                return false;
            // The dialog is up while nobody reads: now a reader comes.
            reader = std::thread([&] {
                QFile in(fifo);
                if (in.open(QIODevice::ReadOnly))
                    got = in.readAll();
            });
            return true;
        },
        {testing::pressKey(Qt::Key_Return)}, host);
    if (reader.joinable())
        reader.join();
    QCOMPARE(host.seen().size(), std::size_t(1));
    QCOMPARE(host.seen().front().text, QStringLiteral("変換完了！"));
    QVERIFY(got.startsWith("G71*G90*D10*G01*"));
    QVERIFY(got.endsWith("X0Y0D02M02*\r\n"));
    QVERIFY(!form_->Converting());
}

// Cancel in the dialog stops the wait: no box, nothing written, the FIFO as it was.
void TestLongWork::cancelStopsTheWaitForAFifosReader() {
    openPicture(write("small.bmp", stripes(64, 64)));
    const QString fifo = dir_->filePath("fifo");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    form_->Edit1->setText(fifo);
    form_->ProgressDelay = 0ms;
    ScriptedModalHost host;
    bool cancelled = false;
    convertWhile(
        [&] {
            platform::TProgressDialog* dialog = progressDialog();
            if (!dialog)
                return false;
            dialog->cancelButton()->click();
            cancelled = true;
            return true;
        },
        {}, host);
    QVERIFY(cancelled);
    QCOMPARE(host.seen().size(), std::size_t(0));
    QVERIFY(!form_->Converting());
    QVERIFY(form_->Button2->isEnabled());
    QVERIFY(QFileInfo(fifo).exists());
}

void TestLongWork::theFlushesAtTheEndChangeNothingThatShows_data() {
    QTest::addColumn<bool>("cancel");
    QTest::newRow("waited for") << false;
    QTest::newRow("Cancel while the disk flushes") << true;
}

// The flushes of the file and its folder at the end are waited for through the kernel's ring
// where the machine has one, the window looking at its events meanwhile, as deaf to the user
// as while it scans. The file, the box and the status line are those of flushes that block,
// and a Cancel while the disk flushes comes too late, as one after the last row does: the
// file is whole, and it is written.
void TestLongWork::theFlushesAtTheEndChangeNothingThatShows() {
    QFETCH(bool, cancel);
    openPicture(write("small.bmp", stripes(64, 64)));
    const QString output = form_->Edit1->text();
    form_->ProgressDelay = 0ms;
    struct Shown {
        QByteArray file;
        QStringList boxes;
        QString status;
    };
    const auto convert = [&](std::function<bool()> look) {
        ScriptedModalHost host;
        convertWhile(std::move(look), {testing::pressKey(Qt::Key_Return)}, host);
        Shown shown{readAll(output), {}, form_->StatusBar1->message()};
        for (const auto& box : host.seen())
            shown.boxes << box.text;
        QFile::remove(output);
        return shown;
    };
    platform::seam::FaultInjection blocking;
    blocking.noRing = true;
    platform::seam::setFaultInjectionForTesting(blocking);
    const Shown before = convert([] { return false; });
    QCOMPARE(platform::seam::flushesSeenForTesting().throughRing, 0);

    // A small file's flush is over within the first wait: the writer ends with a pause longer
    // than the window's interval between looks, so that it looks at its events once the flush
    // is on its way, as after the last rows of a large one.
    TMainFormProbe::pauseAfterWriting(*form_);
    platform::seam::setFaultInjectionForTesting({});
    bool looked = false;
    Seen seen;
    bool closed = true;
    bool dropTaken = true;
    bool cancelled = false;
    int percent = -1;
    const Shown after = convert([&] {
        if (!platform::seam::flushesSeenForTesting().waitingNow)
            return false;
        looked = true;
        seen = seeNow();
        closed = closes();
        dropTaken = takesADrop();
        if (progressDialog())
            percent = progressDialog()->percent();
        if (cancel && progressDialog()) {
            progressDialog()->cancelButton()->click();
            cancelled = progressDialog()->cancelled();
        }
        return true;
    });
    const platform::seam::FlushesSeen flushes = platform::seam::flushesSeenForTesting();

    QVERIFY(before.file.endsWith("M02*\r\n"));
    QCOMPARE(after.file, before.file);
    QCOMPARE(after.boxes, before.boxes);
    QCOMPARE(after.boxes, QStringList{QStringLiteral("変換完了！")});
    QCOMPARE(after.status, before.status);
    QCOMPARE(entriesOf(dir_->filePath("out")), QStringList());
    QVERIFY(!form_->Converting());
    QVERIFY(form_->Button2->isEnabled());
    // Where the kernel gives a ring, both flushes went through it, under the window's looks.
    const bool ring = testsupport::ringOnThisMachine();
    QCOMPARE(flushes.throughRing, ring ? 2 : 0);
    QCOMPARE(looked, ring);
    QCOMPARE(cancelled, cancel && ring);
    if (!ring)
        return;
    // The bar stays where the last rows left it, not back at its start.
    QVERIFY2(percent >= 90, qPrintable(QString::number(percent)));
    QVERIFY(seen.converting);
    QVERIFY(!seen.panelEnabled);
    QVERIFY(!seen.convertEnabled);
    QVERIFY(!seen.openEnabled);
    QVERIFY(!seen.editable);
    QVERIFY(!seen.viewable);
    QVERIFY(!closed);
    QVERIFY(!dropTaken);
}

void TestLongWork::cancelLeavesTheFileAndTheWindowAsTheyWere_data() {
    QTest::addColumn<bool>("existing");
    QTest::addColumn<int>("answer");  // 0 the button, 1 Escape, 2 the frame's close button
    QTest::newRow("new file, Cancel button") << false << 0;
    QTest::newRow("existing file, Cancel button") << true << 0;
    QTest::newRow("existing file, Escape") << true << 1;
    QTest::newRow("existing file, close button") << true << 2;
}

void TestLongWork::cancelLeavesTheFileAndTheWindowAsTheyWere() {
    QFETCH(bool, existing);
    QFETCH(int, answer);
    const QString picture = write("small.bmp", stripes(64, 64));
    openPicture(picture);
    const QString output = form_->Edit1->text();
    const QByteArray before = "not written by this conversion\n";
    if (existing)
        QVERIFY(testing::writeFile(output, before));
    const QStringList entriesBefore = entriesOf(dir_->filePath("out"));
    form_->ProgressDelay = 0ms;
    form_->SpinEdit2->setText(QStringLiteral("127"));

    ScriptedModalHost host;
    std::vector<ScriptedModalHost::Answer> answers;
    if (existing)
        answers.push_back(testing::pressKey(Qt::Key_Return));  // Yes, overwrite
    bool cancelled = false;
    convertWhile(
        [&] {
            platform::TProgressDialog* dialog = progressDialog();
            if (!dialog)
                return false;
            if (answer == 0)
                dialog->cancelButton()->click();
            else if (answer == 1)
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                dialog->close();
            // The dialog stays until the conversion has stopped.
            cancelled = dialog->cancelled() && dialog->isVisible();
            return true;
        },
        std::move(answers), host);

    QVERIFY(cancelled);
    // No box beyond the question, and nothing of the file changed.
    QCOMPARE(host.seen().size(), std::size_t(existing ? 1 : 0));
    QCOMPARE(host.unanswered(), 0);
    QCOMPARE(entriesOf(dir_->filePath("out")), entriesBefore);
    if (existing)
        QCOMPARE(readAll(output), before);
    // The window as it was.
    QVERIFY(!form_->Converting());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QVERIFY(form_->Panel1->isEnabled());
    for (QWidget* back :
         {static_cast<QWidget*>(form_->Image1), static_cast<QWidget*>(form_->Panel2),
          static_cast<QWidget*>(form_->Panel3)})
        QVERIFY2(back->isEnabled(), qPrintable(back->objectName()));
    QVERIFY(form_->Image1->ZoomOutAction()->isEnabled());
    QVERIFY(form_->MenuItem2->isEnabled());
    QVERIFY(form_->ConvertAction->isEnabled());
    QVERIFY(form_->Button1->isEnabled());
    QVERIFY(form_->Button2->isEnabled());
    QCOMPARE(form_->focusWidget(), form_->Button2);
    QCOMPARE(form_->Edit1->text(), output);
    QCOMPARE(form_->SpinEdit2->Text(), QStringLiteral("127"));
    QCOMPARE(form_->Image1->Picture().Width(), 64);
    QVERIFY(form_->isVisible());

    // And it converts again as before.
    form_->ProgressDelay = 1h;
    ScriptedModalHost again;
    if (existing)
        again.expect(testing::pressKey(Qt::Key_Return));
    again.expect(testing::pressKey(Qt::Key_Return));
    form_->Button2->click();
    QCOMPARE(again.seen().back().text, QStringLiteral("変換完了！"));
    QVERIFY(readAll(output).startsWith("G71*G90*D10*G01*\r\nX0127Y0254D02*\r\n"));
}

void TestLongWork::noDialogWithinTheDelay() {
    openPicture(write("small.bmp", stripes(64, 64)));
    form_->ProgressDelay = 1h;
    ScriptedModalHost host;
    bool dialogSeen = false;
    convertWhile(
        [&] {
            dialogSeen = dialogSeen || progressDialog();
            return false;
        },
        {testing::pressKey(Qt::Key_Return)}, host);
    QVERIFY(!dialogSeen);
    QCOMPARE(host.seen().size(), std::size_t(1));
    QCOMPARE(host.seen().front().text, QStringLiteral("変換完了！"));
}

void TestLongWork::everythingComesBackBeforeAnyBox_data() {
    QTest::addColumn<QString>("output");  // under the test's folder
    QTest::addColumn<QString>("pitch");
    QTest::addColumn<QString>("box");  // the caption of the box that ends the command
    QTest::newRow("written") << "out/picture.grb"
                             << "254"
                             << "tst_long_work";
    QTest::newRow("cannot be created") << "missing/picture.grb"
                                       << "254"
                                       << "エラー";
    QTest::newRow("pitch not a number: the default error box") << "out/picture.grb"
                                                               << "1.27"
                                                               << "tst_long_work";
}

void TestLongWork::everythingComesBackBeforeAnyBox() {
    QFETCH(QString, output);
    QFETCH(QString, pitch);
    QFETCH(QString, box);
    openPicture(write("small.bmp", stripes(64, 64)));
    form_->Edit1->setText(dir_->filePath(output));
    form_->SpinEdit2->setText(pitch);
    form_->ProgressDelay = 0ms;

    ScriptedModalHost host;
    Seen inTheBox;
    bool dialogInTheBox = true;
    host.expect([&](QDialog& dialog) {
        inTheBox = seeNow();
        dialogInTheBox = progressDialog() != nullptr;
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    form_->Button2->setFocus();
    form_->Button2->click();

    QCOMPARE(host.seen().size(), std::size_t(1));
    QCOMPARE(host.seen().front().caption, box);
    QCOMPARE(host.unanswered(), 0);
    QVERIFY(!inTheBox.converting);
    QCOMPARE(inTheBox.cursor, -1);
    QVERIFY(inTheBox.panelEnabled);
    QVERIFY(inTheBox.convertEnabled);
    QVERIFY(!dialogInTheBox);
    QCOMPARE(form_->focusWidget(), form_->Button2);
    // Drops are taken again.
    QVERIFY(takesADrop());
}

void TestLongWork::windowRepaintsWhileItRuns() {
    // Long enough that the conversion lets the events be handled several times.
    openPicture(write("large.bmp", stripes(6000, 6000)));
    form_->ProgressDelay = 0ms;

    int paints = 0;
    struct PaintCounter : QObject {
        int& count;
        explicit PaintCounter(int& c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint)
                ++count;
            return false;
        }
    } counter(paints);
    form_->Image1->installEventFilter(&counter);

    ScriptedModalHost host;
    bool asked = false;
    bool repainted = false;
    convertWhile(
        [&] {
            if (!asked) {
                // As a window that was covered and is uncovered again asks.
                paints = 0;
                form_->Image1->update();
                asked = true;
                return false;
            }
            if (paints == 0)
                return false;
            repainted = true;
            progressDialog()->cancelButton()->click();
            return true;
        },
        {}, host);
    form_->Image1->removeEventFilter(&counter);
    QVERIFY(repainted);
    QVERIFY(host.seen().empty());
    QVERIFY(!QFileInfo::exists(form_->Edit1->text()));
}

void TestLongWork::theConversionWritesWhatWasThereWhenItStarted() {
    openPicture(write("first.bmp", stripes(64, 64)));
    form_->SpinEdit2->setText(QStringLiteral("127"));
    form_->ProgressDelay = 0ms;
    const QString output = form_->Edit1->text();
    {
        ScriptedModalHost host;
        convertWhile([] { return false; }, {testing::pressKey(Qt::Key_Return)}, host);
    }
    const QByteArray undisturbed = readAll(output);
    QVERIFY(undisturbed.startsWith("G71*G90*D10*G01*\r\nX0127Y0254D02*\r\n"));
    QVERIFY(QFile::remove(output));

    // While it runs, the picture and the fields change under it (as nothing the user can do
    // changes them): the file is the one of the picture and fields it started with.
    const QString second = write("second.bmp", stripes(32, 8));
    ScriptedModalHost host;
    bool changed = false;
    convertWhile(
        [&] {
            if (!progressDialog())
                return false;
            form_->Image1->Picture().LoadFromFile(second);
            form_->SpinEdit1->setValue(20);
            form_->SpinEdit2->setText(QStringLiteral("254"));
            changed = true;
            return true;
        },
        {testing::pressKey(Qt::Key_Return)}, host);
    QVERIFY(changed);
    QCOMPARE(host.seen().back().text, QStringLiteral("変換完了！"));
    QCOMPARE(readAll(output), undisturbed);
}

void TestLongWork::convertFollowsThePictureAlone() {
    // Neither the output form nor an empty name or a bad pitch disables Convert: those keep
    // their own boxes.
    QVERIFY(!form_->Button2->isEnabled());
    openPicture(write("small.bmp", stripes(64, 64)));
    form_->CheckBox1->setChecked(true);
    QVERIFY(form_->Button2->isEnabled());
    form_->CheckBox1->setChecked(false);
    form_->Edit1->clear();
    form_->SpinEdit2->setText(QStringLiteral("x"));
    QVERIFY(form_->Button2->isEnabled());
    ScriptedModalHost host;
    host.expect(testing::pressKey(Qt::Key_Return));
    form_->Button2->click();
    QCOMPARE(host.seen().front().text, QStringLiteral("保存ガーバーファイル名が未設定です！"));
    QVERIFY(form_->Button2->isEnabled());
}

// A picture that takes long to read opens as a conversion runs: busy at once, the progress
// dialog after the delay (none here), and Cancel leaves the picture before and all else as it
// was, with no box.
void TestLongWork::openingASlowPictureShowsTheProgressDialog_data() {
    QTest::addColumn<bool>("cancel");
    QTest::newRow("read to the end") << false;
    QTest::newRow("cancelled") << true;
}

void TestLongWork::openingASlowPictureShowsTheProgressDialog() {
    QFETCH(bool, cancel);
    openPicture(write("small.bmp", stripes(64, 64)));
    const QString status = form_->StatusBar1->message();
    const QStringList recent = form_->RecentPictures();
    QImage grey(48, 300, QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y)
        std::memset(grey.scanLine(y), y % 256, std::size_t(grey.width()));
    const QString slow = dir_->filePath("slow.png");
    QVERIFY(grey.save(slow, "PNG"));
    form_->ProgressDelay = 0ms;

    Seen during;
    bool dialogShown = false;
    QString title;
    QTimer poll;
    poll.setInterval(0);
    connect(&poll, &QTimer::timeout, this, [&] {
        platform::TProgressDialog* dialog = progressDialog();
        if (!dialog || !dialog->isVisible() || dialogShown)
            return;
        dialogShown = true;
        during = seeNow();
        title = dialog->windowTitle();
        if (cancel)
            dialog->cancelButton()->click();
    });
    poll.start();
    ScriptedModalHost host;
    host.expect(choose(slow));
    form_->Button1->click();
    poll.stop();

    QVERIFY(dialogShown);
    QCOMPARE(title, QString("読み込み中"));
    QVERIFY(during.converting);
    QVERIFY(!during.panelEnabled);
    QVERIFY(!during.openEnabled);
    QCOMPARE(during.cursor, int(Qt::BusyCursor));
    QCOMPARE(host.seen().size(), std::size_t(1));  // the open dialog alone
    QCOMPARE(progressDialog(), nullptr);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QVERIFY(!form_->Converting());
    QVERIFY(form_->Button1->isEnabled());
    QVERIFY(form_->Button2->isEnabled());
    if (cancel) {
        QCOMPARE(form_->Image1->Picture().Width(), 64);
        QVERIFY(form_->Image1->Picture().Bitmap().original().isNull());
        QCOMPARE(form_->StatusBar1->message(), status);
        QCOMPARE(form_->RecentPictures(), recent);
        QVERIFY(!form_->ComboBox3->isEnabled());
    } else {
        QCOMPARE(form_->Image1->Picture().Width(), 48);
        QCOMPARE(form_->Image1->Picture().Height(), 300);
        QCOMPARE(form_->RecentPictures().front(), slow);
        QVERIFY(form_->ComboBox3->isEnabled());
    }
}

QTEST_MAIN(TestLongWork)
#include "tst_long_work.moc"
