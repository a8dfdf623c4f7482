#pragma once

// The spin edit of the main window: a text field with two arrow buttons whose text is the
// truth. The conversion reads the pitch field's text as typed and the aperture field's
// integer, so the field never reformats on its own: only writing Value, stepping, and a
// focus change that finds an integer outside the limits replace the text.

#include <QAbstractSpinBox>
#include <QString>
#include <cstdint>

namespace plotwick::platform {

class TSpinEdit : public QAbstractSpinBox {
    Q_OBJECT

  public:
    explicit TSpinEdit(QWidget* parent = nullptr);

    // The text as it stands, never corrected.
    QString Text() const;
    void setText(const QString& text);

    std::int32_t MinValue() const { return minValue_; }
    std::int32_t MaxValue() const { return maxValue_; }
    std::int32_t Increment() const { return increment_; }
    void setMinValue(std::int32_t value) { minValue_ = value; }
    void setMaxValue(std::int32_t value) { maxValue_ = value; }
    void setIncrement(std::int32_t value) { increment_ = value; }

    // The text read as a 32-bit integer (leading spaces, one sign, decimal digits or a
    // hexadecimal number after "$", "x" or "0x"; nothing after). Any other text reads as
    // MinValue(). Not limited to MinValue()..MaxValue().
    std::int32_t Value() const;
    // Limits value to MinValue()..MaxValue() and writes its plain decimal form as the text.
    void setValue(std::int32_t value);

    // Sets Value() to Value() + steps * Increment(), limited to the range, so that the
    // field shows the plain decimal form afterwards. The arrow buttons and Up/Down call it.
    void stepBy(int steps) override;

    // What leaving the field for another control does: an integer outside the limits is
    // replaced by the nearer limit; any other text stays exactly as typed. A command run from
    // a key, which moves no focus, calls it first.
    void commitText();

  signals:
    // A typed character was refused (after the beep). Lets tests see the refusal.
    void keyRefused();
    // The text changed, by typing, stepping, pasting or setText: after every change.
    void textChanged(const QString& text);
    // The text was committed (commitText: the field was left, or a key's command runs), after
    // any correction; whether or not it changed.
    void committed();

  protected:
    // Both arrows always work, whatever the text: they step from Value().
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    // The wheel does nothing; the arrow buttons and keys are the ways to step.
    void wheelEvent(QWheelEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    // Limits value to the range; with the limits crossed (MaxValue < MinValue) only to the
    // 32-bit range.
    std::int32_t limited(std::int64_t value) const;
    void refuse();

    std::int32_t minValue_ = 0;
    std::int32_t maxValue_ = 100;
    std::int32_t increment_ = 1;
};

}  // namespace plotwick::platform
