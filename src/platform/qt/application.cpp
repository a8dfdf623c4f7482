#include "platform/qt/application.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>

#include "platform/qt/message_box.h"
#include "platform/qt/modal_host.h"

namespace plotwick::platform {

QString applicationTitleFor(const QString& executablePath) {
    QString name = QFileInfo(executablePath).fileName();
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    if (name.isEmpty())
        return name;
    // The first character stays as it is, even when it takes two UTF-16 units.
    const qsizetype first = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(first) + name.mid(first).toLower();
}

QString applicationTitle() {
    return applicationTitleFor(QCoreApplication::applicationFilePath());
}

std::string defaultErrorBoxText(std::string_view message) {
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
        text += '.';
    return text;
}

void ShowException(const std::exception& error) {
    // No parent: the box is modal to the whole application.
    TMessageBox box(QMessageBox::Critical, applicationTitle(),
                    QString::fromStdString(defaultErrorBoxText(error.what())));
    box.setStandardButtons(QMessageBox::Ok);
    modalHost().exec(box);
}

bool runGuarded(const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (const std::exception& error) {
        // Our own errors (platform::Exception) and the standard library's alike.
        ShowException(error);
    }
    return false;
}

QString qtTranslationsFolder() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool installQtJapanese(QTranslator& translator, const QString& folder) {
    // Asked for a name that is missing, QTranslator falls back on shorter names ("qtbase"),
    // which hold other languages' texts or none; only the Japanese file itself will do.
    if (!QFileInfo(QDir(folder).filePath(QStringLiteral("qtbase_ja.qm"))).isFile())
        return false;
    if (!translator.load(QStringLiteral("qtbase_ja"), folder))
        return false;
    return QCoreApplication::installTranslator(&translator);
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // The system's own texts are Japanese whatever the locale; Qt's dialogs follow them.
    installQtJapanese(qtTexts_, qtTranslationsFolder());
}

int TApplication::Run() {
    return exec();
}

}  // namespace plotwick::platform
