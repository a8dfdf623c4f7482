#pragma once

// What the main window is while a conversion runs: busy from its first moment, deaf to
// everything the user could change, repainted as the scan goes on, and after half a second
// (ProgressDelay) showing a modal progress dialog whose Cancel stops the scan. All of it on
// the window's one thread: the scan's own steps drive it, with no timer.

#include <QPointer>
#include <memory>

#include "Unit1.h"
#include "conversion/progress.h"
#include "platform/qt/progress_dialog.h"

namespace plotwick {

class TMainForm::ConversionWatch final : public conversion::ConversionProgress {
  public:
    // What the progress dialog says is going on.
    enum class Work { writing, reading };
    // The window turns busy at once: the wait cursor, every control that takes input
    // disabled (updateActions), close and drops refused.
    explicit ConversionWatch(TMainForm& window, Work work = Work::writing);
    // Gives everything back as it was, on every way out, an error or a Cancel included:
    // the dialog closed, the cursor, the enabled states and the focus.
    ~ConversionWatch() override;
    ConversionWatch(const ConversionWatch&) = delete;
    ConversionWatch& operator=(const ConversionWatch&) = delete;

    // One step of the scan: at the pace of ProgressPace, brings the dialog up, moves its
    // bar and lets the window handle its events. Returns false once Cancel has been chosen.
    bool rowsRead(std::int32_t done, std::int32_t rows) override;
    // The same while the work waits on the system (a FIFO's reader, the disk's flush): the
    // bar stays where the scan left it.
    bool look();

  private:
    // Makes the dialog and asks for its frame; it is shown, by showDialog(), at the first
    // look after the answer has come.
    void askForDialog();
    void showDialog();

    TMainForm& window_;
    Work work_;
    conversion::ProgressPace pace_;
    int percent_ = 0;
    QPointer<QWidget> focus_;
    std::unique_ptr<platform::TProgressDialog> dialog_;
};

}  // namespace plotwick
