#include "file_names.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "conversion/layer_names.h"
#include "platform/core/settings_location.h"

namespace plotwick {

namespace {

bool isPathSeparator(QChar c) {
#ifdef Q_OS_WIN
    return c == u'\\' || c == u'/';
#else
    return c == u'/';
#endif
}

// A separator or, on Windows, the ":" that ends a drive name.
bool endsFolderPart(QChar c) {
#ifdef Q_OS_WIN
    if (c == u':')
        return true;
#endif
    return isPathSeparator(c);
}

// "/" alone; on Windows also "\" alone and a drive's root, "C:\".
bool isRoot(const QString& folder) {
    if (folder.size() == 1)
        return isPathSeparator(folder.front());
#ifdef Q_OS_WIN
    if (folder.size() == 3)
        return folder.at(1) == u':' && isPathSeparator(folder.at(2));
#endif
    return false;
}

}  // namespace

QString folderPart(const QString& path) {
    qsizetype end = path.size();
    while (end > 0 && !endsFolderPart(path.at(end - 1)))
        --end;
    QString folder = path.left(end);
    while (folder.size() > 1 && isPathSeparator(folder.back()) && !isRoot(folder))
        folder.chop(1);
    return folder;
}

QString defaultOutputFileName() {
#ifdef Q_OS_WIN
    return QStringLiteral("C:\\Documents and Settings\\All Users\\Documents\\test.grb");
#else
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("test.grb")));
#endif
}

std::filesystem::path settingsFileName() {
    const std::filesystem::path executable =
        QCoreApplication::applicationFilePath().toStdU16String();
    return platform::settingsFileLocation(executable, PLOTWICK_INSTALLED_BINDIR,
                                          platform::currentUserFolders());
}

}  // namespace plotwick

namespace plotwick {

QString followLayerExtension(const QString& name, const conversion::XChoices& before,
                             const conversion::XChoices& after) {
    const auto extensionOf = [](const conversion::XChoices& choices) {
        const std::string_view text =
            conversion::layerExtension(conversion::NameStyle::protel, choices);
        return QString::fromLatin1(text.data(), qsizetype(text.size()));
    };
    const QString from = extensionOf(before);
    const QString to = extensionOf(after);
    if (from == QLatin1String(".gbr") || from == to || !name.endsWith(from, Qt::CaseInsensitive) ||
        name.size() == from.size())
        return name;
    const QString written = name.right(from.size());
    const QString replacement = written == from.toLower() ? to.toLower() : to;
    return name.left(name.size() - from.size()) + replacement;
}

}  // namespace plotwick
