#include "platform/qt/dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

#include "platform/core/messages.h"
#include "platform/qt/application.h"
#include "platform/qt/message_box.h"
#include "platform/qt/message_text.h"
#include "platform/qt/modal_host.h"
#include "platform/qt/picture.h"
#include "platform/qt/picture_preview.h"

namespace plotwick::platform {

namespace {

// How each button of a box looks and what it answers.
struct ButtonLook {
    std::string text;  // UTF-8
    QMessageBox::ButtonRole role;
    TModalResult result;
};

const ButtonLook& lookOf(TMsgDlgBtn button) {
    static const ButtonLook kYes{messages::yesButton(), QMessageBox::YesRole, TModalResult::mrYes};
    static const ButtonLook kNo{messages::noButton(), QMessageBox::NoRole, TModalResult::mrNo};
    static const ButtonLook kOk{messages::okButton(), QMessageBox::AcceptRole, TModalResult::mrOK};
    switch (button) {
        case TMsgDlgBtn::mbYes:
            return kYes;
        case TMsgDlgBtn::mbNo:
            return kNo;
        case TMsgDlgBtn::mbOK:
            break;
    }
    return kOk;
}

// The caption and icon of each type of box; a custom box is captioned with the title.
QString captionOf(TMsgDlgType type) {
    switch (type) {
        case TMsgDlgType::mtError:
            return qtText(messages::errorCaption());
        case TMsgDlgType::mtConfirmation:
            return qtText(messages::confirmationCaption());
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

}  // namespace

TModalResult MessageDlg(const QString& text, TMsgDlgType type,
                        std::initializer_list<TMsgDlgBtn> buttons, TMsgDlgBtn defaultButton,
                        const QString& informativeText) {
    // No parent: the box is modal to the whole application.
    TMessageBox box(iconOf(type), captionOf(type), text);
    box.setInformativeText(informativeText.toHtmlEscaped());

    struct Added {
        QPushButton* widget;
        TMsgDlgBtn button;
    };
    std::vector<Added> added;
    for (TMsgDlgBtn button : buttons) {
        const ButtonLook& look = lookOf(button);
        QPushButton* widget = box.addButton(qtText(look.text), look.role);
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
            return lookOf(entry.button).result;
    return TModalResult::mrNone;
}

void ShowErrorBox(const QString& text, const QString& reason) {
    MessageDlg(text, TMsgDlgType::mtError, {TMsgDlgBtn::mbYes}, TMsgDlgBtn::mbYes, reason);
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

// Qt's own dialog rather than the desktop's, so that it behaves the same everywhere.
void prepare(QFileDialog& dialog, const TFileDialog& settings, const QStringList& filters) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    setFilters(dialog, filters);
    placeAt(dialog, settings.FileName, settings.InitialDir);
}

// Shows the dialog; on an accepted choice puts it into fileName and returns true, else
// leaves fileName as it was.
bool runAndTake(QFileDialog& dialog, QString& fileName) {
    if (modalHost().exec(dialog) != QDialog::Accepted)
        return false;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty())
        return false;
    fileName = files.first();
    return true;
}

// The open dialog takes a name typed without an extension as typedPictureName() does,
// before Qt looks whether the file exists. (Qt's own default suffix would be added in the
// one case given, and a file system where case matters would not find "small1.BMP" for
// "small1.bmp".)
class PictureOpenDialog final : public QFileDialog {
  public:
    PictureOpenDialog(const QString& title, const QString& extension)
        : QFileDialog(nullptr, title), extension_(extension) {}

    void accept() override {
        const QStringList files = selectedFiles();
        if (files.size() == 1) {
            const QString picture = typedPictureName(files.first(), extension_);
            if (picture != files.first())
                takeName(picture);
        }
        QFileDialog::accept();
    }

  private:
    // Puts `path` in the name field, which Qt reads when it accepts. (selectFile() leaves a
    // field that has the focus as the user typed it.)
    void takeName(const QString& path) {
        if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(path);
        else
            selectFile(path);
    }

    QString extension_;
};

}  // namespace

QString typedPictureName(const QString& typed, const QString& extension) {
    const QFileInfo name(typed);
    if (name.exists() || extension.isEmpty() || name.fileName().isEmpty() ||
        !name.suffix().isEmpty())
        return typed;
    const QString withExtension = typed + u'.' + extension.toLower();
    if (QFileInfo(withExtension).isFile())
        return withExtension;
    const QString wanted = name.fileName() + u'.' + extension;
    const QDir folder = name.dir();
    for (const QString& entry : folder.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0)
            return folder.filePath(entry);
    }
    return typed;
}

bool TOpenPictureDialog::Execute() {
    PictureOpenDialog dialog(Title, DefaultExt);
    prepare(dialog, *this, Filter.isEmpty() ? TPicture::fileFilters() : Filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);

    // The preview pane stands to the right of Qt's own widgets, over all their rows.
    auto* preview = new PicturePreview(&dialog);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1);
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview, &PicturePreview::showFile);

    return runAndTake(dialog, FileName);
}

bool TSaveDialog::Execute() {
    QFileDialog dialog(nullptr, Title);
    prepare(dialog, *this, Filter);
    dialog.setDefaultSuffix(DefaultExt);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);

    return runAndTake(dialog, FileName);
}

}  // namespace plotwick::platform
