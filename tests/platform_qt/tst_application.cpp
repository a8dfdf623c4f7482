// The application title rule; Qt's own texts in Japanese; and the default error box: its
// text rule, what it shows, and that the program goes on after an error.

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <algorithm>
#include <stdexcept>

#include "platform/core/errors.h"
#include "platform/qt/application.h"
#include "platform/qt/form.h"
#include "scripted_modal_host.h"

using namespace plotwick;
using plotwick::testing::ScriptedModalHost;

class TestApplication : public QObject {
    Q_OBJECT

  private slots:
    void titleRule_data();
    void titleRule();
    void titleOfThisProgram();
    void qtTextsInJapanese_data();
    void qtTextsInJapanese();
    void errorBoxText_data();
    void errorBoxText();
    void errorBoxShowsTheMessage_data();
    void errorBoxShowsTheMessage();
    void handlerWithoutErrorShowsNothing();
    void programGoesOnAfterAnError();
};

void TestApplication::titleRule_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << "/usr/bin/Plotwick"
                           << "Plotwick";
    QTest::newRow("upper case with extension") << "/opt/PLOTWICK.EXE"
                                               << "Plotwick";
    QTest::newRow("cut at the first dot") << "/opt/plotWick.tar.gz"
                                          << "plotwick";
    QTest::newRow("dot in the folder only") << "/opt/v1.2/GerberTool"
                                            << "Gerbertool";
    QTest::newRow("starts with a dot") << "/opt/.hidden"
                                       << "";
    QTest::newRow("first character kept") << "/opt/ÄBC"
                                          << "Äbc";
    QTest::newRow("Japanese name") << "/opt/ガーバーTOOL.exe"
                                   << "ガーバーtool";
}

void TestApplication::titleRule() {
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(platform::applicationTitleFor(path), title);
}

void TestApplication::titleOfThisProgram() {
    // The running program's title comes from the path the system reports for it.
    QCOMPARE(platform::applicationTitle(), QStringLiteral("tst_application"));
}

namespace {

// Qt's Japanese texts as this machine has them.
QString qtJapaneseFile() {
    return QDir(platform::qtTranslationsFolder()).filePath(QStringLiteral("qtbase_ja.qm"));
}

// The title Qt's own save dialog shows, in whatever language Qt's texts are in now.
QString saveDialogTitle() {
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    return dialog.windowTitle();
}

bool hasJapanese(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x3000; });
}

}  // namespace

void TestApplication::qtTextsInJapanese_data() {
    QTest::addColumn<bool>("qtFolder");     // Qt's own folder, or a folder of the test's
    QTest::addColumn<QString>("fileName");  // the one file in the test's folder; empty: none
    QTest::addColumn<bool>("qtFile");       // that file is Qt's Japanese file, or else junk
    QTest::addColumn<bool>("installed");
    QTest::newRow("Qt's own folder") << true << "" << false << true;
    QTest::newRow("no translation in the folder") << false << "" << false << false;
    QTest::newRow("damaged file") << false << "qtbase_ja.qm" << false << false;
    // A name the translator would fall back on holds no Japanese as far as we know.
    QTest::newRow("only under the plain name") << false << "qtbase.qm" << true << false;
}

void TestApplication::qtTextsInJapanese() {
    QFETCH(bool, qtFolder);
    QFETCH(QString, fileName);
    QFETCH(bool, qtFile);
    QFETCH(bool, installed);
    if ((qtFolder || qtFile) && !QFileInfo::exists(qtJapaneseFile()))
        QSKIP("Qt's Japanese texts are not installed (scripts/install-deps.sh installs them)");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (!fileName.isEmpty()) {
        const QString path = dir.filePath(fileName);
        if (qtFile) {
            QVERIFY(QFile::copy(qtJapaneseFile(), path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write("not a translation") > 0);
        }
    }

    const QString english = saveDialogTitle();
    QTranslator translator;
    QCOMPARE(platform::installQtJapanese(translator,
                                         qtFolder ? platform::qtTranslationsFolder() : dir.path()),
             installed);
    const QString shown = saveDialogTitle();
    const QString lookIn = QCoreApplication::translate("QFileDialog", "Look in:");
    // The default error box keeps its OK button, whatever language Qt speaks.
    ScriptedModalHost host;
    host.expect(testing::pressKey(Qt::Key_Return));
    platform::ShowException(std::runtime_error("failed"));
    QCoreApplication::removeTranslator(&translator);

    QCOMPARE(english, QStringLiteral("Save As"));
    QCOMPARE(hasJapanese(shown), installed);
    QCOMPARE(hasJapanese(lookIn), installed);
    QCOMPARE(host.seen().size(), std::size_t(1));
    QCOMPARE(host.seen().front().buttons, QStringList{"OK"});
    QCOMPARE(host.unanswered(), 0);
}

void TestApplication::errorBoxText_data() {
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("letter gets a dot") << QByteArray("Disk full") << QByteArray("Disk full.");
    QTest::newRow("digit gets a dot") << QByteArray("code 5") << QByteArray("code 5.");
    QTest::newRow("slash sorts after dot") << QByteArray("a/") << QByteArray("a/.");
    QTest::newRow("dot stays") << QByteArray("Done.") << QByteArray("Done.");
    QTest::newRow("exclamation sorts before dot") << QByteArray("Stop!") << QByteArray("Stop!");
    QTest::newRow("closing quote sorts before dot")
        << QByteArray("'0.+254'") << QByteArray("'0.+254'");
    QTest::newRow("Japanese ending is a high byte")
        << QByteArray("'0.2.54' は浮動小数点数ではありません")
        << QByteArray("'0.2.54' は浮動小数点数ではありません.");
    QTest::newRow("full-width exclamation is a high byte")
        << QByteArray("変換失敗！") << QByteArray("変換失敗！.");
    QTest::newRow("empty stays empty") << QByteArray() << QByteArray();
}

void TestApplication::errorBoxText() {
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, text);
    QCOMPARE(QByteArray::fromStdString(platform::defaultErrorBoxText(message.toStdString())), text);
}

void TestApplication::errorBoxShowsTheMessage_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("conversion error") << 0;
    QTest::newRow("output error") << 1;
    QTest::newRow("standard library error") << 2;
}

void TestApplication::errorBoxShowsTheMessage() {
    QFETCH(int, kind);
    ScriptedModalHost host;
    host.expect(testing::pressKey(Qt::Key_Return));
    const bool completed = platform::runGuarded([kind] {
        const std::string message = "<b>C:\\out.grb</b> に書き込めません";
        if (kind == 0)
            throw platform::EConvertError(message);
        if (kind == 1)
            throw platform::EInOutError(message);
        throw std::runtime_error(message);
    });
    QVERIFY(!completed);
    QCOMPARE(host.seen().size(), std::size_t(1));
    const auto& box = host.seen().front();
    QCOMPARE(box.caption, platform::applicationTitle());
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QStringList{"OK"});
    QCOMPARE(box.text, QStringLiteral("<b>C:\\out.grb</b> に書き込めません."));
    QCOMPARE(box.textFormat, Qt::PlainText);
    // In the window's face, as the message boxes of the commands are, never the system's
    // fixed-pitch fallback.
    QCOMPARE(QFontInfo(box.textFont).family(), QFontInfo(platform::windowFont()).family());
    QVERIFY(!QFontInfo(box.textFont).fixedPitch());
    QCOMPARE(host.unanswered(), 0);
}

void TestApplication::handlerWithoutErrorShowsNothing() {
    ScriptedModalHost host;
    int runs = 0;
    QVERIFY(platform::runGuarded([&] { ++runs; }));
    QCOMPARE(runs, 1);
    QVERIFY(host.seen().empty());
}

void TestApplication::programGoesOnAfterAnError() {
    // A button connected through guarded() whose handler fails: the box is shown, the
    // handler ends there, and the event loop keeps serving the next clicks.
    ScriptedModalHost host;
    host.expect(testing::clickButton("OK"));
    host.expect(testing::clickButton("OK"));
    QPushButton button("go");
    int started = 0;
    int finished = 0;
    QObject::connect(&button, &QPushButton::clicked, &button, platform::guarded([&] {
        ++started;
        if (started <= 2)
            throw platform::EInOutError("I/O error 101");
        ++finished;
    }));
    button.show();
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(&button, Qt::LeftButton);
    bool timerFired = false;
    QTimer::singleShot(0, [&] { timerFired = true; });
    QTRY_VERIFY(timerFired);
    QCOMPARE(started, 3);
    QCOMPARE(finished, 1);
    QCOMPARE(host.seen().size(), std::size_t(2));
    QCOMPARE(host.seen().back().text, QStringLiteral("I/O error 101."));
    QCOMPARE(host.unanswered(), 0);
}

QTEST_MAIN(TestApplication)
#include "tst_application.moc"
