#pragma once

// The modal message box with a type and a set of buttons, and the two file dialogs of the
// main window. All of them are Qt's own widgets, never the desktop's native dialogs, so
// that they look and behave the same everywhere; all are shown through modalHost().

#include <QString>
#include <QStringList>
#include <initializer_list>

namespace plotwick::platform {

// The type fixes the caption and the icon: error "エラー" with a stop icon, confirmation
// "確認" with a question icon, custom the application title and no icon.
enum class TMsgDlgType { mtError, mtConfirmation, mtCustom };

// "はい(&Y)", "いいえ(&N)" and "OK".
enum class TMsgDlgBtn { mbYes, mbNo, mbOK };

enum class TModalResult { mrNone, mrYes, mrNo, mrOK };

// Shows `text` as plain text (a file name may hold markup) in a modal box centred on the
// screen, with `buttons` in the order given and `defaultButton` answering Enter. Each
// button also answers its underlined letter. Escape and the close button answer No when
// there is a No button, and the only button when there is just one. Returns the answer;
// mrNone when the box was closed without one. `informativeText`, when given, stands under
// the text in a smaller type: the reason behind it.
TModalResult MessageDlg(const QString& text, TMsgDlgType type,
                        std::initializer_list<TMsgDlgBtn> buttons, TMsgDlgBtn defaultButton,
                        const QString& informativeText = {});

// The three boxes of the commands.
// The error box: "エラー", stop icon, only "はい(&Y)"; the reason, if any, under the text.
void ShowErrorBox(const QString& text, const QString& reason = {});
// The question box: "確認", question icon, "はい(&Y)" (the default) and "いいえ(&N)".
// Returns true only for Yes.
bool AskYesNo(const QString& text);
// The plain box: the application title, no icon, only "はい(&Y)".
void ShowPlainBox(const QString& text);

// What the open and save dialogs have in common.
class TFileDialog {
  public:
    QString Title;
    // Without its dot ("BMP", "grb"): the save dialog adds it to a name typed without an
    // extension; the open dialog looks for a file of that name with it (typedPictureName).
    QString DefaultExt;
    // Name filters in Qt's form ("(*.GRB)ガーバーデータ (*.GRB)"), the first one selected.
    QStringList Filter;
    // The folder the dialog opens in when FileName names none; empty: where the system
    // chooses.
    QString InitialDir;
    // The starting name before Execute(); the chosen full path after an accepted one.
    QString FileName;
};

// The file a name typed in the open dialog stands for, `extension` given without its dot:
// `typed` itself when it exists; else, for a name without an extension, the name with
// "." and `extension` in lower case ("small1.bmp"), then with that extension in any case
// ("small1.BMP", the first in the folder's order by name); else `typed` as it is.
QString typedPictureName(const QString& typed, const QString& extension);

// An open-file dialog with a pane that previews the selected picture and gives its size.
// An empty Filter offers the four picture kinds, all together first, then one per kind.
class TOpenPictureDialog : public TFileDialog {
  public:
    // Shows the dialog. Returns true when the user chose an existing file (FileName then
    // holds it, a typed name resolved by typedPictureName with DefaultExt); false on
    // cancel, leaving FileName as it was.
    bool Execute();
};

// A save-file dialog. It does not ask about overwriting: the command that uses the name
// asks when it is about to write.
class TSaveDialog : public TFileDialog {
  public:
    // Shows the dialog. Returns true when the user accepted a name (FileName then holds the
    // full path); false on cancel or close, leaving FileName as it was.
    bool Execute();
};

}  // namespace plotwick::platform
