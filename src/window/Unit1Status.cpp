// What the status bar says of the pictures and the files the window works with: the picture
// open, a picture that could not be opened, a file just written. The caption stays
// "Plotwick", so this is where the user reads which file is which.

#include <QDir>
#include <QFileInfo>
#include <optional>
#include <string>

#include "Unit1.h"
#include "platform/core/bmp_format.h"
#include "platform/core/grey_picture.h"
#include "platform/core/messages.h"
#include "platform/core/number_text.h"
#include "platform/qt/message_text.h"

namespace plotwick {

namespace {

std::string utf8(const QString& text) {
    return text.toStdString();
}

// The format of what the picture holds, as the status bar names it.
std::string formatText(const platform::TPicture& picture, const platform::GreyPicture* grey) {
    // The file's own format: the one-bit picture shown was made from it.
    if (grey)
        return messages::reducedFormatText(grey->facts());
    switch (picture.kind()) {
        case platform::TPicture::Kind::Icon:
            return messages::iconFormatText();
        case platform::TPicture::Kind::Metafile:
            return messages::metafileFormatText();
        case platform::TPicture::Kind::Bitmap:
        case platform::TPicture::Kind::Empty:
            break;
    }
    const std::optional<platform::BmpFormat>& format = picture.Bitmap().format();
    if (!format)
        return {};
    const std::string_view compression = format->compression == platform::BmpCompression::Rgb
                                             ? std::string_view()
                                             : platform::compressionName(format->compression);
    return messages::bmpFormatText(format->bitCount, compression);
}

}  // namespace

void TMainForm::showOpenedStatus() {
    const platform::TPicture& picture = Image1->Picture();
    const std::optional<platform::BmpFormat>& format = picture.Bitmap().format();
    // A picture whose pixels could not be decoded still has the size its headers give.
    const int width = format ? format->width : picture.Width();
    const int height = format ? format->height : picture.Height();
    const bool sized = width > 0 && height > 0;
    const std::string widthText = sized ? platform::groupedCountText(std::uint64_t(width)) : "";
    const std::string heightText = sized ? platform::groupedCountText(std::uint64_t(height)) : "";
    ShowStatus(platform::qtText(messages::pictureStatus(
        utf8(pictureFileName_), widthText, heightText, formatText(picture, grey_.get()))));
}

void TMainForm::showOpenFailedStatus(const QString& fileName) {
    const QString kept = pictureConvertible() ? pictureFileName_ : QString();
    ShowStatus(platform::qtText(
                   messages::openFailedStatus(utf8(QFileInfo(fileName).fileName()), utf8(kept))),
               true);
}

void TMainForm::showWrittenStatus(const QString& fileName) {
    const QFileInfo written(fileName);
    // A bare name lands in the working folder: the full path says which.
    const QString path = QDir::toNativeSeparators(written.absoluteFilePath());
    const std::string bytes =
        written.isFile() ? platform::groupedCountText(std::uint64_t(written.size())) : "";
    ShowStatus(platform::qtText(messages::writtenStatus(
        utf8(path), written.isFile() ? std::optional<std::string_view>(bytes) : std::nullopt)));
}

}  // namespace plotwick
