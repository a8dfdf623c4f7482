#pragma once

// The main window: the opened picture above a panel with the aperture, the pitch, the
// buttons and the output file name.

#include <QString>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "conversion/board_houses.h"
#include "conversion/minimum_width.h"
#include "conversion/output_form.h"
#include "conversion/x_choices.h"
#include "platform/core/file_commit.h"
#include "platform/core/ini_file.h"
#include "platform/qt/controls.h"
#include "platform/qt/dialogs.h"
#include "platform/qt/form.h"
#include "platform/qt/image.h"
#include "platform/qt/spin_edit.h"
#include "platform/qt/status_bar.h"

class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QResizeEvent;

namespace plotwick {

class TMainForm : public platform::TForm {
    Q_OBJECT

  public:
    // Builds every control in its place, then runs FormCreate before the window is first
    // shown. An error FormCreate raises goes to the default error box; the window is still
    // made. The settings file is the program's own (settingsFileName()): beside the
    // executable, or in the user's configuration folder for the installed program.
    explicit TMainForm(QWidget* parent = nullptr);
    // The same, keeping the settings in `settingsFile` instead.
    explicit TMainForm(std::filesystem::path settingsFile, QWidget* parent = nullptr);
    ~TMainForm() override;

    // Where FormCreate and FormClose keep the settings.
    const std::filesystem::path& SettingsFileName() const { return settingsFile_; }

    // How long a conversion runs before its progress dialog comes up. FormCreate takes it
    // from the settings file's DATA/ProgressDelay (milliseconds) when that is there, so that
    // a test need not wait; FormClose never writes it.
    std::chrono::milliseconds ProgressDelay{500};
    // Whether a conversion is running: everything the user could change waits until it ends.
    bool Converting() const { return converting_; }

    // The controls, in the order of the form's field table. The window owns them all.
    platform::TImage* Image1;
    platform::TPanel* Panel1;
    platform::TSpinEdit* SpinEdit1;  // aperture number, 10..999
    platform::TLabel* Label1;
    platform::TButton* Button1;  // open a picture
    platform::TButton* Button2;  // convert; enabled only for a one-bit picture
    platform::TEdit* Edit1;      // output file name
    platform::TLabel* Label2;
    std::unique_ptr<platform::TOpenPictureDialog> OpenPictureDialog1;
    std::unique_ptr<platform::TSaveDialog> SaveDialog1;
    platform::TButton* Button3;  // browse for the output file
    platform::TLabel* Label3;
    platform::TSpinEdit* SpinEdit2;  // pitch digits: the pitch is "0." and this text, in mm
    platform::TLabel* Label4;
    platform::TLabel* Label5;
    // On: Convert writes the extended RS-274X form instead of RS-274-D. Off at start.
    platform::TCheckBox* CheckBox1;
    // What the RS-274X form is for, in one row right of CheckBox1: always shown, enabled
    // only while CheckBox1 is ticked.
    platform::TComboBox* ComboBox1;  // the board layer: legend, copper, solder mask, other
    platform::TComboBox* ComboBox2;  // the board side: top, bottom
    platform::TCheckBox* CheckBox2;  // mirror left to right
    platform::TCheckBox* CheckBox3;  // negative: the white pixels become the dark area
    platform::TCheckBox* CheckBox4;  // real X2 attribute statements instead of comments
    // Above the buttons, from Button1's left to the panel's right edge: the picture's size in
    // pixels and in millimetres at the pitch typed, the board house's minimum, the picture's
    // own resolution; in the warning colour when a line or gap is below the minimum. Empty
    // without a picture.
    platform::TLabel* Label6;
    // At the band's right end, right of Label6: shows the display's zoom ("100%") and opens
    // PopupMenu1.
    platform::TToolButton* ToolButton1;
    // The readout's commands, also Label6's context menu: MenuItem1, MenuItem2, then the
    // display's zoom commands.
    platform::TPopupMenu* PopupMenu1;
    QAction* MenuItem1;  // the pitch from the picture's resolution
    QAction* MenuItem2;  // the board house's minimum width

    // The rows below Panel1, top to bottom, each over the window's full width with its
    // controls placed from its top-left corner (window_layout.h gives their heights): the
    // one-bit reduction of a picture that is not one-bit, then the board's placement and
    // house. Their controls follow the RS-274X row in the tab order, in screen order.
    platform::TPanel* Panel2;
    platform::TPanel* Panel3;
    // Panel3's row (Unit1Placement.cpp): the board's place of the frame's lower-left corner
    // in millimetres (Edit2 X, Edit3 Y; both empty: where the pixels put it), kept as
    // DATA/X2OriginX and X2OriginY, and the board house (ComboBox4, DATA/House) whose
    // minimum for the layer the readout then checks.
    platform::TLabel* Label9;
    platform::TEdit* Edit2;
    platform::TLabel* Label10;
    platform::TEdit* Edit3;
    platform::TLabel* Label11;
    platform::TComboBox* ComboBox4;
    // At the window's bottom edge: what the window last has to say (ShowStatus) at its left.
    platform::TStatusBar* StatusBar1;

    // Shows `text` in the status bar in place of what it said before, in the warning colour
    // when `warning`; the whole text is in its tip where the bar is too short for it.
    void ShowStatus(const QString& text, bool warning = false);

    // The place Edit2 and Edit3 give; none when both are empty. Throws
    // platform::EConvertError with the reason when they give no place.
    std::optional<conversion::BoardPoint> placement() const;
    const conversion::BoardHouse* house() const;

  public slots:
    // Open: the open-picture dialog, then the chosen picture into Image1 (OpenPicture).
    void Button1Click();
    // Convert: refuses an empty output name, asks before overwriting a file, writes the
    // Gerber file and reports the result.
    void Button2Click();
    // Browse: the save dialog, starting in the folder of Edit1's name; an accepted name goes
    // into Edit1.
    void Button3Click();
    // Keeps the window's outer bounds and the conversion settings for the next run. A write
    // that fails raises, and the keys after it are not stored.
    void FormClose();
    // Restores what FormClose kept; what is missing or unreadable takes its default.
    void FormCreate();
    // The user chose a side: mirroring follows it, ticked for the bottom side so that the
    // art reads right seen from below, clear for the top. The user may change it after.
    void ComboBox2Change();

    // Opens `fileName` as Open opens it once the message loop runs, so that a box it shows
    // comes up over the window: the file named on the program's command line, or dropped
    // onto the window.
    void OpenPictureLater(const QString& fileName);

    // Sets the pitch digits from the picture's X resolution (300 dpi gives "0847"). A picture
    // without a resolution, or whose pixel is 1 mm or more, is refused with the error box
    // and the pitch stays.
    void MenuItem1Click();
    // Asks for the board house's minimum width in millimetres; an accepted one replaces it.
    void MenuItem2Click();

  public:
    // The board house's minimum width of a line or gap, in millimetres: 0.15 until the user
    // or the settings say otherwise. Setting it keeps it within 0.001..10 mm and refreshes
    // the readout.
    double MinimumWidth() const { return minimumWidth_; }
    void setMinimumWidth(double millimetres);

  protected:
    // Runs FormClose through the default error box, then closes: a settings file that
    // cannot be written is reported once and never keeps the window open. Refused while a
    // conversion runs.
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // A single local file dragged onto the window is opened as Open opens it; none while a
    // conversion runs.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    friend struct TMainFormProbe;  // lets the window's tests reach the conversion members

    // The Gerber coordinate text of n pixels at the pitch SpinEdit2's text gives at this
    // moment: "0000" for n <= 0, without reading the field. Throws platform::EConvertError
    // when the text is not a number.
    std::string CoordinateText(std::int32_t n);
    // Writes Image1's picture to FileName (UTF-16, as the user typed it) with SpinEdit1's
    // Value as the aperture and SpinEdit2's text as the pitch, in the form CheckBox1 chooses
    // (RS-274X, naming the opened picture's file in its comment, with the row's choices and
    // the window as its maker, when it is ticked; RS-274-D otherwise), all read once as it
    // starts. Returns true when the file was written whole, false when it could not be
    // created; later failures raise platform::EInOutError or platform::EConvertError. A
    // picture that is not a one-bit bitmap is written as the empty picture. An existing file
    // is replaced only with Replacing::allowed, after the user was asked; otherwise a file of
    // that name, even one that appears while the picture is written, makes it false. When
    // false, refusal_ says why. While it runs the window is busy (ConversionWatch); Cancel in
    // its progress dialog raises conversion::ConversionCancelled, and any file that was there
    // stays as it was.
    bool WriteGerberFile(const QString& FileName,
                         platform::Replacing replacing = platform::Replacing::refused);
    // The form CheckBox1 chooses.
    conversion::OutputForm outputForm() const;
    // Enables the RS-274X choices exactly while CheckBox1 is ticked. Runs whenever CheckBox1
    // changes; a refresh of every enabled state calls it too.
    void enableXChoices();
    // The RS-274X choices the row shows; the copper layer count is the board's default.
    conversion::XChoices xChoices() const;
    // Shows `choices` in the row, without the side's effect on mirroring.
    void showXChoices(const conversion::XChoices& choices);
    // The window as the maker of the file, at this moment.
    conversion::Provenance provenance() const;
    // Makes SaveDialog1 offer the chosen form's files first, with its extension as the
    // default: "(*.GBR)ガーバーデータ RS-274X" then the RS-274-D entry when CheckBox1 is
    // ticked; the RS-274-D entry alone otherwise.
    void offerOutputForm();

    // Loads `fileName` into Image1's picture and enables Button2 for a one-bit bitmap;
    // anything else disables it with the monochrome error box. A file that cannot be loaded
    // raises platform::EInvalidGraphic and changes nothing.
    void OpenPicture(const QString& fileName);

    // The enabled state of every control, from the window's state alone: Convert for a
    // one-bit picture when no conversion runs; the RS-274X choices while CheckBox1 is
    // ticked; nothing the user could change while a conversion runs. Called after every
    // change of that state.
    void updateActions();

    // What the window is while a conversion runs (Unit1Progress.cpp).
    class ConversionWatch;

    // Takes drops on the whole window, its text fields included.
    void acceptDroppedFiles();

    std::filesystem::path settingsFile_;
    // Where WriteGerberFile hands its finished job, with the output's name, to be written into
    // the file being committed: the engine's writer. The window's tests put a probe here to
    // see what a conversion asks of the engine.
    std::function<void(conversion::OutputForm, std::string_view, platform::TextOutput&,
                       const conversion::GerberJob&)>
        writeJob_ =
            [](conversion::OutputForm form, std::string_view, platform::TextOutput& output,
               const conversion::GerberJob& job) { conversion::writeGerberIn(form, output, job); };
    // The file name, without its folder, of the picture last loaded into Image1; empty
    // before any.
    QString pictureFileName_;
    // Why the last WriteGerberFile that returned false could not write: the file's name and
    // the reason, in the window's language.
    QString refusal_;
    // The folder of the picture last opened, where the open dialog starts; kept in the
    // settings as DATA/PictureFolder. Empty before any.
    QString pictureFolder_;
    bool converting_ = false;

    // The readout line, its menu and how it follows the picture, the pitch and the zoom.
    void createReadout();
    // Places it in the panel's top band, over the panel's whole width right of Button1's left.
    void placeReadout();
    // Shows the readout for the picture, the pitch and the minimum as they are now.
    void updateReadout();
    // Label6's text: all of it, or cut with "…" where Label6 is too short, the whole in its
    // tip.
    void showReadoutText();

    double minimumWidth_ = 0.15;
    std::string readoutText_;  // UTF-8, uncut
    // The board house's minimum for the picture shown, at the side last asked for. Forgotten
    // when the picture changes.
    conversion::MinimumWidthMemo checkMemo_;

    void createControls();
    void createXChoices();
    void placeControls();
    void placeXChoices();
    // The RS-274X choices, left to right.
    std::array<QWidget*, 5> rowControls() const;
    void alignToClient();
    // Panel2's and Panel3's controls that take the focus, after `previous` in the tab order,
    // row by row and left to right as they stand.
    void chainRowsTabOrder(QWidget* previous);

    // The placement and house row (Unit1Placement.cpp).
    void createPlacementRow();
    void placePlacementRow();
    void enablePlacementRow();
    // Sets the minimum to the chosen house's for the layer, and says in the status line what
    // the house asks.
    void applyHouse();
    std::string houseSummary() const;
    bool houseCoverageExceeded() const;
    const platform::MonoBitmap* shownMono() const;
    // What a conversion of `picture` found that does not stop it, for the status line; empty
    // when nothing.
    QString conversionWarnings(const platform::MonoBitmap& picture, conversion::OutputForm form,
                               const conversion::XChoices& choices) const;
    void readPlacement(const platform::TIniFile& settings);
    void storePlacement(platform::TIniFile& settings) const;
    // Whether the readout's minimum check last passed (or could not run).
    bool readoutPasses_ = true;
    // The layer and side the output name last followed (followChoiceInOutputName).
    conversion::XChoices nameChoice_;
    void followChoiceInOutputName();
    // What the last conversion found that did not stop it (conversionWarnings).
    QString lastWarnings_;
    void connectHandlers();
};

}  // namespace plotwick
