#pragma once

// Our application object: the application title, Qt's own texts in Japanese, and the
// default error box where every error that a command does not catch ends. Qt lets no exception
// cross its event dispatch, so every handler is connected through guarded(): it catches the error,
// shows the box and lets the program go on.

#include <QApplication>
#include <QString>
#include <QTranslator>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace plotwick::platform {

// The title for an executable at `executablePath`: its file name without the folder, cut at
// the first ".", every character after the first in lower case ("/opt/PLOTWICK.EXE" gives
// "Plotwick"). Empty when the name starts with ".".
QString applicationTitleFor(const QString& executablePath);

// The title of the running program, from its executable's path as the system reports it.
QString applicationTitle();

// The default error box's text for an error message (UTF-8): the message, with "." added
// when its last byte, as an unsigned byte, sorts after "."; an empty message stays empty.
std::string defaultErrorBoxText(std::string_view message);

// Shows the default error box for `error`: a modal box captioned with the application
// title, a stop icon, an OK button and the message as plain text. Returns when it closes.
void ShowException(const std::exception& error);

// Runs handler. An error it raises (platform::Exception or any std::exception) ends it and
// is shown by the default error box. Returns true when the handler ran to its end.
bool runGuarded(const std::function<void()>& handler);

// A slot that runs handler through runGuarded(); connect every handler through it.
template <class Handler>
auto guarded(Handler handler) {
    return [handler = std::move(handler)]() { runGuarded(handler); };
}

// Where Qt keeps its own translations on this machine.
QString qtTranslationsFolder();

// Loads Qt's own Japanese texts, the file qtbase_ja.qm in `folder` and no other, into
// `translator` and installs it in the running application, so that Qt's dialogs label their
// fields and buttons in Japanese whatever the user's locale. Returns true when it was
// installed; false, installing nothing, when the file is missing or is not a translation.
bool installQtJapanese(QTranslator& translator, const QString& folder);

class TApplication : public QApplication {
    Q_OBJECT

  public:
    // argc and argv as QApplication takes them; they must outlive the object. Installs
    // Qt's Japanese texts from qtTranslationsFolder() when they are there.
    TApplication(int& argc, char** argv);

    // Runs the message loop until the last window closes; returns the exit code.
    int Run();

  private:
    QTranslator qtTexts_;
};

}  // namespace plotwick::platform
