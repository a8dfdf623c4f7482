// The conversion's inputs taken from the window's controls: the pitch field's text, the
// aperture field's value, the picture shown, the output form chosen and its choices.

#include <QByteArray>
#include <memory>
#include <string_view>
#include <utility>

#include "Unit1.h"
#include "Unit1Progress.h"
#include "conversion/coordinate_text.h"
#include "conversion/output_form.h"
#include "conversion/progress.h"
#include "platform/core/errors.h"
#include "platform/core/file_commit.h"
#include "platform/core/messages.h"
#include "platform/core/path_text.h"
#include "platform/core/temporary_file.h"
#include "platform/qt/file_name_text.h"
#include "platform/qt/message_text.h"

namespace plotwick {

namespace {

std::string_view viewOf(const QByteArray& bytes) {
    return {bytes.constData(), std::size_t(bytes.size())};
}

}  // namespace

std::string TMainForm::CoordinateText(std::int32_t n) {
    if (n <= 0)
        return conversion::coordinateText(n, {});
    const QByteArray pitchText = SpinEdit2->Text().toUtf8();
    return conversion::coordinateText(n, viewOf(pitchText));
}

TMainForm::WriteOutcome TMainForm::WriteGerberFile(const QString& FileName,
                                                   platform::Replacing replacing) {
    const QByteArray fileName = FileName.toUtf8();
    // Read once, before anything else: the picture is kept alive here whatever happens to
    // Image1 meanwhile, and the fields are not read again.
    static const auto kEmptyPicture = std::make_shared<const platform::MonoBitmap>();
    std::shared_ptr<const platform::MonoBitmap> picture = Image1->Picture().Bitmap().sharedMono();
    if (!picture)
        picture = kEmptyPicture;
    const int aperture = SpinEdit1->Value();
    const QByteArray pitchText = SpinEdit2->Text().toUtf8();
    const QByteArray pictureName = pictureFileName_.toUtf8();
    const conversion::OutputForm form = outputForm();
    conversion::XChoices choices = xChoices();
    if (form == conversion::OutputForm::Rs274X)
        choices.origin = placement();
    const conversion::Provenance maker = provenance();
    lastWarnings_ = conversionWarnings(*picture, form, choices);

    ConversionWatch watch(*this);
    platform::MonoBitmapRows rows(*picture);
    const std::filesystem::path output = platform::pathOfFileName(FileName);
    const conversion::GerberJob job{rows,
                                    aperture,
                                    viewOf(pitchText),
                                    viewOf(pictureName),
                                    choices,
                                    maker,
                                    &watch,
                                    platform::spoolFolderFor(output)};
    // A FIFO without a reader, and the flushes to the disk at the end, are waited for as the
    // scan is: under the progress dialog. A Cancel during the flushes comes too late, as one
    // after the last row does: the file is whole, and it is written.
    const platform::KeepWaiting keepWaiting = [&watch] { return watch.look(); };
    const platform::CommitResult result = platform::commitFile(
        output, replacing,
        [&](platform::TextOutput& output) { writeJob_(form, viewOf(fileName), output, job); },
        keepWaiting);
    const QString named = FileName + QStringLiteral(": ");
    if (const auto* written = std::get_if<platform::Written>(&result)) {
        const std::string change = platform::describeOwnerChange(*written);
        return {true, {}, change.empty() ? QString() : named + platform::qtText(change)};
    }
    if (const auto* refused = std::get_if<platform::Refused>(&result)) {
        if (refused->kind == platform::Refused::Kind::waitStopped)
            return {};
        return {false, named + platform::qtText(platform::describeRefusal(*refused)), {}};
    }
    // A write that failed midway is an error, as the output's own errors always were.
    throw platform::EInOutError(std::get<platform::Failed>(result).message);
}

conversion::OutputForm TMainForm::outputForm() const {
    return CheckBox1->isChecked() ? conversion::OutputForm::Rs274X : conversion::OutputForm::Rs274D;
}

}  // namespace plotwick
