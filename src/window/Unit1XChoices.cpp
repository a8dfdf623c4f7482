// The RS-274X form's choices in the window: the row of controls right of CheckBox1 (layer,
// side, mirroring, negative, real attributes), their enabled states, the side's effect on
// mirroring, and the choices and the maker's name that a conversion takes from them.

#include <QRect>
#include <QSignalBlocker>
#include <QVariant>
#include <algorithm>

#include "Unit1.h"
#include "creation_date.h"

namespace plotwick {

namespace {

// The row's user-visible texts, all in this one place. A Japanese board house speaks of
// シルク, 銅箔 and ソルダーレジスト, and of the 表面 and 裏面 of the board.
struct LayerText {
    conversion::Layer layer;
    const char16_t* caption;
};
constexpr LayerText kLayerTexts[] = {
    {conversion::Layer::legend, u"シルク"},
    {conversion::Layer::copper, u"銅箔"},
    {conversion::Layer::soldermask, u"ソルダーレジスト"},
    {conversion::Layer::other, u"その他"},
};
struct SideText {
    conversion::Side side;
    const char16_t* caption;
};
constexpr SideText kSideTexts[] = {
    {conversion::Side::top, u"表面"},
    {conversion::Side::bottom, u"裏面"},
};
constexpr char16_t kLayerTip[] = u"基板のどの層の絵か（ファイルの .FileFunction に書きます）";
constexpr char16_t kSideTip[] = u"表面は部品面、裏面ははんだ面。裏面を選ぶと左右反転が付きます";
constexpr char16_t kMirrorCaption[] = u"左右反転";
constexpr char16_t kMirrorTip[] =
    u"絵を左右に反転します。ガーバーはどの層も表から見た向きなので、裏面の絵は反転が要ります";
constexpr char16_t kNegativeCaption[] = u"白黒反転";
constexpr char16_t kNegativeTip[] = u"絵の枠の中の白い画素を描き、黒い画素を抜きます";
constexpr char16_t kAttributesCaption[] = u"X2属性";
constexpr char16_t kAttributesTip[] =
    u"ファイル属性を %TF 文で書きます。外すと、どの読み手も受け付けるコメント "
    u"(G04 #@! TF...) で書きます";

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

platform::TCheckBox* checkBox(QWidget* parent, const char* name, const char16_t* caption,
                              const char16_t* tip) {
    auto* control = new platform::TCheckBox(QString::fromUtf16(caption), parent);
    control->setObjectName(QString::fromLatin1(name));
    control->setToolTip(QString::fromUtf16(tip));
    control->setFocusPolicy(Qt::StrongFocus);
    return control;
}

platform::TComboBox* comboBox(QWidget* parent, const char* name, const char16_t* tip) {
    auto* control = new platform::TComboBox(parent);
    control->setObjectName(QString::fromLatin1(name));
    control->setToolTip(QString::fromUtf16(tip));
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
    ComboBox1 = comboBox(Panel1, "ComboBox1", kLayerTip);
    for (const LayerText& text : kLayerTexts)
        ComboBox1->addItem(QString::fromUtf16(text.caption), int(text.layer));
    ComboBox2 = comboBox(Panel1, "ComboBox2", kSideTip);
    for (const SideText& text : kSideTexts)
        ComboBox2->addItem(QString::fromUtf16(text.caption), int(text.side));
    CheckBox2 = checkBox(Panel1, "CheckBox2", kMirrorCaption, kMirrorTip);
    CheckBox3 = checkBox(Panel1, "CheckBox3", kNegativeCaption, kNegativeTip);
    CheckBox4 = checkBox(Panel1, "CheckBox4", kAttributesCaption, kAttributesTip);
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
    CheckBox2->setChecked(xChoices().side == conversion::Side::bottom);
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
    return conversion::Provenance{"Plotwick", kVersion, creationDate()};
}

}  // namespace plotwick
