// The commands behind the three buttons, and a picture dropped onto the window.

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <string_view>
#include <utility>

#include "Unit1.h"
#include "conversion/progress.h"
#include "file_names.h"
#include "platform/core/messages.h"
#include "platform/qt/application.h"
#include "platform/qt/dialogs.h"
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
    platform::TPicture& picture = Image1->Picture();
    picture.LoadFromFile(fileName);
    const QFileInfo opened(fileName);
    pictureFileName_ = opened.fileName();
    pictureFolder_ = QDir::toNativeSeparators(opened.absolutePath());
    // Asking for the bitmap discards an icon or a metafile, so the display goes blank.
    const bool oneBit = picture.discardForBitmap().isMonochromeDib();
    updateActions();
    if (!oneBit)
        platform::ShowErrorBox(platform::qtText(messages::notMonochrome()));
}

void TMainForm::updateActions() {
    const bool idle = !converting_;
    // The panel holds every control the user could change: none takes input while a
    // conversion runs, and each comes back in its own state afterwards.
    Panel1->setEnabled(idle);
    Button2->setEnabled(idle && Image1->Picture().Bitmap().isMonochromeDib());
    enableXChoices();
    enablePlacementRow();
}

void TMainForm::Button2Click() {
    // The name exactly as typed or chosen: no extension is added here.
    const QString fileName = Edit1->text();
    if (fileName.isEmpty()) {
        platform::ShowErrorBox(platform::qtText(messages::outputNameMissing()));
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
    bool written = false;
    try {
        written = WriteGerberFile(fileName, replacing);
    } catch (const conversion::ConversionCancelled&) {
        return;  // the user's own choice: no box, and any file that was there is as it was
    }
    if (written && !lastWarnings_.isEmpty())
        ShowStatus(lastWarnings_, true);
    if (written)
        platform::ShowPlainBox(platform::qtText(messages::conversionDone()));
    else
        platform::ShowErrorBox(platform::qtText(messages::conversionFailed()), refusal_);
}

void TMainForm::Button3Click() {
    offerOutputForm();
    SaveDialog1->InitialDir = folderPart(Edit1->text());
    if (SaveDialog1->Execute())
        Edit1->setText(SaveDialog1->FileName);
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
