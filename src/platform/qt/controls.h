#pragma once

// The plain controls of a form under the names the form designer gives them: a label, a
// push button, a check box, a drop-down list, a single-line edit, a small tool button, a
// pop-up menu, a track bar, and a panel with a raised bevel.

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

namespace plotwick::platform {

using TLabel = QLabel;
using TButton = QPushButton;
using TCheckBox = QCheckBox;
using TComboBox = QComboBox;
using TEdit = QLineEdit;
using TToolButton = QToolButton;
using TPopupMenu = QMenu;
using TTrackBar = QSlider;

class TPanel : public QFrame {
    Q_OBJECT

  public:
    explicit TPanel(QWidget* parent = nullptr) : QFrame(parent) {
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        setLineWidth(1);
    }
};

}  // namespace plotwick::platform
