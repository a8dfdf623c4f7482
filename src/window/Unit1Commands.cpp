// The commands behind the three buttons, and a picture dropped onto the window.

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <filesystem>
#include <string>
#include <string_view>

#include "Unit1.h"
#include "conversion/progress.h"
#include "file_names.h"
#include "platform/core/messages.h"
#include "platform/qt/application.h"
#include "platform/qt/dialogs.h"
#include "platform/qt/file_name_text.h"
#include "platform/qt/message_text.h"

namespace plotwick {

namespace {

// The one local file a drag carries; empty when it carries none, several, or anything
// that is not a local file.
QString droppedFile(const QMimeData* data) {
    if (!data || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return {};
    return urls.front().toLocalFile();
}

}  // namespace

void TMainForm::Button1Click() {
    // Where the last picture came from, in this run or an earlier one; a folder that has
    // gone since leaves the choice to the system.
    OpenPictureDialog1->FileName.clear();
    OpenPictureDialog1->InitialDir = QFileInfo(pictureFolder_).isDir() ? pictureFolder_ : QString();
    if (!OpenPictureDialog1->Execute())
        return;
    OpenPicture(OpenPictureDialog1->FileName);
}

void TMainForm::OpenPicture(const QString& fileName) {
    const QFileInfo opened(fileName);
    platform::TPicture& picture = Image1->Picture();
    bool reduced = false;
    try {
        reduced = OpenReducedPicture(fileName);
        if (!reduced)
            picture.LoadFromFile(fileName);
    } catch (const conversion::ConversionCancelled&) {
        return;  // the user's own choice: no box, and the picture before stays open
    } catch (const std::exception&) {
        // The default error box says why; the status bar says what stays open.
        showOpenFailedStatus(fileName);
        throw;
    }
    picturePath_ = fileName;
    if (!reduced)
        grey_.reset();
    pictureFileName_ = opened.fileName();
    pictureFolder_ = QDir::toNativeSeparators(opened.absolutePath());
    // Named as it was read, before an icon or a metafile is discarded below.
    showOpenedStatus();
    rememberPicture(fileName);
    if (reduced) {
        updateActions();
        return;
    }
    // Asking for the bitmap discards an icon or a metafile, so the display goes blank.
    const bool oneBit = picture.discardForBitmap().isMonochromeDib();
    updateActions();
    if (!oneBit)
        platform::ShowErrorBox(platform::qtText(messages::notMonochrome()));
}

void TMainForm::updateActions() {
    const bool idle = !converting_;
    // The bands hold every control the user could change: none takes input while a
    // conversion runs, and each comes back in its own state afterwards. The picture takes no
    // drag, wheel or zoom meanwhile either.
    for (QWidget* band : {static_cast<QWidget*>(Panel1), static_cast<QWidget*>(Panel2),
                          static_cast<QWidget*>(Panel3), static_cast<QWidget*>(Image1)})
        band->setEnabled(idle);
    const platform::TBitmap* bitmap = Image1->Picture().heldBitmap();
    const bool shown = bitmap && bitmap->format().has_value();
    for (QAction* zoom : {Image1->ZoomInAction(), Image1->ZoomOutAction(),
                          Image1->NaturalSizeAction(), Image1->FitAction()})
        zoom->setEnabled(idle && shown);
    MenuItem1->setEnabled(idle && shown && bitmap->format()->hasResolution());
    MenuItem2->setEnabled(idle);
    Button2->setEnabled(idle && pictureConvertible());
    OpenAction->setEnabled(Button1->isEnabled() && idle);
    ToolButton2->setEnabled(idle && !recentPictures_.isEmpty());
    ConvertAction->setEnabled(Button2->isEnabled());
    enableXChoices();
    enableReductionRow();
    enablePlacementRow();
}

bool TMainForm::pictureConvertible() const {
    return Image1->Picture().Bitmap().isMonochromeDib();
}

void TMainForm::Button2Click() {
    // The name exactly as typed or chosen: no extension is added here.
    const QString fileName = Edit1->text();
    if (fileName.isEmpty()) {
        platform::ShowErrorBox(platform::qtText(messages::outputNameMissing()));
        return;
    }
    // The picture itself, under this name or another of the same file (a link, a hard
    // link): refused before any question, as the converter refuses it.
    if (isOpenPicture(fileName)) {
        platform::ShowErrorBox(
            platform::qtText(messages::conversionFailed()),
            fileName + QStringLiteral(": ") + platform::qtText(messages::outputIsInput()));
        return;
    }
    // A folder of that name is not asked about: writing it fails below.
    const bool exists = QFileInfo(fileName).isFile();
    if (exists &&
        !platform::AskYesNo(platform::qtText(messages::overwriteQuestion(fileName.toStdString()))))
        return;
    // Only a file the user agreed to lose is replaced; one that appears meanwhile is not.
    const platform::Replacing replacing =
        exists ? platform::Replacing::allowed : platform::Replacing::refused;
    WriteOutcome outcome;
    try {
        outcome = WriteGerberFile(fileName, replacing);
    } catch (const conversion::ConversionCancelled&) {
        return;  // the user's own choice: no box, and any file that was there is as it was
    }
    if (outcome.written) {
        showWrittenStatus(fileName);
        // Where the file went first; a replaced file that changed hands next; what the house
        // would refuse last.
        QStringList status{StatusBar1->message()};
        if (!outcome.ownerChange.isEmpty())
            status << outcome.ownerChange;
        if (!lastWarnings_.isEmpty())
            status << lastWarnings_;
        if (status.size() > 1)
            ShowStatus(status.join(QStringLiteral("  ")), true);
        platform::ShowPlainBox(platform::qtText(messages::conversionDone()));
    } else if (!outcome.refusal.isEmpty()) {
        ShowStatus(outcome.refusal, true);
        platform::ShowErrorBox(platform::qtText(messages::conversionFailed()), outcome.refusal);
    }
}

bool TMainForm::isOpenPicture(const QString& fileName) const {
    if (picturePath_.isEmpty())
        return false;
    // By the file's identity (device and inode), not by its name.
    std::error_code error;
    const std::filesystem::path output = platform::pathOfFileName(fileName);
    const std::filesystem::path picture = platform::pathOfFileName(picturePath_);
    return std::filesystem::exists(output, error) &&
           std::filesystem::equivalent(output, picture, error);
}

void TMainForm::Button3Click() {
    offerOutputForm();
    SaveDialog1->InitialDir = folderPart(Edit1->text());
    if (SaveDialog1->Execute())
        Edit1->setText(SaveDialog1->FileName);
}

void TMainForm::CheckBox1Click() {
    Edit1->setText(nameForForm(Edit1->text(), outputForm()));
}

void TMainForm::offerOutputForm() {
    const conversion::OutputForm form = outputForm();
    // The engine's extension for the form, without its dot: "grb" or "gbr".
    const std::string_view extension = conversion::defaultExtension(form).substr(1);
    SaveDialog1->DefaultExt = QString::fromLatin1(extension.data(), qsizetype(extension.size()));
    const QString strokes = platform::qtText(messages::strokesSaveFilter());
    if (form == conversion::OutputForm::Rs274X)
        SaveDialog1->Filter = {platform::qtText(messages::regionsSaveFilter()), strokes};
    else
        SaveDialog1->Filter = {strokes};
}

void TMainForm::acceptDroppedFiles() {
    setAcceptDrops(true);
    // A text field would take a dropped file as the text of its address; the window opens
    // it instead, wherever on the window it is dropped.
    for (QLineEdit* field : findChildren<QLineEdit*>())
        field->setAcceptDrops(false);
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
    if (converting_ || droppedFile(event->mimeData()).isEmpty())
        return;  // ignored: the cursor says that nothing can be dropped here
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TMainForm::dropEvent(QDropEvent* event) {
    const QString fileName = droppedFile(event->mimeData());
    if (converting_ || fileName.isEmpty())
        return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Opened once the drop is over, so that the program the file came from is not kept
    // waiting while a message box is up.
    OpenPictureLater(fileName);
}

void TMainForm::OpenPictureLater(const QString& fileName) {
    // Not if a conversion has started meanwhile: the picture waits for no one.
    QMetaObject::invokeMethod(this, platform::guarded([this, fileName] {
                                  if (!converting_)
                                      OpenPicture(fileName);
                              }),
                              Qt::QueuedConnection);
}

}  // namespace plotwick
