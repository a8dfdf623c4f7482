// One opening of a picture in the main window, measured from inside: the window is built and
// painted without a picture, then Open is clicked, the open dialog is answered with the
// picture's path, and the time from that answer to the end of the display's first paint is
// taken, with the growth of the process's peak memory over the window without a picture.
// Run on Qt's offscreen platform, once per process, by plotwick-bench-targets.
//
//   plotwick-bench-window PICTURE RESULT
//
// Writes "SECONDS GROWTH_BYTES" to RESULT; exit status 0 when the picture was opened as a
// one-bit picture. With PLOTWICK_BENCH_PHASES set, also prints the time of the loading and of
// the paint on stderr. Linux only (the peak memory comes from /proc/self/status).

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "Unit1.h"
#include "platform/qt/application.h"
#include "platform/qt/image.h"
#include "platform/qt/modal_host.h"

namespace {

using Clock = std::chrono::steady_clock;

// A figure of /proc/self/status, in bytes ("VmRSS", "VmHWM").
double statusBytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key + ":", 0) == 0)
            return std::stod(line.substr(key.size() + 1)) * 1024.0;  // given in kB
    }
    return 0;
}

// From here on the peak is measured afresh.
void resetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Answers the open dialog with the picture, noting when; refuses every other dialog (an
// error box would mean the picture was not taken).
class AnsweringHost final : public plotwick::platform::ModalHost {
  public:
    explicit AnsweringHost(QString path) : path_(std::move(path)) {}

    int exec(QDialog& dialog) override {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        if (!files) {
            refused_ = true;
            return QDialog::Rejected;
        }
        files->selectFile(path_);
        accepted_ = Clock::now();
        dialog.accept();
        return dialog.result();
    }

    Clock::time_point accepted() const { return accepted_; }
    bool refused() const { return refused_; }

  private:
    QString path_;
    Clock::time_point accepted_{};
    bool refused_ = false;
};

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: plotwick-bench-window PICTURE RESULT\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    plotwick::platform::TApplication application(argc, argv);
    const QTemporaryDir settings;
    plotwick::TMainForm form(
        std::filesystem::path(settings.filePath("Plotwick.ini").toStdU16String()));
    form.show();
    QApplication::processEvents();
    form.Image1->repaint();

    const double before = statusBytes("VmRSS");
    resetPeakMemory();
    AnsweringHost host(QString::fromLocal8Bit(argv[1]));
    const plotwick::platform::ScopedModalHost scope(host);
    form.Button1->click();
    const auto clicked = Clock::now();
    form.Image1->repaint();
    if (std::getenv("PLOTWICK_BENCH_PHASES"))
        std::fprintf(stderr, "load %.4f paint %.4f\n",
                     std::chrono::duration<double>(clicked - host.accepted()).count(),
                     std::chrono::duration<double>(Clock::now() - clicked).count());
    const double seconds = std::chrono::duration<double>(Clock::now() - host.accepted()).count();
    const double growth = statusBytes("VmHWM") - before;

    if (host.refused() || !form.Button2->isEnabled()) {
        std::fprintf(stderr, "plotwick-bench-window: %s was not opened as a one-bit picture\n",
                     argv[1]);
        return 1;
    }
    std::ofstream(argv[2]) << seconds << ' ' << growth << '\n';
    return 0;
}
