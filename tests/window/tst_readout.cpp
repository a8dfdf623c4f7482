// The readout line in the panel's top band: its place beside the controls that were there,
// the picture's size at the pitch as it is typed, its resolution, the board house's minimum
// with its warning, the pitch taken from the resolution, the minimum asked for, the zoom of
// the display, and nothing for an icon or without a picture.

#include <QDoubleSpinBox>
#include <QInputDialog>
#include <QTemporaryDir>
#include <QTest>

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

constexpr std::uint32_t k300Dpi = 11811;  // pixels per metre

// 40 x 20: a dark block of 10 x 10 at (5, 5), and two lines one pixel wide at x = 30 and
// x = 32 from y = 2 to 17, one pixel apart. Below a minimum of 2 pixels or more, the lines'
// 32 pixels are too thin and the 16 between them too narrow; nothing else is.
int linesAt(int x, int y) {
    const bool block = x >= 5 && x < 15 && y >= 5 && y < 15;
    const bool line = (x == 30 || x == 32) && y >= 2 && y < 18;
    return block || line ? 0 : 1;
}

QString readout(const TMainForm& form) {
    return form.Label6->toolTip();  // the whole text, however much of it the label shows
}

// The board house's verdict, at the status bar's right end.
QString verdict(const TMainForm& form) {
    return form.StatusBar1->sideText();
}

bool inWarningColour(const QLabel& label) {
    return label.palette().color(QPalette::WindowText) == QColor(192, 0, 0);
}

// Only the verdict takes the warning colour; the band's size and resolution never do.
bool warns(const TMainForm& form) {
    const bool verdictWarns = inWarningColour(*form.StatusBar1->sideLabel());
    return !inWarningColour(*form.Label6) && verdictWarns;
}

}  // namespace

class TestReadout : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void placedInTheTopBandBesideTheControls();
    void showsThePictureAtThePitch_data();
    void showsThePictureAtThePitch();
    void fitsAtTheDefaultSize();
    void followsThePitchAsItIsTyped();
    void showsOtherBitmapsReducedWithTheCheck();
    void emptyWithoutABitmap();
    void setsThePitchFromTheResolution_data();
    void setsThePitchFromTheResolution();
    void refusesAResolutionThePitchCannotHold_data();
    void refusesAResolutionThePitchCannotHold();
    void asksForTheMinimumWidth();
    void cutTextKeepsTheWholeInItsTip();
    void showsTheZoom();

  private:
    QString write(const QString& name, const QByteArray& bytes);
    QString lines(std::uint32_t x = k300Dpi, std::uint32_t y = k300Dpi);

    TMainForm* form_ = nullptr;
    QTemporaryDir dir_;
};

QString TestReadout::write(const QString& name, const QByteArray& bytes) {
    const QString path = dir_.filePath(name);
    testing::writeFile(path, bytes);
    return path;
}

QString TestReadout::lines(std::uint32_t x, std::uint32_t y) {
    return write(QStringLiteral("lines-%1-%2.bmp").arg(x).arg(y),
                 testing::monoBmp(40, 20, {0x000000, 0xFFFFFF}, linesAt, x, y));
}

void TestReadout::init() {
    form_ = new TMainForm(std::filesystem::path(dir_.filePath("Plotwick.ini").toStdU16String()));
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_));
}

void TestReadout::cleanup() {
    delete form_;
    form_ = nullptr;
}

void TestReadout::placedInTheTopBandBesideTheControls() {
    const int panelWidth = form_->Panel1->width();
    QCOMPARE(form_->Label6->parentWidget(), form_->Panel1);
    // From right of 1Pix/mm, over the room no control uses, on above the two buttons.
    QCOMPARE(form_->Label6->geometry().left(),
             std::max(164, form_->Label3->geometry().right() + 5));
    QVERIFY(form_->Label6->geometry().left() < form_->Button1->geometry().left());
    QCOMPARE(form_->Label6->geometry().top(), 4);
    QCOMPARE(form_->Label6->geometry().bottom(), 19);
    QCOMPARE(form_->ToolButton1->geometry(), QRect(panelWidth - 52, 4, 48, 16));
    QCOMPARE(form_->Label6->geometry().right(), panelWidth - 57);
    // Above the two buttons, clear of the labels left of them.
    for (QWidget* control :
         {static_cast<QWidget*>(form_->Button1), static_cast<QWidget*>(form_->Button2),
          static_cast<QWidget*>(form_->Label3), static_cast<QWidget*>(form_->SpinEdit2),
          static_cast<QWidget*>(form_->Label1), static_cast<QWidget*>(form_->Label5)})
        for (QWidget* readout :
             {static_cast<QWidget*>(form_->Label6), static_cast<QWidget*>(form_->ToolButton1)})
            QVERIFY2(!control->geometry().intersects(readout->geometry()),
                     qPrintable(control->objectName() + " " + readout->objectName()));
    // The band follows the panel's right edge.
    form_->resize(900, 600);
    QTRY_COMPARE(form_->Panel1->width(), 900);
    QCOMPARE(form_->ToolButton1->geometry(), QRect(848, 4, 48, 16));
    const int left = form_->Label6->geometry().left();
    QCOMPARE(form_->Label6->geometry(), QRect(left, 4, 848 - 4 - left, 16));
    QCOMPARE(form_->Button2->geometry(), QRect(421, 22, 137, 25));
    // The menu holds the readout's commands and the zoom.
    const QList<QAction*> actions = form_->PopupMenu1->actions();
    QCOMPARE(actions.size(), 8);
    QCOMPARE(actions[0]->text(), QStringLiteral("ピッチを画像の解像度にする"));
    QCOMPARE(actions[1]->text(), QStringLiteral("最小幅の設定..."));
    QCOMPARE(actions[3], form_->Image1->ZoomInAction());
    QCOMPARE(actions[6], form_->Image1->FitAction());
    QCOMPARE(actions[7], form_->MenuItem3);
    QVERIFY(form_->MenuItem3->isChecked() && form_->Image1->ShowsViewPlace());
    QCOMPARE(form_->ToolButton1->menu(), form_->PopupMenu1);
}

void TestReadout::showsThePictureAtThePitch_data() {
    QTest::addColumn<QString>("pitch");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("check");
    QTest::addColumn<bool>("warning");
    // 0.15 mm is 1 pixel of 0.254 mm: every pixel a square of its own.
    QTest::newRow("0.254 mm") << "254"
                              << "40×20 px = 10.2×5.08 mm  300 dpi = 0.0847 mm"
                              << "最小 0.15 mm: OK" << false;
    // 2 pixels of 0.127 mm: the lines and the gap between them are too thin.
    QTest::newRow("0.127 mm")
        << "127"
        << "40×20 px = 5.08×2.54 mm  300 dpi = 0.0847 mm"
        << "最小 0.15 mm: 線 0.127 mm 細すぎ 32 px、隙間 0.127 mm 狭すぎ 16 px" << true;
    QTest::newRow("0.0254 mm")
        << "0254"
        << "40×20 px = 1.02×0.508 mm  300 dpi = 0.0847 mm"
        << "最小 0.15 mm: 線 0.0254 mm 細すぎ 32 px、隙間 0.0254 mm 狭すぎ 16 px" << true;
    // Not a number: the size in pixels alone, and no verdict.
    QTest::newRow("sign") << "+254"
                          << "40×20 px  300 dpi = 0.0847 mm"
                          << "" << false;
    QTest::newRow("zero") << "000"
                          << "40×20 px  300 dpi = 0.0847 mm"
                          << "" << false;
}

void TestReadout::showsThePictureAtThePitch() {
    QFETCH(QString, pitch);
    QFETCH(QString, text);
    QFETCH(QString, check);
    QFETCH(bool, warning);
    form_->SpinEdit2->setText(pitch);
    TMainFormProbe::openPicture(*form_, lines());
    QCOMPARE(readout(*form_), text);
    QCOMPARE(verdict(*form_), check);
    QCOMPARE(warns(*form_), warning);
    QCOMPARE(form_->StatusBar1->sideLabel()->isVisible(), !check.isEmpty());
}

void TestReadout::fitsAtTheDefaultSize() {
    // The band shows the size and the resolution whole, the status bar the verdict whole, at
    // the window's size at design, with thousands in the counts. Dark and white columns in
    // turns, three rows: every dark pixel too thin, every white one too narrow but for the
    // last column's three, which the white around the picture widens.
    const QString big = write(
        QStringLiteral("wide.bmp"),
        testing::monoBmp(
            12000, 3, {0x000000, 0xFFFFFF}, [](int x, int) { return x % 2; }, k300Dpi, k300Dpi));
    form_->SpinEdit2->setText(QStringLiteral("0254"));
    TMainFormProbe::openPicture(*form_, big);
    QCOMPARE(readout(*form_), QStringLiteral("12,000×3 px = 304.8×0.0762 mm  300 dpi = 0.0847 mm"));
    QCOMPARE(form_->Label6->text(), readout(*form_));
    QCOMPARE(verdict(*form_),
             QStringLiteral("最小 0.15 mm: 線 0.0254 mm 細すぎ 18,000 px、隙間 0.0254 mm 狭すぎ "
                            "17,997 px"));
    QLabel* side = form_->StatusBar1->sideLabel();
    QVERIFY(QFontMetrics(side->font()).horizontalAdvance(verdict(*form_)) <=
            side->contentsRect().width());
    QVERIFY(side->mapTo(form_, side->rect().topRight()).x() < form_->width());
}

void TestReadout::followsThePitchAsItIsTyped() {
    TMainFormProbe::openPicture(*form_, lines(2835, 1417));
    QCOMPARE(readout(*form_),
             QStringLiteral("40×20 px = 10.2×5.08 mm  72×36 dpi = 0.353×0.706 mm"));
    QCOMPARE(verdict(*form_), QStringLiteral("最小 0.15 mm: OK"));
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_));
    form_->SpinEdit2->setFocus();
    form_->SpinEdit2->setText(QString());
    QTest::keyClicks(form_->SpinEdit2, "05");
    QCOMPARE(readout(*form_),
             QStringLiteral("40×20 px = 2.00×1.00 mm  72×36 dpi = 0.353×0.706 mm"));
    QCOMPARE(verdict(*form_), QStringLiteral("最小 0.15 mm: 線 0.0500 mm 細すぎ 32 px、隙間 0.0500 "
                                             "mm 狭すぎ 16 px"));
    QVERIFY(warns(*form_));
    QTest::keyClick(form_->SpinEdit2, Qt::Key_Backspace);  // "0": a pitch of 0
    QCOMPARE(readout(*form_), QStringLiteral("40×20 px  72×36 dpi = 0.353×0.706 mm"));
    QTest::keyClick(form_->SpinEdit2, Qt::Key_Backspace);
    QTest::keyClicks(form_->SpinEdit2, "254");
    QVERIFY(!warns(*form_));
    // The minimum counts too: 0.5 mm is 2 pixels of 0.254 mm.
    form_->setMinimumWidth(0.5);
    QVERIFY(verdict(*form_).startsWith(QStringLiteral("最小 0.5 mm: 線 0.254 mm 細すぎ 32 px")));
    QVERIFY(warns(*form_));
}

void TestReadout::showsOtherBitmapsReducedWithTheCheck() {
    // A 24-bit picture is made one-bit; the readout gives its size, the check of the one-bit
    // picture and its resolution.
    testing::ScriptedModalHost host;
    TMainFormProbe::openPicture(*form_, QStringLiteral(PLOTWICK_TEST_DATA "/bmpsuite/g/rgb24.bmp"));
    QCOMPARE(host.unanswered(), 0);
    QCOMPARE(readout(*form_), QStringLiteral("127×64 px = 32.3×16.3 mm  72 dpi = 0.353 mm"));
    QCOMPARE(verdict(*form_), QStringLiteral("最小 0.15 mm: OK"));
    // The OS/2 core header states no resolution.
    TMainFormProbe::openPicture(*form_,
                                QStringLiteral(PLOTWICK_TEST_DATA "/bmpsuite/g/pal8os2.bmp"));
    QCOMPARE(host.unanswered(), 0);
    QCOMPARE(readout(*form_), QStringLiteral("127×64 px = 32.3×16.3 mm"));
    QCOMPARE(verdict(*form_), QStringLiteral("最小 0.15 mm: OK"));
    QVERIFY(!form_->MenuItem1->isEnabled());
}

void TestReadout::emptyWithoutABitmap() {
    QCOMPARE(form_->Label6->text(), QString());
    QVERIFY(!form_->ToolButton1->isVisible());
    QVERIFY(!form_->MenuItem1->isEnabled());
    TMainFormProbe::openPicture(*form_, lines());
    QVERIFY(!form_->Label6->text().isEmpty());
    QVERIFY(form_->ToolButton1->isVisible());
    // An icon is discarded for the empty bitmap: nothing to tell.
    testing::ScriptedModalHost host;
    host.expect(testing::pressKey(Qt::Key_Return));
    TMainFormProbe::openPicture(*form_, write(QStringLiteral("red.ico"), testing::iconFile()));
    QCOMPARE(host.unanswered(), 0);
    QCOMPARE(form_->Label6->text(), QString());
    QCOMPARE(readout(*form_), QString());
    QCOMPARE(verdict(*form_), QString());
    QVERIFY(!form_->ToolButton1->isVisible());
}

void TestReadout::setsThePitchFromTheResolution_data() {
    QTest::addColumn<uint>("resolution");
    QTest::addColumn<QString>("digits");
    QTest::newRow("300 dpi") << uint(k300Dpi) << "0847";
    QTest::newRow("100 dpi") << 3937u << "254";
    QTest::newRow("exactly 0.5 mm") << 2000u << "5";
}

void TestReadout::setsThePitchFromTheResolution() {
    QFETCH(uint, resolution);
    QFETCH(QString, digits);
    // X decides when the two differ.
    TMainFormProbe::openPicture(*form_, lines(resolution, 5000));
    QVERIFY(form_->MenuItem1->isEnabled());
    testing::ScriptedModalHost host;
    form_->MenuItem1->trigger();
    QCOMPARE(int(host.seen().size()), 0);  // no box
    QCOMPARE(form_->SpinEdit2->Text(), digits);
    QVERIFY(verdict(*form_).startsWith(QStringLiteral("最小 0.15 mm: ")));
}

void TestReadout::refusesAResolutionThePitchCannotHold_data() {
    QTest::addColumn<uint>("resolution");
    QTest::addColumn<QString>("message");
    QTest::newRow("10 dpi") << 394u
                            << "解像度 10 dpi のピクセルの大きさ 2.54 mm は 1 mm "
                               "以上のため、ピッチに設定できません！";
    QTest::newRow("exactly 1 mm") << 1000u
                                  << "解像度 25 dpi のピクセルの大きさ 1.00 mm は 1 mm "
                                     "以上のため、ピッチに設定できません！";
    // The command is disabled then; were it run, it would say why.
    QTest::newRow("none") << 0u << "この画像には解像度がありません！";
}

void TestReadout::refusesAResolutionThePitchCannotHold() {
    QFETCH(uint, resolution);
    QFETCH(QString, message);
    TMainFormProbe::openPicture(*form_, lines(resolution, resolution));
    form_->SpinEdit2->setText(QStringLiteral("0127"));
    testing::ScriptedModalHost host;
    host.expect(testing::pressKey(Qt::Key_Return));
    form_->MenuItem1Click();
    QCOMPARE(host.unanswered(), 0);
    QCOMPARE(int(host.seen().size()), 1);
    QCOMPARE(host.seen()[0].caption, QStringLiteral("エラー"));
    QCOMPARE(host.seen()[0].text, message);
    QCOMPARE(form_->SpinEdit2->Text(), QStringLiteral("0127"));
}

void TestReadout::asksForTheMinimumWidth() {
    TMainFormProbe::openPicture(*form_, lines());
    testing::ScriptedModalHost host;
    QString caption;
    QString label;
    double offered = 0;
    host.expect([&](QDialog& dialog) {
        auto& input = dynamic_cast<QInputDialog&>(dialog);
        caption = input.windowTitle();
        label = input.labelText();
        offered = input.doubleValue();
        input.findChild<QDoubleSpinBox*>()->setValue(0.5);
        input.accept();
    });
    form_->MenuItem2->trigger();
    QCOMPARE(host.unanswered(), 0);
    QCOMPARE(caption, QStringLiteral("基板の最小幅"));
    QCOMPARE(label, QStringLiteral("線と隙間の最小幅 (mm):"));
    QCOMPARE(offered, 0.15);
    QCOMPARE(form_->MinimumWidth(), 0.5);
    QVERIFY(verdict(*form_).startsWith(QStringLiteral("最小 0.5 mm: ")));
    // Cancelled: nothing changes.
    host.expect([](QDialog& dialog) { dialog.reject(); });
    form_->MenuItem2->trigger();
    QCOMPARE(form_->MinimumWidth(), 0.5);
}

void TestReadout::cutTextKeepsTheWholeInItsTip() {
    TMainFormProbe::openPicture(*form_, lines());
    form_->SpinEdit2->setText(QStringLiteral("0254"));
    const QString whole = readout(*form_);
    // The window is never this narrow for the user (its minimum size); the cut is for a face
    // wider than the design's, shown here by lifting the minimum.
    form_->setMinimumSize(0, 0);
    form_->resize(420, 400);
    QTRY_COMPARE(form_->Panel1->width(), 420);
    QVERIFY(form_->Label6->text().endsWith(QStringLiteral("…")));
    QVERIFY(whole.startsWith(form_->Label6->text().chopped(1)));
    QVERIFY(QFontMetrics(form_->Label6->font()).horizontalAdvance(form_->Label6->text()) <=
            form_->Label6->width());
    QCOMPARE(form_->Label6->toolTip(), whole);
    form_->resize(1400, 400);
    QTRY_COMPARE(form_->Label6->text(), whole);
}

void TestReadout::showsTheZoom() {
    // Larger than the display (585 x 394 on a platform without frames), whole at a half.
    const QString big = write(QStringLiteral("big.bmp"),
                              testing::monoBmp(600, 700, {0x000000, 0xFFFFFF},
                                               [](int x, int y) { return (x + y) % 7 != 0; }));
    TMainFormProbe::openPicture(*form_, big);
    QCOMPARE(form_->ToolButton1->text(), QStringLiteral("100%"));
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_));
    form_->SpinEdit2->setFocus();
    QTest::keyClick(form_->SpinEdit2, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(form_->ToolButton1->text(), QStringLiteral("50%"));
    QCOMPARE(form_->SpinEdit2->Text(), QStringLiteral("254"));  // the key was not typed
    QTest::keyClick(form_->SpinEdit2, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(form_->Image1->ZoomFactor(), form_->Image1->WholePictureFactor());
    QTest::keyClick(form_->SpinEdit2, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(form_->ToolButton1->text(), QStringLiteral("100%"));
    // Above natural size, and fitted to the display: 40 x 20 at 8 times is 320 x 160, at 16
    // times wider than the display.
    TMainFormProbe::openPicture(*form_, lines());
    QTest::keyClick(form_->SpinEdit2, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(form_->ToolButton1->text(), QStringLiteral("200%"));
    QTest::keyClick(form_->SpinEdit2, Qt::Key_9, Qt::ControlModifier);
    QCOMPARE(form_->ToolButton1->text(), QStringLiteral("800%"));
}

QTEST_MAIN(TestReadout)
#include "tst_readout.moc"
