// The conversion's inputs taken from the window's controls: the pitch field's text, the
// aperture field's value, the picture shown and the output form chosen.

#include <QByteArray>
#include <string_view>

#include "Unit1.h"
#include "conversion/coordinate_text.h"
#include "conversion/output_form.h"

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

bool TMainForm::WriteGerberFile(const QString& FileName) {
    static const platform::MonoBitmap kEmptyPicture;
    const platform::MonoBitmap* picture = Image1->Picture().Bitmap().mono();
    const QByteArray fileName = FileName.toUtf8();
    const QByteArray pitchText = SpinEdit2->Text().toUtf8();
    const QByteArray pictureName = pictureFileName_.toUtf8();
    platform::MonoBitmapRows rows(picture ? *picture : kEmptyPicture);
    const conversion::GerberJob job{rows, SpinEdit1->Value(), viewOf(pitchText),
                                    viewOf(pictureName)};
    return conversion::writeGerberFileIn(outputForm(), viewOf(fileName), job);
}

conversion::OutputForm TMainForm::outputForm() const {
    return CheckBox1->isChecked() ? conversion::OutputForm::Rs274X : conversion::OutputForm::Rs274D;
}

}  // namespace plotwick
