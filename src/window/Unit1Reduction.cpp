// The one-bit reduction of a picture that is not one-bit, in the window: opening such a
// picture (its grey levels kept, so that a change of method is drawn again at once), the
// row in Panel2 that chooses the method and the threshold, the choice between the one-bit
// picture and its original on the display, and the row's settings.

#include <QFileInfo>
#include <QImage>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include "Unit1.h"
#include "Unit1Progress.h"
#include "conversion/minimum_width.h"
#include "conversion/progress.h"
#include "file_names.h"
#include "platform/core/errors.h"
#include "platform/core/file_system_seam.h"
#include "platform/core/messages.h"
#include "platform/core/number_text.h"
#include "platform/core/one_bit_format.h"
#include "platform/core/path_text.h"
#include "platform/decode/open_picture.h"
#include "platform/decode/picture_kind.h"
#include "platform/qt/application.h"
#include "platform/qt/message_text.h"
#include "window_layout.h"

namespace plotwick {

namespace {

// The row's methods, in the order the list shows them, with the words the settings file
// keeps them in.
struct MethodItem {
    const char* word;
    conversion::ReductionMethod method;
    bool automatic;
    std::string (*caption)();
};
constexpr MethodItem kMethods[] = {
    {"auto", conversion::ReductionMethod::threshold, true, messages::reductionAutomatic},
    {"threshold", conversion::ReductionMethod::threshold, false, messages::reductionThreshold},
    {"ordered", conversion::ReductionMethod::ordered, false, messages::reductionOrdered},
    {"diffusion", conversion::ReductionMethod::diffusion, false, messages::reductionDiffusion},
    {"halftone", conversion::ReductionMethod::halftone, false, messages::reductionHalftone},
};
constexpr int kThresholdItem = 1;
constexpr int kDefaultThreshold = 128;
constexpr char kData[] = "DATA";

// The pitch of the field's text in millimetres; nothing for a text that is no number above 0.
std::optional<double> fieldPitch(const QString& fieldText) {
    const std::optional<long double> value =
        platform::parseExtended("0." + fieldText.toStdString());
    if (!value || !(*value > 0) || !std::isfinite(double(*value)))
        return std::nullopt;
    return double(*value);
}

// The memory the system could give this program now without swapping, in bytes: Linux's
// MemAvailable; the machine's memory where that cannot be read.
std::uint64_t availableMemoryBytes() {
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    while (std::getline(meminfo, line)) {
        std::istringstream fields(line);
        std::string name;
        std::uint64_t kilobytes = 0;
        if (fields >> name >> kilobytes && name == "MemAvailable:")
            return kilobytes * 1024;
    }
    return platform::seam::physicalMemoryBytes();
}

// The grey levels as an image for the display, sharing their bytes: the picture keeps them
// alive as long as the image lives.
QImage imageOf(const std::shared_ptr<platform::GreyPicture>& grey) {
    const platform::PictureFacts& facts = grey->facts();
    if (facts.width <= 0 || facts.height <= 0)
        return {};
    auto* keeper = new std::shared_ptr<platform::GreyPicture>(grey);
    return QImage(
        grey->row(0).data(), facts.width, facts.height, qsizetype(facts.width),
        QImage::Format_Grayscale8,
        [](void* kept) { delete static_cast<std::shared_ptr<platform::GreyPicture>*>(kept); },
        keeper);
}

bool takesTheOneBitBmpWay(const QString& fileName) {
    const QString extension = QFileInfo(fileName).suffix().toLower();
    return extension == QLatin1String("ico") || extension == QLatin1String("emf") ||
           extension == QLatin1String("wmf");
}

}  // namespace

void TMainForm::createReductionRow() {
    Label7 = new platform::TLabel(platform::qtText(messages::reductionLabel()), Panel2);
    Label7->setObjectName(QStringLiteral("Label7"));
    ComboBox3 = new platform::TComboBox(Panel2);
    ComboBox3->setObjectName(QStringLiteral("ComboBox3"));
    ComboBox3->setToolTip(platform::qtText(messages::reductionTip()));
    ComboBox3->setFocusPolicy(Qt::StrongFocus);
    for (const MethodItem& item : kMethods)
        ComboBox3->addItem(platform::qtText(item.caption()));
    Label8 = new platform::TLabel(platform::qtText(messages::reductionThreshold()), Panel2);
    Label8->setObjectName(QStringLiteral("Label8"));
    TrackBar1 = new platform::TTrackBar(Qt::Horizontal, Panel2);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setRange(1, 255);
    TrackBar1->setValue(kDefaultThreshold);
    TrackBar1->setToolTip(platform::qtText(messages::thresholdTip()));
    TrackBar1->setFocusPolicy(Qt::StrongFocus);
    Label12 = new platform::TLabel(QString::number(kDefaultThreshold), Panel2);
    Label12->setObjectName(QStringLiteral("Label12"));
    CheckBox5 = new platform::TCheckBox(platform::qtText(messages::showOriginalCheckBox()), Panel2);
    CheckBox5->setObjectName(QStringLiteral("CheckBox5"));
    CheckBox5->setToolTip(platform::qtText(messages::showOriginalTip()));
    CheckBox5->setFocusPolicy(Qt::StrongFocus);

    connect(ComboBox3, &QComboBox::currentIndexChanged, this,
            platform::guarded([this] { ComboBox3Change(); }));
    connect(TrackBar1, &QSlider::valueChanged, this,
            platform::guarded([this] { TrackBar1Change(); }));
    connect(CheckBox5, &QCheckBox::toggled, this, [this] { CheckBox5Click(); });
    // A picture drawn at the pitch (an SVG) is drawn again once a new pitch is committed.
    connect(SpinEdit2, &platform::TSpinEdit::committed, this,
            platform::guarded([this] { drawAgainAtThePitch(); }));
    // The halftone's cells follow the pitch and the minimum.
    connect(SpinEdit2, &platform::TSpinEdit::textChanged, this, platform::guarded([this] {
                if (ComboBox3->currentIndex() == int(std::size(kMethods)) - 1)
                    reduceAgain();
            }));
}

void TMainForm::placeReductionRow() {
    // Left to right from the row's left edge, each as wide as its text needs.
    constexpr int kLeft = 16;
    constexpr int kGap = 8;
    constexpr int kLabelTop = kRowControlTop + 4;
    int left = kLeft;
    const auto place = [&](QWidget* control, int top, int width, int height) {
        control->setGeometry(left, top, width, height);
        left += width + kGap;
    };
    place(Label7, kLabelTop, Label7->sizeHint().width(), 13);
    place(ComboBox3, kRowControlTop, std::max(112, ComboBox3->sizeHint().width()), 21);
    place(Label8, kLabelTop, Label8->sizeHint().width(), 13);
    place(TrackBar1, kRowControlTop, 160, 21);
    left -= kGap - 2;
    place(Label12, kLabelTop, std::max(24, Label12->fontMetrics().horizontalAdvance("255")), 13);
    place(CheckBox5, kRowControlTop + 2, CheckBox5->sizeHint().width(), 17);
}

void TMainForm::enableReductionRow() {
    const bool reducible = grey_ != nullptr && !converting_;
    for (QWidget* control : {static_cast<QWidget*>(Label7), static_cast<QWidget*>(ComboBox3),
                             static_cast<QWidget*>(CheckBox5)})
        control->setEnabled(reducible);
    const int item = ComboBox3->currentIndex();
    const bool thresholds = item == 0 || item == kThresholdItem;
    for (QWidget* control : {static_cast<QWidget*>(Label8), static_cast<QWidget*>(TrackBar1),
                             static_cast<QWidget*>(Label12)})
        control->setEnabled(reducible && thresholds);
}

conversion::Reduction TMainForm::reduction() const {
    const MethodItem& item =
        kMethods[std::clamp(ComboBox3->currentIndex(), 0, int(std::size(kMethods)) - 1)];
    conversion::Reduction chosen;
    chosen.method = item.method;
    if (item.method == conversion::ReductionMethod::threshold && !item.automatic)
        chosen.threshold = std::uint8_t(TrackBar1->value());
    const std::optional<double> pitch = fieldPitch(SpinEdit2->Text());
    chosen.minimumSide = pitch ? conversion::minimumSquareSide(minimumWidth_, *pitch)
                                     .value_or(std::numeric_limits<std::int32_t>::max())
                               : 1;
    return chosen;
}

bool TMainForm::OpenReducedPicture(const QString& fileName) {
    const std::filesystem::path path = platform::pathFromUtf8(fileName.toStdString());
    const platform::decode::PictureKind kind = platform::decode::pictureKindOfFile(path);
    // A file that holds none of the decoders' formats and is named as an icon or a metafile
    // is read as one.
    if (kind == platform::decode::PictureKind::unknown && takesTheOneBitBmpWay(fileName))
        return false;
    const bool bmp = kind == platform::decode::PictureKind::bmp ||
                     QFileInfo(fileName).suffix().toLower() == QLatin1String("bmp");
    const double svgPitch = fieldPitch(SpinEdit2->Text()).value_or(0.254);
    platform::PictureFacts facts;
    try {
        facts = platform::readPictureFacts(path, svgPitch);
    } catch (const platform::EInvalidGraphic& e) {
        // A BMP (or a file named as one) that the decoders cannot read is the BMP reader's to
        // refuse, in its own words.
        if (bmp)
            return false;
        throw platform::EInvalidGraphic(
            messages::pictureCannotBeLoaded(fileName.toStdString(), e.what()));
    }
    if (facts.format == "BMP" && facts.oneBit)
        return false;

    // The grey levels, the one-bit picture and its display must fit in the memory free now;
    // a picture that does not is refused before anything is read or changed.
    const std::uint64_t pixels = std::uint64_t(facts.width) * std::uint64_t(facts.height);
    const std::uint64_t needed = pixels + pixels / 8 * 2;
    const std::uint64_t available = availableMemoryBytes();
    if (needed > available)
        throw platform::EInvalidGraphic(messages::pictureCannotBeLoaded(
            fileName.toStdString(), messages::pixelsExceedMemory(needed, available)));

    // Busy at once, as a conversion is, and after ProgressDelay the progress dialog, whose
    // Cancel ends the reading with ConversionCancelled: nothing has changed until it is read.
    std::shared_ptr<platform::GreyPicture> grey;
    conversion::ReducedPicture reduced;
    try {
        ConversionWatch watch(*this, ConversionWatch::Work::reading);
        std::unique_ptr<platform::GreyRows> rows =
            platform::openGreyRows(path, svgPitch, available);
        conversion::ProgressGreyRows watched(*rows, watch);
        grey = std::make_shared<platform::GreyPicture>(platform::GreyPicture::readWhole(watched));
        reduced = conversion::reduceToOneBit(*grey, reduction());
    } catch (const platform::EInvalidGraphic& e) {
        throw platform::EInvalidGraphic(
            messages::pictureCannotBeLoaded(fileName.toStdString(), e.what()));
    }

    grey_ = grey;
    drawnPitch_ = svgPitch;
    showReducedThreshold(reduced);
    platform::TPicture& picture = Image1->Picture();
    picture.AssignReduced(platform::oneBitFormatOf(grey_->facts()),
                          std::make_shared<const platform::MonoBitmap>(std::move(reduced.picture)),
                          imageOf(grey_));
    picture.ShowOriginal(CheckBox5->isChecked());
    showReductionStatus();
    return true;
}

void TMainForm::drawAgainAtThePitch() {
    // Only a picture drawn at the pitch, and only for a pitch that is new and a number.
    if (!grey_ || grey_->facts().bitsPerPixel != 0 || converting_)
        return;
    const std::optional<double> pitch = fieldPitch(SpinEdit2->Text());
    if (!pitch || *pitch == drawnPitch_)
        return;
    // Opened again as Open opens it, with the row's reduction; a failure leaves the drawing
    // at the pitch before, and says why.
    try {
        if (!OpenReducedPicture(picturePath_))
            return;
    } catch (const conversion::ConversionCancelled&) {
        return;
    }
    showOpenedStatus();
    updateActions();
}

void TMainForm::reduceAgain() {
    if (!grey_)
        return;
    grey_->rewind();
    conversion::ReducedPicture reduced = conversion::reduceToOneBit(*grey_, reduction());
    showReducedThreshold(reduced);
    Image1->Picture().ReplaceReduced(
        std::make_shared<const platform::MonoBitmap>(std::move(reduced.picture)));
    showReductionStatus();
}

void TMainForm::showReducedThreshold(const conversion::ReducedPicture& reduced) {
    // The automatic threshold shows what it found, without taking the row off automatic.
    if (ComboBox3->currentIndex() == 0 && reduced.threshold) {
        const QSignalBlocker quiet(TrackBar1);
        TrackBar1->setValue(*reduced.threshold);
        Label12->setText(QString::number(*reduced.threshold));
    }
}

void TMainForm::showReductionStatus() {
    if (!grey_)
        return;
    const conversion::Reduction chosen = reduction();
    const int item = ComboBox3->currentIndex();
    std::string how = platform::qtText(kMethods[std::size_t(item)].caption()).toStdString();
    if (chosen.method == conversion::ReductionMethod::threshold)
        how += " " + std::to_string(TrackBar1->value());
    ShowStatus(platform::qtText(messages::reducedStatus(grey_->facts().format, how)));
}

void TMainForm::ComboBox3Change() {
    enableReductionRow();
    reduceAgain();
}

void TMainForm::TrackBar1Change() {
    Label12->setText(QString::number(TrackBar1->value()));
    // A threshold the user sets is the threshold method's, not the automatic one.
    if (ComboBox3->currentIndex() != kThresholdItem) {
        const QSignalBlocker quiet(ComboBox3);
        ComboBox3->setCurrentIndex(kThresholdItem);
        enableReductionRow();
    }
    reduceAgain();
}

void TMainForm::CheckBox5Click() {
    Image1->Picture().ShowOriginal(CheckBox5->isChecked());
}

void TMainForm::restoreReduction(const platform::TIniFile& settings) {
    const std::string word = settings.ReadString(kData, "Reduce", "auto");
    int item = 0;
    for (int i = 0; i < int(std::size(kMethods)); ++i) {
        if (word == kMethods[std::size_t(i)].word)
            item = i;
    }
    const int threshold = settings.ReadInteger(kData, "Threshold", kDefaultThreshold);
    const QSignalBlocker quietList(ComboBox3);
    const QSignalBlocker quietBar(TrackBar1);
    ComboBox3->setCurrentIndex(item);
    TrackBar1->setValue(threshold >= 1 && threshold <= 255 ? threshold : kDefaultThreshold);
    Label12->setText(QString::number(TrackBar1->value()));
    enableReductionRow();
}

void TMainForm::storeReduction(platform::TIniFile& settings) const {
    settings.WriteString(kData, "Reduce", kMethods[std::size_t(ComboBox3->currentIndex())].word);
    settings.WriteInteger(kData, "Threshold", TrackBar1->value());
}

}  // namespace plotwick
