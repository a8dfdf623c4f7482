#include "platform/qt/spin_edit.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>
#include <algorithm>
#include <cstdint>

#include "platform/core/number_text.h"

namespace plotwick::platform {

namespace {

// The characters typing accepts: the sign characters, the digits, the decimal separator
// (always the full stop: the conversion reads the full stop whatever the locale) and the
// control characters other than Enter, which carry Backspace and the editing shortcuts.
bool isAcceptedCharacter(QChar c) {
    const char16_t u = c.unicode();
    if (u == u'\r' || u == u'\n')
        return false;
    if (u < 0x20 || u == 0x7F)
        return true;
    return u == u'+' || u == u'-' || u == u'.' || (u >= u'0' && u <= u'9');
}

bool isAcceptedText(const QString& text) {
    return std::all_of(text.begin(), text.end(), isAcceptedCharacter);
}

}  // namespace

TSpinEdit::TSpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
    // The text stays as typed: no correction, no signal per keystroke that could reformat.
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setKeyboardTracking(false);
    setAccelerated(false);
    setFocusPolicy(Qt::StrongFocus);
    connect(lineEdit(), &QLineEdit::textChanged, this, &TSpinEdit::textChanged);
}

QString TSpinEdit::Text() const {
    return lineEdit()->text();
}

void TSpinEdit::setText(const QString& text) {
    lineEdit()->setText(text);
}

std::int32_t TSpinEdit::Value() const {
    const QByteArray utf8 = Text().toUtf8();
    return parseInteger32(std::string_view(utf8.constData(), std::size_t(utf8.size())))
        .value_or(minValue_);
}

void TSpinEdit::setValue(std::int32_t value) {
    setText(QString::number(limited(value)));
}

void TSpinEdit::stepBy(int steps) {
    setValue(limited(std::int64_t(Value()) + std::int64_t(steps) * increment_));
}

QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const {
    return StepUpEnabled | StepDownEnabled;
}

void TSpinEdit::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Up:
            stepBy(1);
            event->accept();
            return;
        case Qt::Key_Down:
            stepBy(-1);
            event->accept();
            return;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // Paging would step by ten; the field steps by its increment only.
            event->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            refuse();
            event->accept();
            return;
        default:
            break;
    }
    // A key held with Ctrl, Alt or Meta is a shortcut (paste, undo ...), not a typed
    // character: on the platform it arrives as a control character or not at all.
    const bool shortcut =
        (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
    if (!shortcut && !event->text().isEmpty() && !isAcceptedText(event->text())) {
        refuse();
        event->accept();
        return;
    }
    QAbstractSpinBox::keyPressEvent(event);
}

void TSpinEdit::inputMethodEvent(QInputMethodEvent* event) {
    // Text composed by an input method is typed text too (full-width digits are refused).
    if (!isAcceptedText(event->commitString())) {
        refuse();
        QInputMethodEvent withoutCommit(event->preeditString(), event->attributes());
        QAbstractSpinBox::inputMethodEvent(&withoutCommit);
        return;
    }
    QAbstractSpinBox::inputMethodEvent(event);
}

void TSpinEdit::wheelEvent(QWheelEvent* event) {
    event->ignore();
}

void TSpinEdit::focusOutEvent(QFocusEvent* event) {
    QAbstractSpinBox::focusOutEvent(event);
    // The rule is for leaving the field for another control; another window coming to the
    // front or a context menu opening leaves the focus where it is.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    commitText();
}

void TSpinEdit::commitText() {
    // Only an integer outside the limits is corrected; any other text (leading zeros, a sign,
    // an empty field, letters) stays as typed. A text that is not an integer reads as
    // MinValue(), which is always within the limits, so it is never replaced.
    const std::int32_t value = Value();
    if (limited(value) != value)
        setValue(value);
    emit committed();
}

std::int32_t TSpinEdit::limited(std::int64_t value) const {
    const std::int64_t lowest = maxValue_ < minValue_ ? INT32_MIN : minValue_;
    const std::int64_t highest = maxValue_ < minValue_ ? INT32_MAX : maxValue_;
    return std::int32_t(std::clamp<std::int64_t>(value, lowest, highest));
}

void TSpinEdit::refuse() {
    QApplication::beep();
    emit keyRefused();
}

}  // namespace plotwick::platform
