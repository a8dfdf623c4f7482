#pragma once

// The plain controls of a form under the names the form designer gives them: a label, a
// push button, a check box, a drop-down list, a single-line edit, and a panel with a raised
// bevel.

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace plotwick::platform {

using TLabel = QLabel;
using TButton = QPushButton;
using TCheckBox = QCheckBox;
using TComboBox = QComboBox;
using TEdit = QLineEdit;

class TPanel : public QFrame {
    Q_OBJECT

  public:
    explicit TPanel(QWidget* parent = nullptr) : QFrame(parent) {
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        setLineWidth(1);
    }
};

}  // namespace plotwick::platform
