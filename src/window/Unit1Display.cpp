// The picture shown as it will be written: with RS-274X form's mirroring and negative ticked,
// the display shows the picture mirrored or negative, and a small mark in its top-right
// corner says that the display is not the file on disk.

#include <algorithm>

#include "Unit1.h"
#include "platform/core/messages.h"
#include "platform/qt/message_text.h"

namespace plotwick {

namespace {

constexpr int kMarkMargin = 4;

}  // namespace

void TMainForm::createDisplayMark() {
    Label13 = new platform::TLabel(Image1);
    Label13->setObjectName(QStringLiteral("Label13"));
    Label13->setTextFormat(Qt::PlainText);
    Label13->setMargin(2);
    // Readable over any picture: the window's face behind the text.
    Label13->setAutoFillBackground(true);
    Label13->setFrameStyle(QFrame::Box | QFrame::Plain);
    Label13->hide();
    for (QCheckBox* box : {CheckBox1, CheckBox2, CheckBox3})
        connect(box, &QCheckBox::toggled, this, [this] { showAsWritten(); });
    connect(Image1, &platform::TImage::pictureChanged, this, [this] { showAsWritten(); });
}

void TMainForm::showAsWritten() {
    const conversion::XChoices choices = xChoices();
    const bool regions = outputForm() == conversion::OutputForm::Rs274X;
    const bool mirrored = regions && choices.mirror;
    const bool negative = regions && choices.negative;
    Image1->setShownAs(mirrored, negative);
    const bool picture = Image1->Picture().heldBitmap() != nullptr;
    if (!picture || (!mirrored && !negative)) {
        Label13->hide();
        return;
    }
    Label13->setText(platform::qtText(messages::displayDiffersMark(mirrored, negative)));
    Label13->adjustSize();
    placeDisplayMark();
    Label13->show();
}

void TMainForm::placeDisplayMark() {
    Label13->move(std::max(0, Image1->width() - Label13->width() - kMarkMargin), kMarkMargin);
}

}  // namespace plotwick
