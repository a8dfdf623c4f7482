#pragma once

// The main window: the opened picture above a panel with the aperture, the pitch, the
// buttons and the output file name.

#include <QString>
#include <QStringList>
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
#include "conversion/one_bit_reduction.h"
#include "conversion/output_form.h"
#include "conversion/x_choices.h"
#include "platform/core/file_commit.h"
#include "platform/core/grey_picture.h"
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
    QAction* MenuItem3;  // checked: the display shows where it stands on a larger picture

    // In Image1's top-right corner while the display shows the picture otherwise than the
    // file holds it: mirrored or negative, as RS-274X form will write it.
    platform::TLabel* Label13;

    // Beside Button1: the pictures opened last, newest first, in PopupMenu2; choosing one
    // opens it as Open does (Unit1Recent.cpp).
    platform::TToolButton* ToolButton2;
    platform::TPopupMenu* PopupMenu2;
    // The pictures in that list, as full paths; FormCreate and FormClose keep them as
    // DATA/Recent1 to Recent8.
    const QStringList& RecentPictures() const { return recentPictures_; }
    void setRecentPictures(const QStringList& paths);

    // The keys: Ctrl+O opens; Ctrl+Enter, and Enter in Edit1, convert. Enabled exactly while
    // Button1 and Button2 are.
    QAction* OpenAction;
    QAction* ConvertAction;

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

    // Panel2's row: how a picture that is not one-bit is made one-bit. Always shown; enabled
    // only while such a picture is open and no conversion runs.
    platform::TLabel* Label7;
    platform::TComboBox* ComboBox3;  // automatic threshold, threshold, ordered, diffusion, halftone
    platform::TLabel* Label8;
    platform::TTrackBar* TrackBar1;  // the threshold, 1..255
    platform::TLabel* Label12;       // the threshold's value
    platform::TCheckBox* CheckBox5;  // show the original in place of the one-bit picture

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

    // The reduction row changed: the picture is made one-bit again and shown.
    void ComboBox3Change();
    void TrackBar1Change();
    void CheckBox5Click();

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
    // What became of a conversion that raised nothing.
    struct WriteOutcome {
        bool written = false;
        // When not written: the file's name and why it could not be created, in the window's
        // language; empty when the user stopped the wait for a FIFO's reader.
        QString refusal;
        // When written over another user's file: the file's name and that its owner changed.
        QString ownerChange;
    };

    // Writes Image1's picture to FileName (UTF-16, as the user typed it) with SpinEdit1's
    // Value as the aperture and SpinEdit2's text as the pitch, in the form CheckBox1 chooses
    // (RS-274X, naming the opened picture's file in its comment, with the row's choices and
    // the window as its maker, when it is ticked; RS-274-D otherwise), all read once as it
    // starts. Says whether the file was written whole, or why it could not be created; later
    // failures raise platform::EInOutError or platform::EConvertError. A picture that is not
    // a one-bit bitmap is written as the empty picture. An existing file is replaced only
    // with Replacing::allowed, after the user was asked; otherwise a file of that name, even
    // one that appears while the picture is written, is a refusal. While it runs the window
    // is busy (ConversionWatch): a FIFO's wait for its reader and the scan both run under the
    // progress dialog, whose Cancel stops the wait (a refusal without text) or raises
    // conversion::ConversionCancelled in the scan; any file that was there stays as it was.
    WriteOutcome WriteGerberFile(const QString& FileName,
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

    // Whether Convert can take the picture shown.
    bool pictureConvertible() const;

    // What the status bar says of the pictures and files (Unit1Status.cpp): the open
    // picture's name, size and format; a picture that could not be opened, and the one that
    // stays to be converted; the full path and size of a file just written.
    void showOpenedStatus();
    void showOpenFailedStatus(const QString& fileName);
    void showWrittenStatus(const QString& fileName);

    // The enabled state of every control, from the window's state alone: Convert for a
    // one-bit picture when no conversion runs; the RS-274X choices while CheckBox1 is
    // ticked; nothing the user could change while a conversion runs. Called after every
    // change of that state.
    void updateActions();

    // Whether `fileName` names the picture last opened, under any of its names.
    bool isOpenPicture(const QString& fileName) const;

    // What the window is while a conversion runs (Unit1Progress.cpp).
    class ConversionWatch;

    // Takes drops on the whole window, its text fields included.
    void acceptDroppedFiles();

    std::filesystem::path settingsFile_;
    // False once the settings file proved to be something else (larger than a settings file
    // can be): FormClose then leaves it alone.
    bool keepsSettings_ = true;
    // Whether the settings file's folder was there when the window started.
    bool settingsFolderExisted_ = false;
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
    // The picture last loaded into Image1, as it was named; empty before any. The output is
    // never written onto it, under any of its names.
    QString picturePath_;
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

    // The reduction row (Unit1Reduction.cpp).
    void createReductionRow();
    void placeReductionRow();
    void enableReductionRow();
    // Opens `fileName` as a picture to be made one-bit, and returns true; false, having done
    // nothing, for a file that goes the one-bit BMP's way (a one-bit BMP, a BMP the decoders
    // cannot read, an icon, a metafile). Raises platform::EInvalidGraphic for a picture that
    // cannot be read, and changes nothing then. Busy while it reads, with the progress dialog
    // after ProgressDelay; its Cancel raises conversion::ConversionCancelled, nothing changed.
    bool OpenReducedPicture(const QString& fileName);
    // Draws the open picture again when it is one drawn at the pitch (an SVG) and the pitch
    // field holds a pitch other than the one it was drawn at; raises what
    // OpenReducedPicture raises, the picture before staying then.
    void drawAgainAtThePitch();
    // The pitch in millimetres the open picture was read at (an SVG's drawing).
    double drawnPitch_ = 0;
    // The reduction the row shows, at the pitch and the minimum as they are now.
    conversion::Reduction reduction() const;
    // Makes the open picture one-bit again by the row, and shows it.
    void reduceAgain();
    // The automatic threshold's value on the track bar; what is shown in the status bar.
    void showReducedThreshold(const conversion::ReducedPicture& reduced);
    void showReductionStatus();
    void restoreReduction(const platform::TIniFile& settings);
    void storeReduction(platform::TIniFile& settings) const;
    // The grey levels of the open picture when it is one to be made one-bit; null otherwise.
    std::shared_ptr<platform::GreyPicture> grey_;

    void createControls();
    void createXChoices();
    void createKeys();
    void createRecent();
    // The display as the file will be written, and its mark (Unit1Display.cpp).
    void createDisplayMark();
    void showAsWritten();
    void placeDisplayMark();
    static constexpr int kRecentPictures = 8;
    QStringList recentPictures_;
    // `fileName` first in the list, once.
    void rememberPicture(const QString& fileName);
    void showRecent();
    // Opens `path` from the list; one that has gone is dropped, with a word in the status bar.
    void openRecent(const QString& path);
    // Commits the spin edit that has the focus, as leaving it would (Unit1Keys.cpp).
    void commitFocusedField();
    // Runs `command` as a key asks it: the focused field committed first, errors to the
    // default error box.
    void runFromKey(const std::function<void()>& command);
    // The user ticked or cleared CheckBox1: an output name ending in the other form's default
    // extension takes this form's.
    void CheckBox1Click();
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
