#include "Unit1Progress.h"

#include <QApplication>
#include <QCursor>
#include <chrono>

#include "platform/core/messages.h"
#include "platform/qt/message_text.h"
#include "platform/qt/screen_placement.h"

namespace plotwick {

namespace {

using namespace std::chrono_literals;

// How often the window looks at its events while the scan runs: often enough to repaint,
// answer Cancel at once and answer a screen reader's question within a few milliseconds; a
// look with nothing to handle costs a small fraction of that, so the scan loses nothing that
// shows.
constexpr auto kLookInterval = 2ms;

}  // namespace

TMainForm::ConversionWatch::ConversionWatch(TMainForm& window, Work work)
    : window_(window),
      work_(work),
      pace_(window.ProgressDelay, kLookInterval, conversion::ProgressPace::Clock::now()),
      focus_(QApplication::focusWidget()) {
    window_.converting_ = true;
    window_.updateActions();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The busy cursor and the disabled controls show before the scan takes the thread.
    QCoreApplication::processEvents();
}

TMainForm::ConversionWatch::~ConversionWatch() {
    dialog_.reset();
    QApplication::restoreOverrideCursor();
    window_.converting_ = false;
    window_.updateActions();
    if (focus_ && focus_->isEnabled())
        focus_->setFocus();
}

bool TMainForm::ConversionWatch::rowsRead(std::int32_t done, std::int32_t rows) {
    percent_ = conversion::percentOf(done, rows);
    return look();
}

bool TMainForm::ConversionWatch::look() {
    switch (pace_.at(conversion::ProgressPace::Clock::now())) {
        case conversion::ProgressPace::Step::wait:
            return true;  // a Cancel is seen only when events are handled
        case conversion::ProgressPace::Step::show:
            askForDialog();
            break;
        case conversion::ProgressPace::Step::refresh:
            break;
    }
    if (dialog_) {
        if (dialog_->isHidden() && !platform::frameExtentsAwaited(*dialog_))
            showDialog();
        dialog_->setPercent(percent_);
    }
    QCoreApplication::processEvents();
    return !(dialog_ && dialog_->cancelled());
}

void TMainForm::ConversionWatch::askForDialog() {
    const bool reading = work_ == Work::reading;
    dialog_ = std::make_unique<platform::TProgressDialog>(
        &window_,
        platform::qtText(reading ? messages::readingCaption() : messages::progressCaption()),
        platform::qtText(reading ? messages::readingText() : messages::progressText()),
        platform::qtText(messages::cancelButton()));
    // The dialog is placed on the frame the window manager will give it, which it may take a
    // while to tell: the scan, and the answers to a screen reader, go on meanwhile.
    platform::askFrameExtents(*dialog_);
}

void TMainForm::ConversionWatch::showDialog() {
    dialog_->show();
    // The Cancel button takes the arrow back: the wait goes on, but it can be stopped.
    QApplication::changeOverrideCursor(Qt::BusyCursor);
}

}  // namespace plotwick
