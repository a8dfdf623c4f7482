#pragma once

// A modal host for tests: shows each dialog without a modal loop, records what the user
// would see, and answers it with the next scripted answer. A dialog that arrives with no
// answer left, or that an answer does not close, is rejected and counted as unanswered, so
// a test never waits on a modal loop.

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <deque>
#include <functional>
#include <vector>

#include "platform/qt/modal_host.h"

namespace plotwick::testing {

// What one dialog showed.
struct SeenDialog {
    QString className;
    QString caption;
    QString text;  // a message box's text
    Qt::TextFormat textFormat = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;  // a message box's button texts, in their order
    QString defaultButton;
    QRect frame;       // where it stood on the screen
    QSize clientSize;  // its size inside the frame, which is the window manager's
    // A message box's text: its face, and whether it is wrapped.
    QFont textFont;
    bool textWraps = false;
};

class ScriptedModalHost final : public platform::ModalHost {
  public:
    using Answer = std::function<void(QDialog&)>;

    // Puts itself in place of the real host for its lifetime.
    ScriptedModalHost() : scope_(*this) {}

    void expect(Answer answer) { answers_.push_back(std::move(answer)); }

    int exec(QDialog& dialog) override {
        dialog.show();
        seen_.push_back(describe(dialog));
        if (answers_.empty()) {
            ++unanswered_;
            dialog.reject();
            return dialog.result();
        }
        Answer answer = std::move(answers_.front());
        answers_.pop_front();
        answer(dialog);
        // A mnemonic key clicks its button after a short animation.
        if (!QTest::qWaitFor([&] { return !dialog.isVisible(); }, 2000)) {
            ++unanswered_;
            dialog.reject();
        }
        return dialog.result();
    }

    const std::vector<SeenDialog>& seen() const { return seen_; }
    int unanswered() const { return unanswered_; }
    int answersLeft() const { return int(answers_.size()); }

  private:
    static SeenDialog describe(QDialog& dialog) {
        SeenDialog seen;
        seen.className = QString::fromLatin1(dialog.metaObject()->className());
        seen.caption = dialog.windowTitle();
        seen.frame = dialog.frameGeometry();
        seen.clientSize = dialog.size();
        if (auto* label = dialog.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            seen.textFont = label->font();
            seen.textWraps = label->wordWrap();
        }
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
            seen.text = box->text();
            seen.textFormat = box->textFormat();
            seen.icon = box->icon();
            for (QAbstractButton* button : box->buttons())
                seen.buttons << button->text();
            if (box->defaultButton())
                seen.defaultButton = box->defaultButton()->text();
        }
        return seen;
    }

    platform::ScopedModalHost scope_;
    std::deque<Answer> answers_;
    std::vector<SeenDialog> seen_;
    int unanswered_ = 0;
};

// Answers: a key on the dialog, a click on the button with `text`, the window's close
// button.
inline ScriptedModalHost::Answer pressKey(Qt::Key key,
                                          Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return [key, modifiers](QDialog& dialog) { QTest::keyClick(&dialog, key, modifiers); };
}

inline ScriptedModalHost::Answer clickButton(const QString& text) {
    return [text](QDialog& dialog) {
        for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
            if (button->text() == text && button->isVisible()) {
                button->click();
                return;
            }
    };
}

inline ScriptedModalHost::Answer closeWindow() {
    return [](QDialog& dialog) { dialog.close(); };
}

}  // namespace plotwick::testing
