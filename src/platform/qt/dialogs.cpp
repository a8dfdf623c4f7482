#include "platform/qt/dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

#include "platform/qt/application.h"
#include "platform/qt/modal_host.h"
#include "platform/qt/picture.h"
#include "platform/qt/picture_preview.h"

namespace plotwick::platform {

namespace {

QString captionOf(TMsgDlgType type) {
    switch (type) {
        case TMsgDlgType::mtError:
            return QStringLiteral("エラー");
        case TMsgDlgType::mtConfirmation:
            return QStringLiteral("確認");
        case TMsgDlgType::mtCustom:
            break;
    }
    return applicationTitle();
}

QMessageBox::Icon iconOf(TMsgDlgType type) {
    switch (type) {
        case TMsgDlgType::mtError:
            return QMessageBox::Critical;
        case TMsgDlgType::mtConfirmation:
            return QMessageBox::Question;
        case TMsgDlgType::mtCustom:
            break;
    }
    return QMessageBox::NoIcon;
}

QString textOf(TMsgDlgBtn button) {
    switch (button) {
        case TMsgDlgBtn::mbYes:
            return QStringLiteral("はい(&Y)");
        case TMsgDlgBtn::mbNo:
            return QStringLiteral("いいえ(&N)");
        case TMsgDlgBtn::mbOK:
            break;
    }
    return QStringLiteral("OK");
}

QMessageBox::ButtonRole roleOf(TMsgDlgBtn button) {
    switch (button) {
        case TMsgDlgBtn::mbYes:
            return QMessageBox::YesRole;
        case TMsgDlgBtn::mbNo:
            return QMessageBox::NoRole;
        case TMsgDlgBtn::mbOK:
            break;
    }
    return QMessageBox::AcceptRole;
}

TModalResult resultOf(TMsgDlgBtn button) {
    switch (button) {
        case TMsgDlgBtn::mbYes:
            return TModalResult::mrYes;
        case TMsgDlgBtn::mbNo:
            return TModalResult::mrNo;
        case TMsgDlgBtn::mbOK:
            break;
    }
    return TModalResult::mrOK;
}

}  // namespace

TModalResult MessageDlg(const QString& text, TMsgDlgType type,
                        std::initializer_list<TMsgDlgBtn> buttons, TMsgDlgBtn defaultButton) {
    // No parent: the box is centred on the screen and is modal to the whole application.
    QMessageBox box(iconOf(type), captionOf(type), text, QMessageBox::NoButton);
    box.setTextFormat(Qt::PlainText);

    struct Added {
        QPushButton* widget;
        TMsgDlgBtn button;
    };
    std::vector<Added> added;
    for (TMsgDlgBtn button : buttons) {
        QPushButton* widget = box.addButton(textOf(button), roleOf(button));
        added.push_back({widget, button});
        if (button == defaultButton)
            box.setDefaultButton(widget);
        // Without a Cancel button, No is what Escape and the close button answer.
        if (button == TMsgDlgBtn::mbNo)
            box.setEscapeButton(widget);
    }

    modalHost().exec(box);

    for (const Added& entry : added)
        if (box.clickedButton() == entry.widget)
            return resultOf(entry.button);
    return TModalResult::mrNone;
}

void ShowErrorBox(const QString& text) {
    MessageDlg(text, TMsgDlgType::mtError, {TMsgDlgBtn::mbYes}, TMsgDlgBtn::mbYes);
}

bool AskYesNo(const QString& text) {
    return MessageDlg(text, TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo},
                      TMsgDlgBtn::mbYes) == TModalResult::mrYes;
}

void ShowPlainBox(const QString& text) {
    MessageDlg(text, TMsgDlgType::mtCustom, {TMsgDlgBtn::mbYes}, TMsgDlgBtn::mbYes);
}

namespace {

// Opens the dialog at the previous name, in its folder, when there is one; else in
// initialDir (where the system chooses when that is empty too).
void placeAt(QFileDialog& dialog, const QString& fileName, const QString& initialDir) {
    if (!fileName.isEmpty()) {
        const QFileInfo previous(fileName);
        dialog.setDirectory(previous.absolutePath());
        dialog.selectFile(previous.fileName());
    } else if (!initialDir.isEmpty()) {
        dialog.setDirectory(initialDir);
    }
}

void setFilters(QFileDialog& dialog, const QStringList& filters) {
    if (filters.isEmpty())
        return;
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.first());
}

QString chosenFile(const QFileDialog& dialog) {
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

}  // namespace

bool TOpenPictureDialog::Execute() {
    QFileDialog dialog(nullptr, Title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(DefaultExt);
    setFilters(dialog, Filter.isEmpty() ? TPicture::fileFilters() : Filter);
    placeAt(dialog, FileName, InitialDir);

    // The preview pane stands to the right of Qt's own widgets, over all their rows.
    auto* preview = new PicturePreview(&dialog);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1);
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview, &PicturePreview::showFile);

    if (modalHost().exec(dialog) != QDialog::Accepted)
        return false;
    const QString chosen = chosenFile(dialog);
    if (chosen.isEmpty())
        return false;
    FileName = chosen;
    return true;
}

bool TSaveDialog::Execute() {
    QFileDialog dialog(nullptr, Title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(DefaultExt);
    setFilters(dialog, Filter);
    placeAt(dialog, FileName, InitialDir);

    if (modalHost().exec(dialog) != QDialog::Accepted)
        return false;
    const QString chosen = chosenFile(dialog);
    if (chosen.isEmpty())
        return false;
    FileName = chosen;
    return true;
}

}  // namespace plotwick::platform
