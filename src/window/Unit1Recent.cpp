// The pictures opened last, newest first, in the menu of the drop-down beside the open
// button: eight at most, kept in the settings as DATA/Recent1 to Recent8. A picture that has
// gone since is dropped from the list when chosen, and the status bar says so.

#include <QFileInfo>
#include <QMenu>
#include <algorithm>

#include "Unit1.h"
#include "platform/core/messages.h"
#include "platform/qt/application.h"
#include "platform/qt/message_text.h"

namespace plotwick {

void TMainForm::createRecent() {
    PopupMenu2 = new platform::TPopupMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    ToolButton2 = new platform::TToolButton(Panel1);
    ToolButton2->setObjectName(QStringLiteral("ToolButton2"));
    ToolButton2->setToolTip(platform::qtText(messages::recentPicturesTip()));
    ToolButton2->setArrowType(Qt::DownArrow);
    ToolButton2->setPopupMode(QToolButton::InstantPopup);
    ToolButton2->setMenu(PopupMenu2);
    // In the gap between the two buttons, as high as they are.
    ToolButton2->setGeometry(389, 22, 24, 25);
    // Empty until FormCreate gives the list; the constructor refreshes every enabled state.
}

void TMainForm::setRecentPictures(const QStringList& paths) {
    recentPictures_.clear();
    for (const QString& path : paths) {
        if (!path.isEmpty() && !recentPictures_.contains(path) &&
            recentPictures_.size() < kRecentPictures)
            recentPictures_ << path;
    }
    showRecent();
}

void TMainForm::rememberPicture(const QString& fileName) {
    QStringList paths = recentPictures_;
    const QString path = QFileInfo(fileName).absoluteFilePath();
    paths.removeAll(path);
    paths.prepend(path);
    setRecentPictures(paths);
}

void TMainForm::showRecent() {
    PopupMenu2->clear();
    for (const QString& path : std::as_const(recentPictures_)) {
        QAction* item = PopupMenu2->addAction(QFileInfo(path).fileName());
        item->setToolTip(path);
        item->setStatusTip(path);
        connect(item, &QAction::triggered, this,
                platform::guarded([this, path] { openRecent(path); }));
    }
    updateActions();
}

void TMainForm::openRecent(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        QStringList paths = recentPictures_;
        paths.removeAll(path);
        setRecentPictures(paths);
        ShowStatus(platform::qtText(messages::recentPictureGone(path.toStdString())), true);
        return;
    }
    OpenPicture(path);
}

}  // namespace plotwick
