#include "platform/qt/number_dialog.h"

#include <QApplication>
#include <QInputDialog>
#include <QLocale>

#include "platform/core/messages.h"
#include "platform/qt/form.h"
#include "platform/qt/message_text.h"
#include "platform/qt/modal_host.h"
#include "platform/qt/screen_placement.h"

namespace plotwick::platform {

std::optional<double> AskMillimetres(const QString& caption, const QString& label, double value,
                                     double minimum, double maximum) {
    QInputDialog dialog(QApplication::activeWindow());
    // The number reads as the pitch field and the settings file write it.
    dialog.setLocale(QLocale::c());
    dialog.setFont(japaneseGothicFont(12));
    dialog.setWindowTitle(caption);
    dialog.setLabelText(label);
    dialog.setInputMode(QInputDialog::DoubleInput);
    dialog.setDoubleDecimals(3);
    dialog.setDoubleRange(minimum, maximum);
    dialog.setDoubleValue(value);
    dialog.setOkButtonText(qtText(messages::okButton()));
    dialog.setCancelButtonText(qtText(messages::cancelButton()));
    centreWhenShown(dialog);
    if (modalHost().exec(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.doubleValue();
}

}  // namespace plotwick::platform
