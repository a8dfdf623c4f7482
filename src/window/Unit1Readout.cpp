// The readout line in the panel's top band: the picture's size at the pitch, the board
// house's minimum and the picture's own resolution, with its commands and the display's zoom.

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QPalette>
#include <algorithm>
#include <cmath>
#include <optional>

#include "Unit1.h"
#include "conversion/picture_facts.h"
#include "conversion/picture_report.h"
#include "conversion/resolution_pitch.h"
#include "platform/core/messages.h"
#include "platform/qt/application.h"
#include "platform/qt/dialogs.h"
#include "platform/qt/message_text.h"
#include "platform/qt/number_dialog.h"

namespace plotwick {

namespace {

// The top band of the panel, above Button1 and Button2.
constexpr int kBandLeft = 241;
constexpr int kBandTop = 4;
constexpr int kBandHeight = 16;
constexpr int kZoomWidth = 48;  // "0.781%" and the menu's mark
constexpr int kRightMargin = 4;
constexpr int kGap = 4;

// The minimum widths the window takes, in millimetres.
constexpr double kNarrowestMinimum = 0.001;
constexpr double kWidestMinimum = 10.0;

// A text colour that reads as a warning on the button face.
const QColor kWarning(192, 0, 0);

}  // namespace

void TMainForm::createReadout() {
    Label6 = new platform::TLabel(Panel1);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setTextFormat(Qt::PlainText);
    Label6->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Label6->setContextMenuPolicy(Qt::CustomContextMenu);

    PopupMenu1 = new platform::TPopupMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    MenuItem1 = PopupMenu1->addAction(platform::qtText(messages::pitchFromResolution()));
    MenuItem1->setObjectName(QStringLiteral("MenuItem1"));
    MenuItem2 = PopupMenu1->addAction(platform::qtText(messages::setMinimumWidth()));
    MenuItem2->setObjectName(QStringLiteral("MenuItem2"));
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(Image1->ZoomInAction());
    PopupMenu1->addAction(Image1->ZoomOutAction());
    PopupMenu1->addAction(Image1->NaturalSizeAction());

    ToolButton1 = new platform::TToolButton(Panel1);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolButton1->setText(platform::qtText(messages::zoomReadout(1)));
    ToolButton1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolButton1->setToolTip(platform::qtText(messages::readoutCommandsTip()));
    ToolButton1->setAutoRaise(true);
    ToolButton1->setPopupMode(QToolButton::InstantPopup);
    ToolButton1->setMenu(PopupMenu1);

    connect(MenuItem1, &QAction::triggered, this, platform::guarded([this] { MenuItem1Click(); }));
    connect(MenuItem2, &QAction::triggered, this, platform::guarded([this] { MenuItem2Click(); }));
    connect(Label6, &QWidget::customContextMenuRequested, this,
            [this](QPoint at) { PopupMenu1->popup(Label6->mapToGlobal(at)); });
    connect(Image1, &platform::TImage::pictureChanged, this, [this] {
        checkMemo_.forget();
        updateReadout();
    });
    connect(Image1, &platform::TImage::zoomChanged, this, [this](int factor) {
        ToolButton1->setText(platform::qtText(messages::zoomReadout(factor)));
    });
    connect(SpinEdit2, &platform::TSpinEdit::textChanged, this, [this] { updateReadout(); });
    updateReadout();
}

void TMainForm::placeReadout() {
    const int zoomLeft = Panel1->width() - kRightMargin - kZoomWidth;
    ToolButton1->setGeometry(zoomLeft, kBandTop, kZoomWidth, kBandHeight);
    Label6->setGeometry(kBandLeft, kBandTop, std::max(0, zoomLeft - kGap - kBandLeft), kBandHeight);
    showReadoutText();
}

void TMainForm::updateReadout() {
    const platform::TBitmap* bitmap = Image1->Picture().heldBitmap();
    const std::optional<platform::BmpFormat> format =
        bitmap ? bitmap->format() : std::optional<platform::BmpFormat>();
    MenuItem1->setEnabled(format && format->hasResolution());
    ToolButton1->setVisible(format.has_value());
    if (!format) {
        readoutText_.clear();
        Label6->setPalette(QPalette());
        showReadoutText();
        return;
    }

    const conversion::PictureFacts facts = conversion::pictureFacts(
        *format, bitmap->mono(), SpinEdit2->Text().toStdString(), minimumWidth_, &checkMemo_);
    readoutText_ = conversion::readoutLine(facts);
    readoutPasses_ = !conversion::readoutWarns(facts);

    QPalette palette;
    if (conversion::readoutWarns(facts))
        palette.setColor(QPalette::WindowText, kWarning);
    Label6->setPalette(palette);
    showReadoutText();
}

void TMainForm::showReadoutText() {
    const QString whole = platform::qtText(readoutText_);
    const QString shown =
        QFontMetrics(Label6->font()).elidedText(whole, Qt::ElideRight, Label6->width());
    Label6->setText(shown);
    Label6->setToolTip(whole);
}

void TMainForm::setMinimumWidth(double millimetres) {
    if (!std::isfinite(millimetres))
        return;
    minimumWidth_ = std::clamp(millimetres, kNarrowestMinimum, kWidestMinimum);
    updateReadout();
}

void TMainForm::MenuItem1Click() {
    const platform::TBitmap* bitmap = Image1->Picture().heldBitmap();
    if (!bitmap || !bitmap->format() || !bitmap->format()->hasResolution()) {
        platform::ShowErrorBox(platform::qtText(messages::pictureHasNoResolution()));
        return;
    }
    const std::uint32_t resolution = bitmap->format()->xPixelsPerMetre;
    const std::optional<std::string> digits = conversion::pitchDigitsForResolution(resolution);
    if (!digits) {
        platform::ShowErrorBox(
            platform::qtText(conversion::resolutionTooCoarseMessage(resolution)));
        return;
    }
    SpinEdit2->setText(QString::fromStdString(*digits));
}

void TMainForm::MenuItem2Click() {
    const std::optional<double> width =
        platform::AskMillimetres(platform::qtText(messages::minimumWidthTitle()),
                                 platform::qtText(messages::minimumWidthLabel()), minimumWidth_,
                                 kNarrowestMinimum, kWidestMinimum);
    if (width)
        setMinimumWidth(*width);
}

}  // namespace plotwick
