// The window's keys: Ctrl+O opens, Enter in the output name and Ctrl+Enter anywhere convert.
// A command run from a key moves no focus, so the field that has it is first committed as
// leaving it would commit it: an aperture typed above 999 is 999 before Convert reads it.

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <functional>

#include "Unit1.h"
#include "platform/qt/application.h"

namespace plotwick {

namespace {

QAction* keyAction(QWidget& window, const char* name, const QList<QKeySequence>& keys) {
    auto* action = new QAction(&window);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    window.addAction(action);
    return action;
}

}  // namespace

void TMainForm::createKeys() {
    OpenAction = keyAction(*this, "OpenAction", {QKeySequence(Qt::CTRL | Qt::Key_O)});
    ConvertAction = keyAction(
        *this, "ConvertAction",
        {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    connect(OpenAction, &QAction::triggered, this,
            [this] { runFromKey([this] { Button1Click(); }); });
    connect(ConvertAction, &QAction::triggered, this,
            [this] { runFromKey([this] { Button2Click(); }); });
    connect(Edit1, &QLineEdit::returnPressed, this, [this] {
        if (ConvertAction->isEnabled())
            ConvertAction->trigger();
    });
}

void TMainForm::commitFocusedField() {
    for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        if (auto* field = qobject_cast<platform::TSpinEdit*>(widget)) {
            field->commitText();
            return;
        }
    }
}

void TMainForm::runFromKey(const std::function<void()>& command) {
    commitFocusedField();
    platform::runGuarded(command);
}

}  // namespace plotwick
