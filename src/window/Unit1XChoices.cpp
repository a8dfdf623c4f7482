// The RS-274X form's choices in the window: the row of controls right of CheckBox1 (layer,
// side, mirroring, negative, real attributes), their enabled states, the side's effect on
// mirroring, and the choices and the maker's name that a conversion takes from them.

#include <QRect>
#include <QSignalBlocker>
#include <QVariant>
#include <algorithm>

#include "Unit1.h"
#include "platform/core/creation_date.h"
#include "platform/core/messages.h"
#include "platform/qt/message_text.h"

namespace plotwick {

namespace {

// The row's items, in the order the lists show them.
struct LayerItem {
    conversion::Layer layer;
    std::string (*caption)();
};
constexpr LayerItem kLayerItems[] = {
    {conversion::Layer::legend, messages::layerLegend},
    {conversion::Layer::copper, messages::layerCopper},
    {conversion::Layer::soldermask, messages::layerSoldermask},
    {conversion::Layer::other, messages::layerOther},
};
struct SideItem {
    conversion::Side side;
    std::string (*caption)();
};
constexpr SideItem kSideItems[] = {
    {conversion::Side::top, messages::sideTop},
    {conversion::Side::bottom, messages::sideBottom},
};

// The band the row fills: from x 150 to the panel's right edge at the window's design
// width, between the buttons (bottom 47) and the file name (top 77).
constexpr int kRowLeft = 150;
constexpr int kRowRight = 577;  // exclusive: the panel's width at design
constexpr int kRowTop = 47;
constexpr int kRowHeight = 28;
constexpr int kGap = 8;
constexpr int kMinGap = 2;

// The RS-274X form writes the maker's version; the build gives it.
constexpr char kVersion[] = PLOTWICK_VERSION;

// The control's height within the row: a drop-down list as tall as a spin edit, a check box
// as tall as CheckBox1, both centred on CheckBox1's middle.
QRect rowPlace(QWidget* control, int left) {
    const int height = qobject_cast<QComboBox*>(control) ? 21 : 17;
    const int top = kRowTop + (kRowHeight - height + 1) / 2;
    return QRect(left, top, control->sizeHint().width(), height);
}

platform::TCheckBox* checkBox(QWidget* parent, const char* name, const std::string& caption,
                              const std::string& tip) {
    auto* control = new platform::TCheckBox(platform::qtText(caption), parent);
    control->setObjectName(QString::fromLatin1(name));
    control->setToolTip(platform::qtText(tip));
    control->setFocusPolicy(Qt::StrongFocus);
    return control;
}

platform::TComboBox* comboBox(QWidget* parent, const char* name, const std::string& tip) {
    auto* control = new platform::TComboBox(parent);
    control->setObjectName(QString::fromLatin1(name));
    control->setToolTip(platform::qtText(tip));
    control->setFocusPolicy(Qt::StrongFocus);
    return control;
}

// Selects the item whose data is `value`; a value without an item leaves the list as it is.
void selectData(QComboBox& list, int value) {
    const int index = list.findData(value);
    if (index >= 0)
        list.setCurrentIndex(index);
}

}  // namespace

void TMainForm::createXChoices() {
    ComboBox1 = comboBox(Panel1, "ComboBox1", messages::layerTip());
    for (const LayerItem& item : kLayerItems)
        ComboBox1->addItem(platform::qtText(item.caption()), int(item.layer));
    ComboBox2 = comboBox(Panel1, "ComboBox2", messages::sideTip());
    for (const SideItem& item : kSideItems)
        ComboBox2->addItem(platform::qtText(item.caption()), int(item.side));
    CheckBox2 = checkBox(Panel1, "CheckBox2", messages::mirrorCheckBox(), messages::mirrorTip());
    CheckBox3 =
        checkBox(Panel1, "CheckBox3", messages::negativeCheckBox(), messages::negativeTip());
    CheckBox4 =
        checkBox(Panel1, "CheckBox4", messages::attributesCheckBox(), messages::attributesTip());
    showXChoices(conversion::XChoices{});
    enableXChoices();
}

void TMainForm::placeXChoices() {
    // Left to right, each as wide as its text needs in the face in use, closer together
    // when a wider face would push the last one past the panel's edge. A CheckBox1 wider
    // than its design pushes the row right rather than under it.
    const auto row = rowControls();
    int left = std::max(kRowLeft, CheckBox1->geometry().right() + 1 + kGap);
    int widths = 0;
    for (QWidget* control : row)
        widths += control->sizeHint().width();
    const int spaces = int(row.size()) - 1;
    const int gap = std::clamp((kRowRight - left - widths) / spaces, kMinGap, kGap);
    for (QWidget* control : row) {
        control->setGeometry(rowPlace(control, left));
        left += control->width() + gap;
    }
}

void TMainForm::enableXChoices() {
    const bool enabled = CheckBox1->isChecked();
    for (QWidget* control : rowControls())
        control->setEnabled(enabled);
}

std::array<QWidget*, 5> TMainForm::rowControls() const {
    return {ComboBox1, ComboBox2, CheckBox2, CheckBox3, CheckBox4};
}

void TMainForm::ComboBox2Change() {
    CheckBox2->setChecked(conversion::mirrorsByDefault(xChoices().side));
}

conversion::XChoices TMainForm::xChoices() const {
    conversion::XChoices choices;
    choices.layer = static_cast<conversion::Layer>(ComboBox1->currentData().toInt());
    choices.side = static_cast<conversion::Side>(ComboBox2->currentData().toInt());
    choices.mirror = CheckBox2->isChecked();
    choices.negative = CheckBox3->isChecked();
    choices.x2Attributes = CheckBox4->isChecked();
    return choices;
}

void TMainForm::showXChoices(const conversion::XChoices& choices) {
    selectData(*ComboBox1, int(choices.layer));
    {
        // Mirroring comes from `choices`, not from the side shown.
        const QSignalBlocker quiet(ComboBox2);
        selectData(*ComboBox2, int(choices.side));
    }
    CheckBox2->setChecked(choices.mirror);
    CheckBox3->setChecked(choices.negative);
    CheckBox4->setChecked(choices.x2Attributes);
}

conversion::Provenance TMainForm::provenance() const {
    return conversion::Provenance{"Plotwick", kVersion, platform::creationDateNow()};
}

}  // namespace plotwick
