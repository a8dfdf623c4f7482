// The spin edit's rules as a table: a field with its limits and starting text, one thing the
// user does, and the text and Value it leaves.

#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include "platform/qt/spin_edit.h"

using plotwick::platform::TSpinEdit;

namespace {

enum class Action { Type, Key, FocusOut, ArrowUp, ArrowDown, Paste, Wheel, SetValue };

}  // namespace

Q_DECLARE_METATYPE(Action)

namespace {

// Exposes the style option, so that a test can click where the arrow buttons are drawn.
class ProbedSpinEdit : public TSpinEdit {
  public:
    using TSpinEdit::lineEdit;
    using TSpinEdit::stepEnabled;
    using TSpinEdit::TSpinEdit;
    QPoint arrowCentre(QStyle::SubControl arrow) const {
        QStyleOptionSpinBox option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_SpinBox, &option, arrow, this).center();
    }
};

Qt::Key keyNamed(const QString& name) {
    if (name == "Up")
        return Qt::Key_Up;
    if (name == "Down")
        return Qt::Key_Down;
    if (name == "Enter")
        return Qt::Key_Return;
    if (name == "PageUp")
        return Qt::Key_PageUp;
    if (name == "PageDown")
        return Qt::Key_PageDown;
    if (name == "Backspace")
        return Qt::Key_Backspace;
    if (name == "Space")
        return Qt::Key_Space;
    return Qt::Key_unknown;
}

// Types `text` key by key; characters beyond ASCII arrive as key events with that text, as
// a keyboard layout or an input method gives them.
void typeText(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, char(c.unicode()));
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

}  // namespace

class TestSpinEdit : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void rules_data();
    void rules();
    void takesFocusFromClicksAndAlwaysSteps();
    void keepsItsTextWhenOnlyTheWindowLosesFocus();
    void tellsEveryChangeOfItsText();

  private:
    QWidget* window_ = nullptr;
    ProbedSpinEdit* field_ = nullptr;
    QLineEdit* other_ = nullptr;
};

void TestSpinEdit::init() {
    window_ = new QWidget;
    auto* layout = new QVBoxLayout(window_);
    field_ = new ProbedSpinEdit(window_);
    other_ = new QLineEdit(window_);
    layout->addWidget(field_);
    layout->addWidget(other_);
    window_->show();
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_));
    field_->setFocus();
    QTRY_VERIFY(field_->hasFocus());
}

void TestSpinEdit::cleanup() {
    delete window_;
    window_ = nullptr;
}

void TestSpinEdit::rules_data() {
    QTest::addColumn<int>("minValue");
    QTest::addColumn<int>("maxValue");
    QTest::addColumn<QString>("start");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("refused");

    using A = Action;
    // Typing: only "+", "-", digits, the full stop and control characters other than Enter.
    QTest::newRow("digits typed") << 10 << 999 << "" << A::Type << "123"
                                  << "123" << 123 << 0;
    QTest::newRow("letter refused") << 10 << 999 << "" << A::Type << "1a2"
                                    << "12" << 12 << 1;
    QTest::newRow("comma refused") << 1 << 999 << "" << A::Type << "2,5"
                                   << "25" << 25 << 1;
    QTest::newRow("full-width digit refused") << 1 << 999 << "" << A::Type << "２5"
                                              << "5" << 5 << 1;
    QTest::newRow("space refused") << 10 << 999 << "" << A::Key << "Space"
                                   << "" << 10 << 1;
    QTest::newRow("signs and point typed") << 1 << 999 << "" << A::Type << "+-2.5"
                                           << "+-2.5" << 1 << 0;
    QTest::newRow("enter refused") << 10 << 999 << "42" << A::Key << "Enter"
                                   << "42" << 42 << 1;
    QTest::newRow("backspace edits") << 10 << 999 << "42" << A::Key << "Backspace"
                                     << "4" << 4 << 0;
    QTest::newRow("paste not filtered") << 1 << 999 << "" << A::Paste << "a b!"
                                        << "a b!" << 1 << 0;

    // Reading Value: a 32-bit integer, unlimited; any other text is MinValue.
    QTest::newRow("below minimum read as is") << 10 << 999 << "5" << A::Type << ""
                                              << "5" << 5 << 0;
    QTest::newRow("leading zeros") << 1 << 999 << "0254" << A::Type << ""
                                   << "0254" << 254 << 0;
    QTest::newRow("leading spaces") << 1 << 999 << "  42" << A::Type << ""
                                    << "  42" << 42 << 0;
    QTest::newRow("trailing space is not a number") << 1 << 999 << "42 " << A::Type << ""
                                                    << "42 " << 1 << 0;
    QTest::newRow("dollar hex") << 1 << 999 << "$1F" << A::Type << ""
                                << "$1F" << 31 << 0;
    QTest::newRow("0x hex any case") << 1 << 999 << "0X1f" << A::Type << ""
                                     << "0X1f" << 31 << 0;
    QTest::newRow("signed x hex") << 1 << 999 << "-x10" << A::Type << ""
                                  << "-x10" << -16 << 0;
    QTest::newRow("beyond 32 bits") << 10 << 999 << "2147483648" << A::Type << ""
                                    << "2147483648" << 10 << 0;
    QTest::newRow("hex beyond 32 bits") << 10 << 999 << "0x80000000" << A::Type << ""
                                        << "0x80000000" << 10 << 0;
    QTest::newRow("empty") << 10 << 999 << "" << A::Type << ""
                           << "" << 10 << 0;

    // Leaving the field: only an integer outside the limits becomes the nearer limit.
    QTest::newRow("focus out below") << 10 << 999 << "5" << A::FocusOut << ""
                                     << "10" << 10 << 0;
    QTest::newRow("focus out above") << 10 << 999 << "1000" << A::FocusOut << ""
                                     << "999" << 999 << 0;
    QTest::newRow("focus out negative") << 1 << 999 << "-5" << A::FocusOut << ""
                                        << "1" << 1 << 0;
    QTest::newRow("focus out hex above") << 10 << 999 << "$FFF" << A::FocusOut << ""
                                         << "999" << 999 << 0;
    QTest::newRow("focus out keeps leading zeros") << 1 << 999 << "05" << A::FocusOut << ""
                                                   << "05" << 5 << 0;
    QTest::newRow("focus out keeps sign") << 10 << 999 << "+20" << A::FocusOut << ""
                                          << "+20" << 20 << 0;
    QTest::newRow("focus out keeps empty") << 1 << 999 << "" << A::FocusOut << ""
                                           << "" << 1 << 0;
    QTest::newRow("focus out keeps non-number") << 1 << 999 << "2.54" << A::FocusOut << ""
                                                << "2.54" << 1 << 0;

    // Stepping: Value plus or minus the increment, limited, in plain decimal.
    QTest::newRow("up key") << 1 << 999 << "254" << A::Key << "Up"
                            << "255" << 255 << 0;
    QTest::newRow("down key plain form") << 1 << 999 << "0254" << A::Key << "Down"
                                         << "253" << 253 << 0;
    QTest::newRow("up at maximum") << 1 << 999 << "999" << A::Key << "Up"
                                   << "999" << 999 << 0;
    QTest::newRow("down at minimum") << 10 << 999 << "10" << A::Key << "Down"
                                     << "10" << 10 << 0;
    QTest::newRow("up from below range") << 10 << 999 << "5" << A::Key << "Up"
                                         << "10" << 10 << 0;
    QTest::newRow("up from non-number") << 10 << 999 << "abc" << A::Key << "Up"
                                        << "11" << 11 << 0;
    QTest::newRow("up from far above range") << 10 << 999 << "2147483647" << A::Key << "Up"
                                             << "999" << 999 << 0;
    QTest::newRow("up arrow button") << 10 << 999 << "10" << A::ArrowUp << ""
                                     << "11" << 11 << 0;
    QTest::newRow("down arrow button") << 1 << 999 << "254" << A::ArrowDown << ""
                                       << "253" << 253 << 0;
    QTest::newRow("page up does nothing") << 1 << 999 << "0254" << A::Key << "PageUp"
                                          << "0254" << 254 << 0;
    QTest::newRow("page down does nothing") << 1 << 999 << "0254" << A::Key << "PageDown"
                                            << "0254" << 254 << 0;
    QTest::newRow("wheel does nothing") << 1 << 999 << "05" << A::Wheel << ""
                                        << "05" << 5 << 0;

    // Writing Value: limited, plain decimal.
    QTest::newRow("set below") << 10 << 999 << "" << A::SetValue << "5"
                               << "10" << 10 << 0;
    QTest::newRow("set above") << 1 << 999 << "" << A::SetValue << "1234"
                               << "999" << 999 << 0;
    QTest::newRow("set within") << 1 << 999 << "" << A::SetValue << "254"
                                << "254" << 254 << 0;
}

void TestSpinEdit::rules() {
    QFETCH(int, minValue);
    QFETCH(int, maxValue);
    QFETCH(QString, start);
    QFETCH(Action, action);
    QFETCH(QString, argument);
    QFETCH(QString, text);
    QFETCH(int, value);
    QFETCH(int, refused);

    field_->setMinValue(minValue);
    field_->setMaxValue(maxValue);
    field_->setText(start);
    field_->lineEdit()->end(false);
    QSignalSpy refusals(field_, &TSpinEdit::keyRefused);

    switch (action) {
        case Action::Type:
            typeText(field_, argument);
            break;
        case Action::Key:
            QTest::keyClick(field_, keyNamed(argument));
            break;
        case Action::FocusOut:
            other_->setFocus();
            QTRY_VERIFY(other_->hasFocus());
            break;
        case Action::ArrowUp:
            QTest::mouseClick(field_, Qt::LeftButton, {},
                              field_->arrowCentre(QStyle::SC_SpinBoxUp));
            break;
        case Action::ArrowDown:
            QTest::mouseClick(field_, Qt::LeftButton, {},
                              field_->arrowCentre(QStyle::SC_SpinBoxDown));
            break;
        case Action::Paste:
            QGuiApplication::clipboard()->setText(argument);
            QTest::keyClick(field_, Qt::Key_V, Qt::ControlModifier);
            break;
        case Action::Wheel: {
            const QPoint centre = field_->rect().center();
            QWheelEvent wheel(centre, field_->mapToGlobal(centre), {}, QPoint(0, 120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(field_, &wheel);
            break;
        }
        case Action::SetValue:
            field_->setValue(argument.toInt());
            break;
    }

    QCOMPARE(field_->Text(), text);
    QCOMPARE(field_->Value(), value);
    QCOMPARE(refusals.count(), refused);
}

void TestSpinEdit::takesFocusFromClicksAndAlwaysSteps() {
    QCOMPARE(field_->focusPolicy(), Qt::StrongFocus);
    QCOMPARE(field_->Increment(), 1);
    // Both arrows stay live at the limits and on any text: they step from Value.
    field_->setMinValue(1);
    field_->setMaxValue(999);
    for (const char* text : {"999", "1", "abc", ""}) {
        field_->setText(text);
        QCOMPARE(field_->stepEnabled(),
                 QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled);
    }
}

// Another window coming to the front, or a context menu, takes the focus from the window,
// not from the field: the field is left only when another control takes the focus.
void TestSpinEdit::keepsItsTextWhenOnlyTheWindowLosesFocus() {
    field_->setMinValue(10);
    field_->setMaxValue(999);
    for (const Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason}) {
        field_->setText(QStringLiteral("1000"));
        QFocusEvent focusOut(QEvent::FocusOut, reason);
        QApplication::sendEvent(field_, &focusOut);
        QCOMPARE(field_->Text(), QStringLiteral("1000"));
    }
    QFocusEvent toAnotherControl(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(field_, &toAnotherControl);
    QCOMPARE(field_->Text(), QStringLiteral("999"));
}

void TestSpinEdit::tellsEveryChangeOfItsText() {
    field_->setText(QStringLiteral("9"));
    QSignalSpy changes(field_, &TSpinEdit::textChanged);
    field_->setText(QString());
    QTest::keyClicks(field_, "05");  // typed, one character at a time
    field_->stepBy(1);
    field_->setText(QStringLiteral("x"));
    QStringList seen;
    for (const QList<QVariant>& change : changes)
        seen << change.at(0).toString();
    QCOMPARE(seen, (QStringList{"", "0", "05", "6", "x"}));
}

QTEST_MAIN(TestSpinEdit)
#include "tst_spin_edit.moc"
