#include "Unit1.h"

#include <QCloseEvent>
#include <QResizeEvent>
#include <algorithm>
#include <utility>

#include "file_names.h"
#include "platform/core/messages.h"
#include "platform/qt/application.h"
#include "platform/qt/message_text.h"
#include "window_layout.h"

namespace plotwick {

namespace {

template <class Control>
Control* named(Control* control, const char* name) {
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

platform::TLabel* label(QWidget* parent, const char* name, const QString& text) {
    auto* control = named(new platform::TLabel(text, parent), name);
    control->setTextFormat(Qt::PlainText);
    control->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return control;
}

platform::TButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* control = named(new platform::TButton(text, parent), name);
    // A click moves the focus here first, so a spin edit's focus rule runs before the command.
    control->setFocusPolicy(Qt::StrongFocus);
    control->setAutoDefault(false);
    return control;
}

platform::TSpinEdit* spinEdit(QWidget* parent, const char* name, std::int32_t minValue,
                              std::int32_t maxValue, std::int32_t value) {
    auto* control = named(new platform::TSpinEdit(parent), name);
    control->setMinValue(minValue);
    control->setMaxValue(maxValue);
    control->setValue(value);
    return control;
}

// Labels and the check box size themselves to their text: at the designed place and
// height, as wide as the face in use needs when that is wider than the design (a face of
// other metrics than the designed one would otherwise cut "mm" short).
void placeSizedToText(QWidget* control, const QRect& design) {
    control->setGeometry(design.x(), design.y(),
                         std::max(design.width(), control->sizeHint().width()), design.height());
}

}  // namespace

TMainForm::TMainForm(QWidget* parent) : TMainForm(settingsFileName(), parent) {}

TMainForm::TMainForm(std::filesystem::path settingsFile, QWidget* parent)
    : platform::TForm(parent), settingsFile_(std::move(settingsFile)) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Plotwick"));
    setFont(platform::windowFont());
    createControls();
    placeControls();
    connectHandlers();
    acceptDroppedFiles();
    setOuterSize(kDesignOuterSize);
    SpinEdit1->setFocus();
    platform::runGuarded([this] { FormCreate(); });
    updateActions();
}

TMainForm::~TMainForm() = default;

void TMainForm::createControls() {
    Image1 = named(new platform::TImage(this), "Image1");
    Panel1 = named(new platform::TPanel(this), "Panel1");
    SpinEdit1 = spinEdit(Panel1, "SpinEdit1", 10, 999, 10);
    Label1 = label(Panel1, "Label1", platform::qtText(messages::apertureLabel()));
    Button1 = button(Panel1, "Button1", platform::qtText(messages::openButton()));
    Button2 = button(Panel1, "Button2", platform::qtText(messages::convertButton()));
    Edit1 = named(new platform::TEdit(Panel1), "Edit1");
    Label2 = label(Panel1, "Label2", platform::qtText(messages::outputNameLabel()));

    OpenPictureDialog1 = std::make_unique<platform::TOpenPictureDialog>();
    OpenPictureDialog1->Title = platform::qtText(messages::openPictureTitle());
    OpenPictureDialog1->DefaultExt = QStringLiteral("BMP");
    SaveDialog1 = std::make_unique<platform::TSaveDialog>();
    SaveDialog1->DefaultExt = QStringLiteral("grb");
    SaveDialog1->Filter = {platform::qtText(messages::strokesSaveFilter())};

    Button3 = button(Panel1, "Button3", platform::qtText(messages::browseButton()));
    Label3 = label(Panel1, "Label3", QStringLiteral("1Pix/mm"));
    SpinEdit2 = spinEdit(Panel1, "SpinEdit2", 1, 999, 254);
    Label4 = label(Panel1, "Label4", QStringLiteral("0."));
    QFont bold = platform::japaneseGothicFont(15);
    bold.setBold(true);
    Label4->setFont(bold);
    Label5 = label(Panel1, "Label5", QStringLiteral("mm"));
    CheckBox1 =
        named(new platform::TCheckBox(platform::qtText(messages::regionsCheckBox()), Panel1),
              "CheckBox1");
    // Taken by Tab and by a click alike, as the buttons are.
    CheckBox1->setFocusPolicy(Qt::StrongFocus);
    createXChoices();
    createReadout();
    Panel2 = named(new platform::TPanel(this), "Panel2");
    Panel3 = named(new platform::TPanel(this), "Panel3");
    StatusBar1 = named(new platform::TStatusBar(this), "StatusBar1");
    createPlacementRow();
}

void TMainForm::placeControls() {
    alignToClient();
    placeSizedToText(Label1, QRect(16, 8, 80, 12));
    SpinEdit1->setGeometry(16, 24, 81, 21);
    placeSizedToText(Label3, QRect(112, 8, 46, 12));
    placeSizedToText(Label4, QRect(105, 26, 13, 15));
    SpinEdit2->setGeometry(120, 24, 65, 21);
    placeSizedToText(Label5, QRect(188, 28, 18, 12));
    Button1->setGeometry(241, 22, 145, 25);
    Button2->setGeometry(421, 22, 137, 25);
    placeSizedToText(Label2, QRect(16, 80, 124, 12));
    Edit1->setGeometry(144, 77, 385, 20);
    Button3->setGeometry(532, 79, 32, 18);
    // In the free band between the buttons and the file name, under the aperture.
    placeSizedToText(CheckBox1, QRect(16, 53, 130, 17));
    placeXChoices();
    placePlacementRow();

    setTabOrder(SpinEdit1, Button1);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, Edit1);
    setTabOrder(Edit1, Button3);
    setTabOrder(Button3, SpinEdit2);
    setTabOrder(SpinEdit2, CheckBox1);
    QWidget* previous = CheckBox1;
    for (QWidget* choice : rowControls()) {
        setTabOrder(previous, choice);
        previous = choice;
    }
    chainRowsTabOrder(previous);
}

void TMainForm::chainRowsTabOrder(QWidget* previous) {
    for (platform::TPanel* row : {Panel2, Panel3}) {
        QList<QWidget*> controls;
        for (QWidget* control : row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (control->focusPolicy() & Qt::TabFocus)
                controls << control;
        }
        std::stable_sort(controls.begin(), controls.end(), [](QWidget* a, QWidget* b) {
            return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
        });
        for (QWidget* control : controls) {
            setTabOrder(previous, control);
            previous = control;
        }
    }
}

void TMainForm::alignToClient() {
    // The bands keep their heights at the bottom, over the full width, and their controls
    // keep their places from their top-left corners; the picture takes all the room above
    // them. A window lower than the bands shows their lower part, as bottom-aligned panels
    // do.
    const QSize client = size();
    const int statusTop = client.height() - kStatusBarHeight;
    const int panel3Top = statusTop - kRowPanelHeight;
    const int panel2Top = panel3Top - kRowPanelHeight;
    const int panel1Top = panel2Top - kPanel1Height;
    StatusBar1->setGeometry(0, statusTop, client.width(), kStatusBarHeight);
    Panel3->setGeometry(0, panel3Top, client.width(), kRowPanelHeight);
    Panel2->setGeometry(0, panel2Top, client.width(), kRowPanelHeight);
    Panel1->setGeometry(0, panel1Top, client.width(), kPanel1Height);
    Image1->setGeometry(0, 0, client.width(), std::max(0, panel1Top));
    placeReadout();
}

void TMainForm::ShowStatus(const QString& text, bool warning) {
    StatusBar1->setMessage(text, warning);
}

void TMainForm::resizeEvent(QResizeEvent* event) {
    platform::TForm::resizeEvent(event);
    alignToClient();
}

void TMainForm::connectHandlers() {
    // Every handler goes through the default error box, so that an error ends the command
    // and the program goes on.
    connect(Button1, &QPushButton::clicked, this, platform::guarded([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, platform::guarded([this] { Button2Click(); }));
    connect(Button3, &QPushButton::clicked, this, platform::guarded([this] { Button3Click(); }));
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { updateActions(); });
    // A change the user makes; showing the settings' choices changes the side quietly.
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this] { ComboBox2Change(); });
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // The conversion holds the window's state; its progress dialog offers Cancel instead.
    if (converting_) {
        event->ignore();
        return;
    }
    platform::runGuarded([this] { FormClose(); });
    event->accept();
}

}  // namespace plotwick
