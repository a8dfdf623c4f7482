// The main window: every control in its place with its name, kind, parent, size, text, tab
// order and state, the output-form check box among them; the RS-274X choices in their row,
// enabled only with that box, the side leading the mirroring; the font; the resize
// behaviour; the focus rule running before a button's command; the conversion members
// reading the controls; the program's title and start.

#include <QFontInfo>
#include <QFontMetrics>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include "Unit1.h"
#include "file_names.h"
#include "mono_bmp.h"
#include "platform/core/errors.h"
#include "platform/qt/application.h"
#include "scripted_modal_host.h"
#include "window_screenshot.h"

namespace plotwick {

// Reaches the window's private conversion members.
struct TMainFormProbe {
    static std::string coordinateText(TMainForm& form, std::int32_t n) {
        return form.CoordinateText(n);
    }
    static bool writeGerberFile(TMainForm& form, const QString& fileName) {
        return form.WriteGerberFile(fileName, platform::Replacing::allowed).written;
    }
    static void chainRowsTabOrder(TMainForm& form) { form.chainRowsTabOrder(form.CheckBox4); }
    static void openPicture(TMainForm& form, const QString& fileName) {
        form.OpenPicture(fileName);
    }
};

}  // namespace plotwick

using namespace plotwick;

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class TestMainForm : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void controls_data();
    void controls();
    void fieldsAreTheNamedControls();
    void windowAtDesign();
    void resizeKeepsPanelAtTheBottom_data();
    void resizeKeepsPanelAtTheBottom();
    void tabOrder();
    void rowsFollowInTheTabOrderAsTheyStand();
    void statusBarShowsWhatItIsGiven_data();
    void statusBarShowsWhatItIsGiven();
    void xChoicesRow_data();
    void xChoicesRow();
    void xChoicesRowFitsTheBand();
    void xChoicesEnabledOnlyWhileCheckBox1Ticked();
    void tabGoesThroughTheChoicesWhenTicked();
    void sideChoiceSetsMirroring();
    void displayShowsWhatWillBeWritten_data();
    void displayShowsWhatWillBeWritten();
    void japaneseFont();
    void focusRuleRunsBeforeTheCommand();
    void coordinateTextReadsThePitchField_data();
    void coordinateTextReadsThePitchField();
    void writeGerberFileReadsTheControls_data();
    void writeGerberFileReadsTheControls();
    void screenshot();
    void programTitle();
    void programStarts();

  private:
    TMainForm* form_ = nullptr;
    QTemporaryDir dir_;
};

void TestMainForm::init() {
    // The settings in this test's own folder: what the window reads stays the design's.
    form_ = new TMainForm(std::filesystem::path(dir_.filePath("Plotwick.ini").toStdU16String()));
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_));
}

void TestMainForm::cleanup() {
    delete form_;
    form_ = nullptr;
}

void TestMainForm::controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");
    const QString panel = "Panel1";
    const QString label = "QLabel";
    const QString button = "QPushButton";
    const QString spin = "plotwick::platform::TSpinEdit";
    QTest::newRow("Label1") << "Label1" << label << panel << QRect(16, 8, 80, 12)
                            << "使用アパーチャ" << true;
    QTest::newRow("SpinEdit1") << "SpinEdit1" << spin << panel << QRect(16, 24, 81, 21) << "10"
                               << true;
    QTest::newRow("Label3") << "Label3" << label << panel << QRect(112, 8, 46, 12) << "1Pix/mm"
                            << true;
    QTest::newRow("Label4") << "Label4" << label << panel << QRect(105, 26, 13, 15) << "0." << true;
    QTest::newRow("SpinEdit2") << "SpinEdit2" << spin << panel << QRect(120, 24, 65, 21) << "254"
                               << true;
    QTest::newRow("Label5") << "Label5" << label << panel << QRect(188, 28, 18, 12) << "mm" << true;
    QTest::newRow("Button1") << "Button1" << button << panel << QRect(241, 22, 145, 25)
                             << "BMPファイルを開く" << true;
    QTest::newRow("Button2") << "Button2" << button << panel << QRect(421, 22, 137, 25)
                             << "変換開始" << false;
    QTest::newRow("Label2") << "Label2" << label << panel << QRect(16, 80, 124, 12)
                            << "出力ガーバーファイル名" << true;
    // Empty at design; a first run without settings proposes the default output name.
    QTest::newRow("Edit1") << "Edit1"
                           << "QLineEdit" << panel << QRect(144, 77, 385, 20)
                           << defaultOutputFileName() << true;
    QTest::newRow("Button3") << "Button3" << button << panel << QRect(532, 79, 32, 18) << "参照"
                             << true;
    // In the free band between the buttons (bottom 47) and the file name (top 77).
    QTest::newRow("CheckBox1") << "CheckBox1"
                               << "QCheckBox" << panel << QRect(16, 53, 130, 17)
                               << "RS-274X形式で出力" << true;
}

void TestMainForm::controls() {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(bool, enabled);
    auto* control = form_->findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(QString::fromLatin1(control->metaObject()->className()), kind);
    QCOMPARE(control->parentWidget()->objectName(), parent);
    if (kind == "QLabel" || kind == "QCheckBox") {
        // A label or a check box is as wide as its text needs when the face in use is wider
        // than the designed one.
        QCOMPARE(control->pos(), geometry.topLeft());
        QCOMPARE(control->height(), geometry.height());
        QCOMPARE(control->width(), std::max(geometry.width(), control->sizeHint().width()));
    } else {
        QCOMPARE(control->geometry(), geometry);
    }
    QCOMPARE(control->isEnabled(), enabled);
    QCOMPARE(control->isVisible(), true);
    QString shown;
    if (auto* l = qobject_cast<QLabel*>(control))
        shown = l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(control))
        shown = b->text();
    if (auto* e = qobject_cast<QLineEdit*>(control))
        shown = e->text();
    if (auto* s = qobject_cast<platform::TSpinEdit*>(control))
        shown = s->Text();
    QCOMPARE(shown, text);
}

void TestMainForm::fieldsAreTheNamedControls() {
    const std::vector<std::pair<QWidget*, const char*>> fields = {
        {form_->Image1, "Image1"},       {form_->Panel1, "Panel1"},
        {form_->SpinEdit1, "SpinEdit1"}, {form_->Label1, "Label1"},
        {form_->Button1, "Button1"},     {form_->Button2, "Button2"},
        {form_->Edit1, "Edit1"},         {form_->Label2, "Label2"},
        {form_->Button3, "Button3"},     {form_->Label3, "Label3"},
        {form_->SpinEdit2, "SpinEdit2"}, {form_->Label4, "Label4"},
        {form_->Label5, "Label5"},       {form_->CheckBox1, "CheckBox1"},
        {form_->ComboBox1, "ComboBox1"}, {form_->ComboBox2, "ComboBox2"},
        {form_->CheckBox2, "CheckBox2"}, {form_->CheckBox3, "CheckBox3"},
        {form_->CheckBox4, "CheckBox4"}};
    for (const auto& [widget, name] : fields)
        QCOMPARE(widget->objectName(), QString(name));
    QCOMPARE(form_->objectName(), QStringLiteral("MainForm"));
    QCOMPARE(QString(form_->Image1->metaObject()->className()),
             QStringLiteral("plotwick::platform::TImage"));
    QCOMPARE(QString(form_->Panel1->metaObject()->className()),
             QStringLiteral("plotwick::platform::TPanel"));
    QCOMPARE(form_->OpenPictureDialog1->Title, QStringLiteral("BMPファイルを選択してください"));
    QCOMPARE(form_->OpenPictureDialog1->DefaultExt, QStringLiteral("BMP"));
    QVERIFY(form_->OpenPictureDialog1->Filter.isEmpty());  // the four picture kinds
    QCOMPARE(form_->SaveDialog1->DefaultExt, QStringLiteral("grb"));
    QCOMPARE(form_->SaveDialog1->Filter,
             QStringList{QStringLiteral("(*.GRB)ガーバーデータ (*.GRB)")});
    QCOMPARE(form_->SpinEdit1->MinValue(), 10);
    QCOMPARE(form_->SpinEdit1->MaxValue(), 999);
    QCOMPARE(form_->SpinEdit2->MinValue(), 1);
    QCOMPARE(form_->SpinEdit2->MaxValue(), 999);
    QVERIFY(!form_->CheckBox1->isChecked());  // RS-274-D unless the user asks otherwise
}

void TestMainForm::windowAtDesign() {
    QCOMPARE(form_->windowTitle(), QStringLiteral("Plotwick"));
    // The outer size, frame included; the client area is what the frame leaves.
    QCOMPARE(form_->outerBounds().size(), QSize(585, 578));
    const QSize client = form_->size();
    // From the bottom up: the status bar, the placement row, the reduction row, the panel;
    // the picture above them all.
    const int w = client.width();
    const int h = client.height();
    QCOMPARE(form_->StatusBar1->geometry(), QRect(0, h - 20, w, 20));
    QCOMPARE(form_->Panel3->geometry(), QRect(0, h - 49, w, 29));
    QCOMPARE(form_->Panel2->geometry(), QRect(0, h - 78, w, 29));
    QCOMPARE(form_->Panel1->geometry(), QRect(0, h - 184, w, 106));
    QCOMPARE(form_->Image1->geometry(), QRect(0, 0, w, h - 184));
    for (const char* name : {"Panel2", "Panel3"}) {
        auto* row = form_->findChild<platform::TPanel*>(QString::fromLatin1(name));
        QVERIFY2(row && row->parentWidget() == form_ && row->isVisible(), name);
    }
    QCOMPARE(form_->Image1->Picture().Width(), 0);
    QCOMPARE(form_->palette().color(QPalette::Window), form_->palette().color(QPalette::Button));
    const Qt::WindowFlags flags = form_->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
}

void TestMainForm::resizeKeepsPanelAtTheBottom_data() {
    QTest::addColumn<QSize>("asked");
    QTest::addColumn<QSize>("client");  // what the window takes
    QTest::newRow("larger") << QSize(900, 700) << QSize(900, 700);
    QTest::newRow("just the smallest") << QSize(577, 216) << QSize(577, 216);
    // No smaller than every control, the status bar and a strip of the picture need:
    // the panel's 577 pixels, and 32 above the bands' 184.
    QTest::newRow("smaller") << QSize(300, 200) << QSize(577, 216);
    QTest::newRow("shorter than the panel") << QSize(400, 80) << QSize(577, 216);
}

void TestMainForm::resizeKeepsPanelAtTheBottom() {
    QFETCH(QSize, asked);
    QFETCH(QSize, client);
    const QRect button3 = form_->Button3->geometry();
    form_->resize(asked);
    QTRY_COMPARE(form_->size(), client);
    // Every control of every band inside the window.
    for (QWidget* control : form_->findChildren<QWidget*>()) {
        if (!control->isVisible() || control->isWindow() ||
            !(control->parentWidget() == form_->Panel1 || control->parentWidget() == form_))
            continue;
        const QRect place(control->mapTo(form_, QPoint(0, 0)), control->size());
        QVERIFY2(form_->rect().contains(place), qPrintable(control->objectName()));
    }
    const int panelTop = client.height() - 184;
    QCOMPARE(form_->Panel1->geometry(), QRect(0, panelTop, client.width(), 106));
    QCOMPARE(form_->Panel2->geometry(), QRect(0, panelTop + 106, client.width(), 29));
    QCOMPARE(form_->Panel3->geometry(), QRect(0, panelTop + 135, client.width(), 29));
    QCOMPARE(form_->StatusBar1->geometry(), QRect(0, client.height() - 20, client.width(), 20));
    QCOMPARE(form_->Image1->geometry(), QRect(0, 0, client.width(), std::max(0, panelTop)));
    QCOMPARE(form_->Button3->geometry(), button3);
}

void TestMainForm::tabOrder() {
    const QList<QWidget*> expected = {form_->SpinEdit1, form_->Button1,   form_->Edit1,
                                      form_->Button3,   form_->SpinEdit2, form_->CheckBox1};
    // Tab from each control moves to the next enabled one (Button2 is disabled at start).
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_));
    form_->SpinEdit1->setFocus();
    QTRY_VERIFY(form_->SpinEdit1->hasFocus());
    QList<QWidget*> visited = {form_->SpinEdit1};
    for (int i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        while (focused && !expected.contains(focused) && focused->parentWidget() &&
               focused->parentWidget() != form_->Panel1)
            focused = focused->parentWidget();
        visited << focused;
    }
    QCOMPARE(visited, expected);
    // With Button2 enabled it takes its place after Button1.
    form_->Button2->setEnabled(true);
    form_->Button1->setFocus();
    QTest::keyClick(form_->Button1, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form_->Button2);
}

void TestMainForm::rowsFollowInTheTabOrderAsTheyStand() {
    // Controls made in the rows out of their screen order, one that takes no focus among them.
    auto* right = new QCheckBox(QStringLiteral("right"), form_->Panel2);
    right->move(200, 4);
    auto* left = new QCheckBox(QStringLiteral("left"), form_->Panel2);
    left->move(10, 4);
    auto* label = new QLabel(QStringLiteral("no focus"), form_->Panel2);
    label->move(100, 4);
    auto* below = new QLineEdit(form_->Panel3);
    below->move(5, 4);
    for (QWidget* control : {static_cast<QWidget*>(right), static_cast<QWidget*>(left)})
        control->setFocusPolicy(Qt::StrongFocus);
    TMainFormProbe::chainRowsTabOrder(*form_);
    // From CheckBox4 through every control of the rows that takes the focus, Panel2's left
    // to right, then Panel3's: the ones made here among the rows' own.
    QList<QWidget*> chain;
    QWidget* at = form_->CheckBox4;
    while ((at = at->nextInFocusChain()) &&
           (at->parentWidget() == form_->Panel2 || at->parentWidget() == form_->Panel3) &&
           !chain.contains(at))
        chain << at;
    QVERIFY(!chain.isEmpty());
    QCOMPARE(chain.front(), left);
    QVERIFY(chain.indexOf(left) < chain.indexOf(right));
    QVERIFY(chain.indexOf(right) < chain.indexOf(below));
    QVERIFY(!chain.contains(label));
    for (qsizetype i = 1; i < chain.size(); ++i) {
        const QWidget* a = chain[i - 1];
        const QWidget* b = chain[i];
        if (a->parentWidget() == b->parentWidget())
            QVERIFY2(std::pair(a->y(), a->x()) <= std::pair(b->y(), b->x()),
                     qPrintable(a->objectName() + " " + b->objectName()));
    }
}

void TestMainForm::statusBarShowsWhatItIsGiven_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("warning");
    QTest::newRow("a note") << QStringLiteral("logo.bmp を開きました") << false;
    QTest::newRow("a warning") << QStringLiteral("開けませんでした") << true;
    QTest::newRow("longer than the bar")
        << QStringLiteral("/a/very/long/folder/name/").repeated(20) + QStringLiteral("out.grb")
        << false;
}

void TestMainForm::statusBarShowsWhatItIsGiven() {
    QFETCH(QString, text);
    QFETCH(bool, warning);
    form_->ShowStatus(QStringLiteral("before"), !warning);
    form_->ShowStatus(text, warning);
    QLabel* shown = form_->StatusBar1->messageLabel();
    QVERIFY(shown->isVisible());
    // The whole text in the tip and for a screen reader; on the bar as much as fits.
    QCOMPARE(shown->toolTip(), text);
    QCOMPARE(shown->accessibleName(), text);
    const int room = shown->contentsRect().width();
    QCOMPARE(shown->text(), QFontMetrics(shown->font()).elidedText(text, Qt::ElideMiddle, room));
    QVERIFY(QFontMetrics(shown->font()).horizontalAdvance(shown->text()) <= room);
    const QColor ink = shown->palette().color(QPalette::WindowText);
    QCOMPARE(ink == QColor(192, 0, 0), warning);
    // Within the window, at its bottom edge.
    const QRect bar = form_->StatusBar1->geometry();
    QCOMPARE(bar.bottom(), form_->height() - 1);
    QVERIFY(shown->mapTo(form_, shown->rect().bottomRight()).x() < form_->width());
}

namespace {

// The row of RS-274X choices, left to right.
QList<QWidget*> xChoicesOf(const TMainForm& form) {
    return {form.ComboBox1, form.ComboBox2, form.CheckBox2, form.CheckBox3, form.CheckBox4};
}

QStringList itemsOf(const QComboBox& list) {
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items << list.itemText(i);
    return items;
}

}  // namespace

void TestMainForm::xChoicesRow_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("texts");  // a list's items, or a check box's caption
    QTest::addColumn<QString>("shown");      // the item shown, or "ticked" / "clear"
    QTest::newRow("layer") << "ComboBox1"
                           << "QComboBox"
                           << QStringList{"シルク", "銅箔", "ソルダーレジスト", "その他"}
                           << "シルク";
    QTest::newRow("side") << "ComboBox2"
                          << "QComboBox" << QStringList{"表面", "裏面"} << "表面";
    QTest::newRow("mirror") << "CheckBox2"
                            << "QCheckBox" << QStringList{"左右反転"} << "clear";
    QTest::newRow("negative") << "CheckBox3"
                              << "QCheckBox" << QStringList{"白黒反転"} << "clear";
    QTest::newRow("attributes") << "CheckBox4"
                                << "QCheckBox" << QStringList{"X2属性"} << "clear";
}

void TestMainForm::xChoicesRow() {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QStringList, texts);
    QFETCH(QString, shown);
    auto* control = form_->findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(QString::fromLatin1(control->metaObject()->className()), kind);
    QCOMPARE(control->parentWidget(), form_->Panel1);
    // Always shown; off until CheckBox1 is ticked, which it is not at start.
    QVERIFY(control->isVisible());
    QVERIFY(!control->isEnabled());
    QVERIFY(!control->toolTip().isEmpty());
    if (auto* list = qobject_cast<QComboBox*>(control)) {
        QCOMPARE(itemsOf(*list), texts);
        QCOMPARE(list->currentText(), shown);
        QCOMPARE(list->height(), 21);
    } else {
        auto* box = qobject_cast<QCheckBox*>(control);
        QCOMPARE(QStringList{box->text()}, texts);
        QCOMPARE(box->isChecked() ? "ticked" : "clear", shown);
        QCOMPARE(box->height(), 17);
    }
    // Never cut short: as wide as its text needs in the face in use.
    QVERIFY(control->width() >= control->sizeHint().width());
}

void TestMainForm::xChoicesRowFitsTheBand() {
    // The band right of CheckBox1, from x 150 to the panel's right edge at the design width,
    // between the buttons (bottom 47) and the file name (top 77).
    QCOMPARE(form_->outerBounds().size(), QSize(585, 578));
    const QRect band(QPoint(150, 47), QPoint(form_->Panel1->width() - 1, 75));
    QVERIFY(form_->CheckBox1->geometry().right() < band.left());
    int previousRight = band.left() - 1;
    for (QWidget* control : xChoicesOf(*form_)) {
        const QRect place = control->geometry();
        QVERIFY2(band.contains(place), qPrintable(control->objectName()));
        // Left to right, apart.
        QVERIFY2(place.left() > previousRight, qPrintable(control->objectName()));
        previousRight = place.right();
    }
    // Nothing the window had before is under the row.
    for (QWidget* control :
         {static_cast<QWidget*>(form_->Button1), static_cast<QWidget*>(form_->Button2),
          static_cast<QWidget*>(form_->Edit1), static_cast<QWidget*>(form_->Button3),
          static_cast<QWidget*>(form_->CheckBox1)})
        QVERIFY2(!control->geometry().intersects(QRect(band.topLeft(), QPoint(previousRight, 75))),
                 qPrintable(control->objectName()));
}

void TestMainForm::xChoicesEnabledOnlyWhileCheckBox1Ticked() {
    const auto enabledStates = [this] {
        QList<bool> states;
        for (QWidget* control : xChoicesOf(*form_))
            states << control->isEnabled();
        return states;
    };
    const QList<bool> allOn(5, true);
    const QList<bool> allOff(5, false);
    QCOMPARE(enabledStates(), allOff);
    QTest::mouseClick(form_->CheckBox1, Qt::LeftButton);
    QVERIFY(form_->CheckBox1->isChecked());
    QCOMPARE(enabledStates(), allOn);
    QTest::mouseClick(form_->CheckBox1, Qt::LeftButton);
    QVERIFY(!form_->CheckBox1->isChecked());
    QCOMPARE(enabledStates(), allOff);
    // The choices made stay as they were while the row is off.
    form_->CheckBox1->setChecked(true);
    form_->CheckBox3->setChecked(true);
    form_->CheckBox1->setChecked(false);
    QVERIFY(form_->CheckBox3->isChecked());
    QVERIFY(!form_->CheckBox3->isEnabled());
}

void TestMainForm::tabGoesThroughTheChoicesWhenTicked() {
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_));
    form_->CheckBox1->setChecked(true);
    form_->CheckBox1->setFocus();
    QTRY_VERIFY(form_->CheckBox1->hasFocus());
    QList<QWidget*> visited;
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget();
    }
    QCOMPARE(visited, xChoicesOf(*form_));
}

void TestMainForm::displayShowsWhatWillBeWritten_data() {
    QTest::addColumn<bool>("regions");  // CheckBox1
    QTest::addColumn<bool>("mirror");
    QTest::addColumn<bool>("negative");
    QTest::addColumn<QString>("mark");  // empty: none shown
    QTest::newRow("RS-274X, mirrored") << true << true << false << "表示: 左右反転";
    QTest::newRow("RS-274X, negative") << true << false << true << "表示: 白黒反転";
    QTest::newRow("RS-274X, both") << true << true << true << "表示: 左右反転・白黒反転";
    QTest::newRow("RS-274X, neither") << true << false << false << "";
    // The RS-274-D form writes neither, whatever the row says.
    QTest::newRow("RS-274-D, both ticked") << false << true << true << "";
}

void TestMainForm::displayShowsWhatWillBeWritten() {
    QFETCH(bool, regions);
    QFETCH(bool, mirror);
    QFETCH(bool, negative);
    QFETCH(QString, mark);
    const QString picture = dir_.filePath("lines.bmp");
    QVERIFY(testing::writeFile(
        picture, testing::monoBmp(8, 4, {0, 0xFFFFFF}, [](int x, int) { return x == 0 ? 0 : 1; })));
    TMainFormProbe::openPicture(*form_, picture);
    form_->CheckBox1->setChecked(true);
    form_->CheckBox2->setChecked(mirror);
    form_->CheckBox3->setChecked(negative);
    form_->CheckBox1->setChecked(regions);
    QCOMPARE(form_->Image1->ShownMirrored(), regions && mirror);
    QCOMPARE(form_->Image1->ShownNegative(), regions && negative);
    QCOMPARE(form_->Label13->isVisible(), !mark.isEmpty());
    if (!mark.isEmpty()) {
        QCOMPARE(form_->Label13->text(), mark);
        // In the display's top-right corner, whole.
        QVERIFY(form_->Image1->rect().contains(form_->Label13->geometry()));
        QVERIFY(form_->Label13->geometry().right() > form_->Image1->width() - 10);
        QVERIFY(form_->Label13->geometry().top() < 10);
    }
}

void TestMainForm::sideChoiceSetsMirroring() {
    form_->CheckBox1->setChecked(true);
    QComboBox& side = *form_->ComboBox2;
    QCheckBox& mirror = *form_->CheckBox2;
    // Choosing the bottom side with the keyboard, as the user does, ticks mirroring.
    QTest::keyClick(&side, Qt::Key_Down);
    QCOMPARE(side.currentText(), QStringLiteral("裏面"));
    QVERIFY(mirror.isChecked());
    // The user may untick it; it stays so while the side stays.
    QTest::mouseClick(&mirror, Qt::LeftButton);
    QVERIFY(!mirror.isChecked());
    QTest::mouseClick(form_->CheckBox3, Qt::LeftButton);
    QTest::keyClick(&side, Qt::Key_Down);  // already the bottom: no change
    QCOMPARE(side.currentText(), QStringLiteral("裏面"));
    QVERIFY(!mirror.isChecked());
    // Each change of side sets mirroring to that side's own: on for the bottom, off for the
    // top.
    QTest::keyClick(&side, Qt::Key_Up);
    QTest::keyClick(&side, Qt::Key_Down);
    QVERIFY(mirror.isChecked());
    QTest::keyClick(&side, Qt::Key_Up);
    QCOMPARE(side.currentText(), QStringLiteral("表面"));
    QVERIFY(!mirror.isChecked());
    // The top side may be mirrored too, and the layer has no say in it.
    QTest::mouseClick(&mirror, Qt::LeftButton);
    QVERIFY(mirror.isChecked());
    QTest::keyClick(form_->ComboBox1, Qt::Key_Down);
    QCOMPARE(form_->ComboBox1->currentText(), QStringLiteral("銅箔"));
    QVERIFY(mirror.isChecked());
}

void TestMainForm::japaneseFont() {
    const QFont font = form_->font();
    QCOMPARE(font.families().value(0), QStringLiteral("ＭＳ Ｐゴシック"));
    QVERIFY(font.families().contains(QStringLiteral("IPAPGothic")));
    QCOMPARE(font.pixelSize(), 12);
    QCOMPARE(form_->Label1->font().pixelSize(), 12);
    QVERIFY(!form_->Label1->font().bold());
    QCOMPARE(form_->Label4->font().pixelSize(), 15);
    QVERIFY(form_->Label4->font().bold());
    // The face actually used is one of the list, and it has the window's characters.
    const QFontInfo used(form_->Label2->font());
    QVERIFY2(platform::japaneseGothicFamilies().contains(used.family()), qPrintable(used.family()));
    const QFontMetrics metrics(form_->Label2->font());
    for (QChar c : QStringLiteral("使用アパーチャ出力ガーバーファイル名変換開始参照"))
        QVERIFY(metrics.inFont(c));
}

void TestMainForm::focusRuleRunsBeforeTheCommand() {
    // Typing 5 into the aperture and clicking a button: the field shows 10 before the
    // command runs.
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_));
    int seenValue = 0;
    QString seenText;
    connect(form_->Button1, &QPushButton::clicked, form_, [&] {
        seenValue = form_->SpinEdit1->Value();
        seenText = form_->SpinEdit1->Text();
    });
    form_->SpinEdit1->setFocus();
    form_->SpinEdit1->setText(QString());
    QTest::keyClicks(form_->SpinEdit1, "5");
    QCOMPARE(form_->SpinEdit1->Value(), 5);
    testing::ScriptedModalHost host;
    host.expect(testing::pressKey(Qt::Key_Escape));  // the open dialog, cancelled
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    QCOMPARE(host.unanswered(), 0);
    QCOMPARE(seenText, QStringLiteral("10"));
    QCOMPARE(seenValue, 10);
}

void TestMainForm::coordinateTextReadsThePitchField_data() {
    QTest::addColumn<QString>("pitch");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("text");  // empty: the conversion error
    QTest::newRow("254 x 4") << "254" << 4 << "1016";
    QTest::newRow("leading zero counts") << "05" << 3 << "0150";
    QTest::newRow("empty field") << "" << 5 << "0000";
    QTest::newRow("zero never reads the field") << "+254" << 0 << "0000";
    QTest::newRow("sign is not a number") << "+254" << 1 << "";
}

void TestMainForm::coordinateTextReadsThePitchField() {
    QFETCH(QString, pitch);
    QFETCH(int, n);
    QFETCH(QString, text);
    form_->SpinEdit2->setText(pitch);
    if (text.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(platform::EConvertError,
                                 TMainFormProbe::coordinateText(*form_, n));
        return;
    }
    QCOMPARE(QString::fromStdString(TMainFormProbe::coordinateText(*form_, n)), text);
}

void TestMainForm::writeGerberFileReadsTheControls_data() {
    QTest::addColumn<QString>("aperture");
    QTest::addColumn<QByteArray>("header");
    QTest::newRow("aperture value") << "10" << QByteArray("G71*G90*D10*G01*\r\n");
    QTest::newRow("largest aperture") << "999" << QByteArray("G71*G90*D999*G01*\r\n");
    // The focus rule, not the writer, keeps the aperture in range.
    QTest::newRow("value as the field holds it") << "5" << QByteArray("G71*G90*D5*G01*\r\n");
    QTest::newRow("not an integer reads as minimum") << "abc" << QByteArray("G71*G90*D10*G01*\r\n");
}

void TestMainForm::writeGerberFileReadsTheControls() {
    QFETCH(QString, aperture);
    QFETCH(QByteArray, header);
    // 5 x 3: white top row; middle row dark at 1 and 2; bottom row dark at 0 and 4.
    const QString picture = dir_.filePath("example.bmp");
    QVERIFY(testing::writeFile(picture, testing::monoBmp(5, 3, {0, 0xFFFFFF}, [](int x, int y) {
                                   if (y == 1)
                                       return (x == 1 || x == 2) ? 0 : 1;
                                   if (y == 2)
                                       return (x == 0 || x == 4) ? 0 : 1;
                                   return 1;
                               })));
    form_->Image1->Picture().LoadFromFile(picture);
    form_->SpinEdit1->setText(aperture);
    form_->SpinEdit2->setText("254");
    // The name exactly as typed, Japanese included.
    const QString output = dir_.filePath("出力.grb");
    QVERIFY(TMainFormProbe::writeGerberFile(*form_, output));
    QCOMPARE(readAll(output), header +
                                  "X0254Y0508D02*\r\nX0254D01*\r\nX1270D02*\r\nX1270D01*\r\n"
                                  "X0508Y0762D02*\r\nX0762D01*\r\nX0Y0D02M02*\r\n");
    QVERIFY(!TMainFormProbe::writeGerberFile(*form_, dir_.filePath("missing/out.grb")));
}

void TestMainForm::screenshot() {
    const QString path = QStringLiteral(PLOTWICK_SCREENSHOT_DIR "/window.png");
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    const QImage shot = windowScreenshot(*form_);
    QCOMPARE(shot.size(), form_->size());
    QVERIFY(shot.save(path));
    // The panel's texts are drawn: a label's area holds more than its background colour.
    const QImage label = shot.copy(form_->Label2->geometry().translated(form_->Panel1->pos()));
    QSet<QRgb> colours;
    for (int y = 0; y < label.height(); ++y)
        for (int x = 0; x < label.width(); ++x)
            colours.insert(label.pixel(x, y));
    QVERIFY(colours.size() > 1);

    // With the RS-274X form chosen, its row is drawn in full, to its last caption.
    form_->CheckBox1->setChecked(true);
    const QImage ticked = windowScreenshot(*form_);
    QVERIFY(ticked.save(QStringLiteral(PLOTWICK_SCREENSHOT_DIR "/window-rs274x.png")));
    const QImage last = ticked.copy(form_->CheckBox4->geometry().translated(form_->Panel1->pos()));
    QSet<QRgb> lastColours;
    for (int y = 0; y < last.height(); ++y)
        for (int x = 0; x < last.width(); ++x)
            lastColours.insert(last.pixel(x, y));
    QVERIFY(lastColours.size() > 2);
}

void TestMainForm::programTitle() {
    QCOMPARE(platform::applicationTitleFor(QStringLiteral(PLOTWICK_EXECUTABLE)),
             QStringLiteral("Plotwick"));
}

void TestMainForm::programStarts() {
    // The program shows its window and runs its message loop until it is closed.
    QProcess program;
    program.setProgram(QStringLiteral(PLOTWICK_EXECUTABLE));
    program.start();
    QVERIFY(program.waitForStarted(10000));
    QVERIFY(!program.waitForFinished(1500));
    QCOMPARE(program.state(), QProcess::Running);
    program.kill();
    QVERIFY(program.waitForFinished(10000));
}

QTEST_MAIN(TestMainForm)
#include "tst_main_form.moc"
