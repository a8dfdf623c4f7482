// The message boxes of the commands and the two file dialogs, answered through the scripted
// modal host: what the user sees (caption, icon, buttons, default, plain text, place) and
// what each answer returns.

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "mono_bmp.h"
#include "platform/qt/dialogs.h"
#include "platform/qt/form.h"
#include "platform/qt/picture.h"
#include "platform/qt/picture_preview.h"
#include "scripted_modal_host.h"

using namespace plotwick;
using namespace plotwick::platform;
using plotwick::testing::ScriptedModalHost;

namespace {

enum class Box { Error, Question, Plain };

}  // namespace

Q_DECLARE_METATYPE(Box)
Q_DECLARE_METATYPE(TModalResult)

namespace {

TModalResult show(Box box, const QString& text) {
    switch (box) {
        case Box::Error:
            return MessageDlg(text, TMsgDlgType::mtError, {TMsgDlgBtn::mbYes}, TMsgDlgBtn::mbYes);
        case Box::Question:
            return MessageDlg(text, TMsgDlgType::mtConfirmation,
                              {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, TMsgDlgBtn::mbYes);
        case Box::Plain:
            break;
    }
    return MessageDlg(text, TMsgDlgType::mtCustom, {TMsgDlgBtn::mbYes}, TMsgDlgBtn::mbYes);
}

QFileDialog* fileDialogOf(QDialog& dialog) {
    return qobject_cast<QFileDialog*>(&dialog);
}

}  // namespace

class TestDialogs : public QObject {
    Q_OBJECT

  private slots:
    void messageBoxLooks_data();
    void messageBoxLooks();
    void messageBoxAnswers_data();
    void messageBoxAnswers();
    void commandBoxesAnswer();
    void boxFitsCaptionAndText_data();
    void boxFitsCaptionAndText();
    void openPictureDialog();
    void openPictureDialogCancel();
    void typedPictureName_data();
    void typedPictureName();
    void openPictureDialogTakesANameWithoutExtension_data();
    void openPictureDialogTakesANameWithoutExtension();
    void previewShowsPictureAndSize();
    void saveDialogStartsWhereItShould();

  private:
    QTemporaryDir dir_;
};

void TestDialogs::messageBoxLooks_data() {
    QTest::addColumn<Box>("box");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QStringList>("buttons");
    QTest::newRow("error") << Box::Error << "エラー" << int(QMessageBox::Critical)
                           << QStringList{"はい(&Y)"};
    QTest::newRow("question") << Box::Question << "確認" << int(QMessageBox::Question)
                              << QStringList{"はい(&Y)", "いいえ(&N)"};
    QTest::newRow("plain") << Box::Plain << "tst_dialogs" << int(QMessageBox::NoIcon)
                           << QStringList{"はい(&Y)"};
}

void TestDialogs::messageBoxLooks() {
    QFETCH(Box, box);
    QFETCH(QString, caption);
    QFETCH(int, icon);
    QFETCH(QStringList, buttons);
    ScriptedModalHost host;
    host.expect(testing::pressKey(Qt::Key_Return));
    // A file name may hold markup; the box shows it as it is.
    const QString text = QStringLiteral("ファイル<b>a&amp;b</b>.grbが存在します");
    show(box, text);
    QCOMPARE(host.seen().size(), std::size_t(1));
    const testing::SeenDialog& seen = host.seen().front();
    QCOMPARE(seen.caption, caption);
    QCOMPARE(int(seen.icon), icon);
    QCOMPARE(seen.buttons, buttons);
    QCOMPARE(seen.defaultButton, QStringLiteral("はい(&Y)"));
    QCOMPARE(seen.text, text);
    QCOMPARE(seen.textFormat, Qt::PlainText);
    // Centred on the screen, whatever window is active.
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    QVERIFY2((seen.frame.center() - screenCentre).manhattanLength() <= 2,
             qPrintable(QStringLiteral("box centre %1,%2")
                            .arg(seen.frame.center().x())
                            .arg(seen.frame.center().y())));
    QCOMPARE(host.unanswered(), 0);
}

void TestDialogs::messageBoxAnswers_data() {
    QTest::addColumn<Box>("box");
    QTest::addColumn<int>("answer");  // 0 Enter, 1 Y, 2 N, 3 Escape, 4 close button
    QTest::addColumn<TModalResult>("result");
    QTest::newRow("question Enter") << Box::Question << 0 << TModalResult::mrYes;
    QTest::newRow("question Y") << Box::Question << 1 << TModalResult::mrYes;
    QTest::newRow("question N") << Box::Question << 2 << TModalResult::mrNo;
    QTest::newRow("question Escape") << Box::Question << 3 << TModalResult::mrNo;
    QTest::newRow("question close button") << Box::Question << 4 << TModalResult::mrNo;
    QTest::newRow("error Enter") << Box::Error << 0 << TModalResult::mrYes;
    QTest::newRow("error Y") << Box::Error << 1 << TModalResult::mrYes;
    QTest::newRow("plain Enter") << Box::Plain << 0 << TModalResult::mrYes;
    QTest::newRow("plain Y") << Box::Plain << 1 << TModalResult::mrYes;
}

void TestDialogs::messageBoxAnswers() {
    QFETCH(Box, box);
    QFETCH(int, answer);
    QFETCH(TModalResult, result);
    ScriptedModalHost host;
    const Qt::Key keys[] = {Qt::Key_Return, Qt::Key_Y, Qt::Key_N, Qt::Key_Escape};
    host.expect(answer < 4 ? testing::pressKey(keys[answer]) : testing::closeWindow());
    QCOMPARE(show(box, QStringLiteral("変換完了！")), result);
    QCOMPARE(host.unanswered(), 0);
}

void TestDialogs::commandBoxesAnswer() {
    ScriptedModalHost host;
    host.expect(testing::clickButton("はい(&Y)"));
    host.expect(testing::clickButton("いいえ(&N)"));
    host.expect(testing::clickButton("はい(&Y)"));
    host.expect(testing::clickButton("はい(&Y)"));
    QVERIFY(AskYesNo(QStringLiteral("上書きしてもよろしいですか？")));
    QVERIFY(!AskYesNo(QStringLiteral("上書きしてもよろしいですか？")));
    ShowErrorBox(QStringLiteral("変換失敗！"));
    ShowPlainBox(QStringLiteral("変換完了！"));
    QCOMPARE(host.seen().size(), std::size_t(4));
    QCOMPARE(host.seen()[2].caption, QStringLiteral("エラー"));
    QCOMPARE(host.seen()[3].caption, QStringLiteral("tst_dialogs"));
    QCOMPARE(host.unanswered(), 0);
}

void TestDialogs::boxFitsCaptionAndText_data() {
    QTest::addColumn<Box>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wraps");
    // A short text under a longer caption: the title bar decides the width.
    QTest::newRow("short text") << Box::Plain << "変換完了！" << false;
    QTest::newRow("short error") << Box::Error << "変換失敗！" << false;
    // Wider than Qt's own limit of half the screen, narrower than 80 % of it: one line.
    QTest::newRow("line of 60 % of the screen") << Box::Question << QString() << false;
    // Wider than 80 % of the screen: wrapped within it.
    QTest::newRow("line of 150 % of the screen") << Box::Question << QString() << true;
}

void TestDialogs::boxFitsCaptionAndText() {
    QFETCH(Box, box);
    QFETCH(QString, text);
    QFETCH(bool, wraps);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QFontMetrics window(windowFont());
    if (text.isEmpty()) {
        // "ファイル" repeated to the share of the screen's width the row names.
        const int percent = QString::fromLatin1(QTest::currentDataTag()).split(' ')[2].toInt();
        while (window.horizontalAdvance(text) < screen.width() * percent / 100)
            text += QStringLiteral("ファイル");
    }

    ScriptedModalHost host;
    host.expect(testing::pressKey(Qt::Key_Return));
    show(box, text);
    QCOMPARE(host.unanswered(), 0);

    const testing::SeenDialog& seen = host.seen().front();
    QFont bold = windowFont();
    bold.setBold(true);
    // The caption, and at least four buttons of 16 pixels beside it (the icon, minimise,
    // maximise, close).
    QVERIFY2(seen.clientSize.width() >= QFontMetrics(bold).horizontalAdvance(seen.caption) + 4 * 16,
             qPrintable(QString::number(seen.clientSize.width())));
    QVERIFY(seen.clientSize.width() <= screen.width() * 4 / 5);
    QCOMPARE(seen.textWraps, wraps);
    if (wraps)
        QVERIFY(seen.clientSize.height() >= 2 * window.height());
    else
        QVERIFY(seen.clientSize.width() > window.horizontalAdvance(text));
    QVERIFY((seen.frame.center() - screen.center()).manhattanLength() <= 2);
    // The window's own face, not the system's fixed-pitch fallback.
    QCOMPARE(QFontInfo(seen.textFont).family(), QFontInfo(windowFont()).family());
    QVERIFY(!QFontInfo(seen.textFont).fixedPitch());
}

void TestDialogs::openPictureDialog() {
    const QString picture = dir_.filePath("pic.bmp");
    QVERIFY(testing::writeFile(
        picture, testing::monoBmp(12, 7, {0, 0xFFFFFF}, [](int x, int) { return x % 2; })));
    TOpenPictureDialog open;
    open.Title = QStringLiteral("BMPファイルを選択してください");
    open.DefaultExt = QStringLiteral("BMP");
    open.InitialDir = dir_.path();

    ScriptedModalHost host;
    QString previewSize;
    host.expect([&](QDialog& dialog) {
        QFileDialog* files = fileDialogOf(dialog);
        QVERIFY(files);
        QVERIFY(files->testOption(QFileDialog::DontUseNativeDialog));
        QCOMPARE(files->windowTitle(), open.Title);
        QCOMPARE(files->defaultSuffix(), QString());
        QCOMPARE(files->fileMode(), QFileDialog::ExistingFile);
        QCOMPARE(files->nameFilters(), TPicture::fileFilters());
        QCOMPARE(files->selectedNameFilter(), TPicture::fileFilters().first());
        auto* preview = files->findChild<PicturePreview*>();
        QVERIFY(preview && preview->isVisible());
        files->selectFile(picture);
        emit files->currentChanged(picture);
        previewSize = preview->sizeText();
        static_cast<QDialog*>(files)->accept();  // as the dialog's own button does
    });
    QVERIFY(open.Execute());
    QCOMPARE(QFileInfo(open.FileName), QFileInfo(picture));
    QCOMPARE(previewSize, QStringLiteral("12 x 7"));
    QCOMPARE(host.unanswered(), 0);
}

void TestDialogs::openPictureDialogCancel() {
    TOpenPictureDialog open;
    open.FileName = QStringLiteral("/earlier/choice.bmp");
    ScriptedModalHost host;
    host.expect(testing::pressKey(Qt::Key_Escape));
    QVERIFY(!open.Execute());
    QCOMPARE(open.FileName, QStringLiteral("/earlier/choice.bmp"));
    QCOMPARE(host.unanswered(), 0);
}

namespace {

// A folder of pictures whose names differ in their extension's case, and a file and a
// folder without an extension.
void makeNamesFolder(const QString& folder) {
    QVERIFY(QDir(folder).mkpath("pictures"));
    for (const char* name : {"small1.BMP", "both.bmp", "both.BMP", "mixed.Bmp", "plain",
                             "plain.bmp", "board.v2.bmp", "pictures.bmp"})
        QVERIFY(testing::writeFile(QDir(folder).filePath(QLatin1String(name)), "x"));
}

}  // namespace

void TestDialogs::typedPictureName_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("picture");
    QTest::newRow("exact name that exists") << "plain"
                                            << "plain";
    QTest::newRow("lower-case extension") << "both"
                                          << "both.bmp";
    QTest::newRow("upper-case extension") << "small1"
                                          << "small1.BMP";
    QTest::newRow("mixed-case extension") << "mixed"
                                          << "mixed.Bmp";
    QTest::newRow("folder of that name") << "pictures"
                                         << "pictures";
    QTest::newRow("no such picture") << "missing"
                                     << "missing";
    QTest::newRow("a name with an extension of its own") << "board.v2"
                                                         << "board.v2";
    QTest::newRow("full name with extension") << "small1.BMP"
                                              << "small1.BMP";
}

void TestDialogs::typedPictureName() {
    QFETCH(QString, typed);
    QFETCH(QString, picture);
    const QString folder = dir_.filePath("names");
    makeNamesFolder(folder);
    const QDir names(folder);
    QCOMPARE(platform::typedPictureName(names.filePath(typed), QStringLiteral("BMP")),
             names.filePath(picture));
}

void TestDialogs::openPictureDialogTakesANameWithoutExtension_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("picture");
    QTest::newRow("upper-case extension on disk") << "small1"
                                                  << "small1.BMP";
    QTest::newRow("lower-case first") << "both"
                                      << "both.bmp";
}

void TestDialogs::openPictureDialogTakesANameWithoutExtension() {
    QFETCH(QString, typed);
    QFETCH(QString, picture);
    const QString folder = dir_.filePath("typed");
    makeNamesFolder(folder);
    TOpenPictureDialog open;
    open.DefaultExt = QStringLiteral("BMP");
    open.InitialDir = folder;
    ScriptedModalHost host;
    host.expect([&](QDialog& dialog) {
        QFileDialog* files = fileDialogOf(dialog);
        QVERIFY(files);
        auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        // Qt's own "not found" box would wait for an answer: closed, the test fails instead.
        QTimer::singleShot(2000, files, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->reject();
        });
        // Typed into the name field, which has the focus, then Enter.
        files->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(files));
        name->setFocus();
        QVERIFY(name->hasFocus());
        QTest::keyClicks(name, typed);
        QTest::keyClick(name, Qt::Key_Return);
    });
    QVERIFY(open.Execute());
    QCOMPARE(QFileInfo(open.FileName), QFileInfo(QDir(folder).filePath(picture)));
    QCOMPARE(QFileInfo(open.FileName).fileName(), picture);
    QCOMPARE(host.unanswered(), 0);
}

void TestDialogs::previewShowsPictureAndSize() {
    const QString wide = dir_.filePath("wide.bmp");
    QVERIFY(testing::writeFile(
        wide, testing::monoBmp(640, 20, {0x0000FF, 0xFF0000}, [](int x, int) { return x < 320; })));
    const QString notPicture = dir_.filePath("notes.txt");
    QVERIFY(testing::writeFile(notPicture, "not a picture"));

    PicturePreview preview;
    preview.showFile(wide);
    QCOMPARE(preview.sizeText(), QStringLiteral("640 x 20"));
    // Shrunk to the pane, proportions kept; the left half is palette entry 1 (blue).
    QCOMPARE(preview.thumbnail().size(), QSize(160, 5));
    QCOMPARE(preview.thumbnail().pixel(10, 2), qRgb(0, 0, 255));
    QCOMPARE(preview.thumbnail().pixel(150, 2), qRgb(255, 0, 0));

    for (const QString& cleared : {notPicture, dir_.path(), dir_.filePath("missing.bmp")}) {
        preview.showFile(wide);
        preview.showFile(cleared);
        QVERIFY2(preview.sizeText().isEmpty(), qPrintable(cleared));
        QVERIFY(preview.thumbnail().isNull());
    }
}

void TestDialogs::saveDialogStartsWhereItShould() {
    QVERIFY(QDir(dir_.path()).mkpath("first"));
    QVERIFY(QDir(dir_.path()).mkpath("second"));
    TSaveDialog save;
    save.DefaultExt = QStringLiteral("grb");
    save.Filter = {QStringLiteral("(*.GRB)ガーバーデータ (*.GRB)")};
    save.InitialDir = dir_.filePath("first");

    ScriptedModalHost host;
    // Before any choice: the initial folder. The chosen name is kept for the next time.
    host.expect([&](QDialog& dialog) {
        QFileDialog* files = fileDialogOf(dialog);
        QVERIFY(files);
        QVERIFY(files->testOption(QFileDialog::DontUseNativeDialog));
        QVERIFY(files->testOption(QFileDialog::DontConfirmOverwrite));
        QCOMPARE(files->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(files->defaultSuffix(), QStringLiteral("grb"));
        QCOMPARE(files->nameFilters(), save.Filter);
        QCOMPARE(QFileInfo(files->directory().path()), QFileInfo(dir_.filePath("first")));
        files->selectFile(dir_.filePath("second/out.grb"));
        static_cast<QDialog*>(files)->accept();  // as the dialog's own button does
    });
    // After one: that name, in its folder, whatever the initial folder says now.
    host.expect([&](QDialog& dialog) {
        QFileDialog* files = fileDialogOf(dialog);
        QVERIFY(files);
        QCOMPARE(QFileInfo(files->directory().path()), QFileInfo(dir_.filePath("second")));
        QCOMPARE(QFileInfo(files->selectedFiles().value(0)),
                 QFileInfo(dir_.filePath("second/out.grb")));
        files->reject();
    });
    QVERIFY(save.Execute());
    QCOMPARE(QFileInfo(save.FileName), QFileInfo(dir_.filePath("second/out.grb")));
    save.InitialDir = dir_.filePath("first");
    QVERIFY(!save.Execute());
    QCOMPARE(QFileInfo(save.FileName), QFileInfo(dir_.filePath("second/out.grb")));
    QCOMPARE(host.unanswered(), 0);
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
