// Panel3, the placement and house row: where the picture's frame stands on the board (its
// lower-left corner, Edit2 and Edit3 in millimetres), the board house whose minimum the
// readout checks (ComboBox4), and the warnings a conversion leaves in the status line.

#include <QSignalBlocker>
#include <QVariant>

#include "Unit1.h"
#include "conversion/board_houses.h"
#include "conversion/board_point_text.h"
#include "conversion/coverage.h"
#include "conversion/house_report.h"
#include "file_names.h"
#include "platform/core/creation_date.h"
#include "platform/core/errors.h"
#include "platform/core/ini_file.h"
#include "platform/core/messages.h"
#include "platform/qt/message_text.h"
#include "window_layout.h"

namespace plotwick {

namespace {

constexpr char kData[] = "DATA";

platform::TLabel* rowLabel(QWidget* parent, const char* name, const std::string& text) {
    auto* control = new platform::TLabel(platform::qtText(text), parent);
    control->setObjectName(QString::fromLatin1(name));
    control->setTextFormat(Qt::PlainText);
    return control;
}

platform::TEdit* millimetreEdit(QWidget* parent, const char* name, const std::string& tip) {
    auto* control = new platform::TEdit(parent);
    control->setObjectName(QString::fromLatin1(name));
    control->setToolTip(platform::qtText(tip));
    return control;
}

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

}  // namespace

void TMainForm::createPlacementRow() {
    Label9 = rowLabel(Panel3, "Label9", messages::originLabel());
    Edit2 = millimetreEdit(Panel3, "Edit2", messages::originTip());
    Label10 = rowLabel(Panel3, "Label10", "Y");
    Edit3 = millimetreEdit(Panel3, "Edit3", messages::originTip());
    Label11 = rowLabel(Panel3, "Label11", messages::houseLabel());
    ComboBox4 = new platform::TComboBox(Panel3);
    ComboBox4->setObjectName(QStringLiteral("ComboBox4"));
    ComboBox4->setToolTip(platform::qtText(messages::houseTip()));
    ComboBox4->setFocusPolicy(Qt::StrongFocus);
    ComboBox4->addItem(platform::qtText(messages::noHouse()), QString());
    for (const conversion::BoardHouse& house : conversion::boardHouses())
        ComboBox4->addItem(QString::fromLatin1(house.title.data(), qsizetype(house.title.size())),
                           QString::fromLatin1(house.word.data(), qsizetype(house.word.size())));
    connect(ComboBox4, &QComboBox::currentIndexChanged, this, [this] { applyHouse(); });
    // A name in the layer-named style follows the layer and side the user chooses.
    for (QComboBox* list : {static_cast<QComboBox*>(ComboBox1), static_cast<QComboBox*>(ComboBox2)})
        connect(list, &QComboBox::activated, this, [this] { followChoiceInOutputName(); });
    // The house's rules are the layer's: a new layer takes the house's minimum for it.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] {
        if (house() != nullptr)
            applyHouse();
    });
}

void TMainForm::placePlacementRow() {
    const auto place = [](QWidget* control, int left, int width, int height) {
        control->setGeometry(left, kRowControlTop + (21 - height) / 2, width, height);
    };
    int left = 16;
    for (const auto& [control, width, height] :
         {std::tuple<QWidget*, int, int>{Label9, Label9->sizeHint().width(), 17},
          {Edit2, 72, 21},
          {Label10, Label10->sizeHint().width(), 17},
          {Edit3, 72, 21},
          {Label11, Label11->sizeHint().width(), 17},
          {ComboBox4, std::max(150, ComboBox4->sizeHint().width()), 21}}) {
        place(control, left, width, height);
        left += width + 6;
    }
}

void TMainForm::enablePlacementRow() {
    Panel3->setEnabled(!converting_);
    // The place is the RS-274X form's; the house only sets the minimum, for either form.
    for (QWidget* field : {static_cast<QWidget*>(Label9), static_cast<QWidget*>(Edit2),
                           static_cast<QWidget*>(Label10), static_cast<QWidget*>(Edit3)})
        field->setEnabled(CheckBox1->isChecked());
}

std::optional<conversion::BoardPoint> TMainForm::placement() const {
    const QString x = Edit2->text().trimmed();
    const QString y = Edit3->text().trimmed();
    if (x.isEmpty() && y.isEmpty())
        return std::nullopt;
    const QString place = x + QLatin1Char(',') + y;
    const std::optional<conversion::BoardPoint> point =
        conversion::boardPointOfText(place.toStdString());
    if (!point)
        throw platform::EConvertError(messages::unusableOrigin(place.toStdString()));
    return point;
}

const conversion::BoardHouse* TMainForm::house() const {
    return conversion::boardHouseNamed(ComboBox4->currentData().toString().toStdString());
}

void TMainForm::applyHouse() {
    const conversion::BoardHouse* chosen = house();
    if (chosen == nullptr)
        return;
    const conversion::FeatureRules rules = conversion::houseRulesFor(*chosen, xChoices().layer);
    if (const std::optional<double> minimum = conversion::checkedMinimum(rules))
        setMinimumWidth(*minimum);
    ShowStatus(platform::qtText(houseSummary()), houseCoverageExceeded());
}

std::string TMainForm::houseSummary() const {
    const conversion::BoardHouse* chosen = house();
    if (chosen == nullptr)
        return "";
    conversion::HouseFigures figures = conversion::houseFigures(*chosen, xChoices().layer);
    if (const platform::MonoBitmap* mono = shownMono())
        figures.coverage = conversion::coveredShare(*mono, xChoices().negative, 1, {}, {});
    std::string text = conversion::houseReport(figures);
    // One line in the status bar.
    for (char& c : text) {
        if (c == '\n')
            c = ' ';
    }
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

bool TMainForm::houseCoverageExceeded() const {
    const conversion::BoardHouse* chosen = house();
    const platform::MonoBitmap* mono = shownMono();
    if (chosen == nullptr || mono == nullptr || !chosen->silkscreenCoverageLimit ||
        xChoices().layer != conversion::Layer::legend)
        return false;
    return conversion::coveredShare(*mono, xChoices().negative, 1, {}, {}) >
           *chosen->silkscreenCoverageLimit;
}

const platform::MonoBitmap* TMainForm::shownMono() const {
    const platform::TBitmap* bitmap = Image1->Picture().heldBitmap();
    return bitmap ? bitmap->mono() : nullptr;
}

QString TMainForm::conversionWarnings(const platform::MonoBitmap& picture,
                                      conversion::OutputForm form,
                                      const conversion::XChoices& choices) const {
    std::vector<std::string> warnings;
    if (form == conversion::OutputForm::Rs274X) {
        if (const auto ignored = platform::ignoredSourceDateEpochNow())
            warnings.push_back(messages::ignoredSourceDateEpoch(*ignored));
    }
    const std::uint64_t all = std::uint64_t(picture.width()) * std::uint64_t(picture.height());
    const std::uint64_t dark = conversion::darkPixelCount(picture);
    const bool negative = form == conversion::OutputForm::Rs274X && choices.negative;
    if ((negative ? all - dark : dark) == 0)
        warnings.push_back(messages::emptyLayer());
    if (!readoutPasses_)
        warnings.push_back(messages::belowMinimumInReadout());
    if (houseCoverageExceeded()) {
        const conversion::BoardHouse& chosen = *house();
        warnings.push_back(messages::coverageAboveLimit(
            chosen.title, conversion::coveredShare(picture, choices.negative, 1, {}, {}),
            *chosen.silkscreenCoverageLimit));
    }
    std::string text;
    for (const std::string& warning : warnings)
        text += (text.empty() ? messages::warningPrefix() : std::string(" / ")) + warning;
    return platform::qtText(text);
}

void TMainForm::followChoiceInOutputName() {
    const conversion::XChoices now = xChoices();
    Edit1->setText(followLayerExtension(Edit1->text(), nameChoice_, now));
    nameChoice_ = now;
}

void TMainForm::readPlacement(const platform::TIniFile& settings) {
    nameChoice_ = xChoices();
    Edit2->setText(fromUtf8(settings.ReadString(kData, "X2OriginX", "")));
    Edit3->setText(fromUtf8(settings.ReadString(kData, "X2OriginY", "")));
    // The minimum kept beside it is the one in force, typed or the house's.
    const QSignalBlocker quiet(ComboBox4);
    const int index = ComboBox4->findData(fromUtf8(settings.ReadString(kData, "House", "")));
    ComboBox4->setCurrentIndex(std::max(0, index));
}

void TMainForm::storePlacement(platform::TIniFile& settings) const {
    settings.WriteString(kData, "X2OriginX", Edit2->text().toStdString());
    settings.WriteString(kData, "X2OriginY", Edit3->text().toStdString());
    settings.WriteString(kData, "House", ComboBox4->currentData().toString().toStdString());
}

}  // namespace plotwick
