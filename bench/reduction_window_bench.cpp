// The window following a change of the one-bit reduction on a 4000 x 4000 grey PNG: from the
// change in the row (a method chosen, the threshold moved, the original shown) to the end of
// the display's repaint, through the window itself with the readout's minimum check, offscreen.
// Prints the median, minimum and maximum of each kind of change; the target is 0.2 s.
//
//   plotwick-bench-reduction-window [--repeat N] [--dir FOLDER]
//
// Exit status 0 when every median holds the target.

#include <QApplication>
#include <QImage>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Unit1.h"
#include "bench_pictures.h"
#include "flag_pairs.h"
#include "paired_timing.h"

namespace plotwick {

struct TMainFormProbe {
    static void openPicture(TMainForm& form, const QString& fileName) {
        form.OpenPicture(fileName);
    }
};

}  // namespace plotwick

namespace plotwick::bench {
namespace {

constexpr double kTargetSeconds = 0.2;
constexpr int kSide = 4000;

// The realistic drawing in grey, black strokes on white with a grey rim, and a ramp across
// the bottom thirty-second: the picture of the converter's benchmark, smaller.
bool writeGreyPng(const std::filesystem::path& path) {
    const platform::MonoBitmap drawing = realisticDrawing(kSide);
    QImage image(kSide, kSide, QImage::Format_Grayscale8);
    for (int y = 0; y < kSide; ++y) {
        uchar* row = image.scanLine(y);
        const auto dark = [&](int x) {
            return x >= 0 && x < kSide && drawing.pixel(x, y) != platform::kWhite;
        };
        for (int x = 0; x < kSide; ++x) {
            row[x] = uchar(dark(x) ? 0 : dark(x - 1) || dark(x + 1) ? 128 : 255);
            if (y >= kSide - kSide / 32)
                row[x] = uchar(255 * x / kSide);
        }
    }
    return image.save(QString::fromStdString(path.string()), "PNG");
}

int run(int repeat, const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "grey_4000.png";
    if (!std::filesystem::exists(file) && !writeGreyPng(file)) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        return 2;
    }
    TMainForm form(folder / "Plotwick.ini");
    form.show();
    QApplication::processEvents();
    TMainFormProbe::openPicture(form, QString::fromStdString(file.string()));
    form.Image1->repaint();

    struct Change {
        const char* what;
        std::function<void(int)> make;
    };
    const std::vector<Change> changes = {
        {"threshold moved", [&](int i) { form.TrackBar1->setValue(100 + i % 50); }},
        {"automatic threshold",
         [&](int i) { form.ComboBox3->setCurrentIndex(i % 2 == 0 ? 0 : 1); }},
        {"ordered dither", [&](int i) { form.ComboBox3->setCurrentIndex(i % 2 == 0 ? 2 : 1); }},
        {"error diffusion", [&](int i) { form.ComboBox3->setCurrentIndex(i % 2 == 0 ? 3 : 1); }},
        {"halftone", [&](int i) { form.ComboBox3->setCurrentIndex(i % 2 == 0 ? 4 : 1); }},
        {"original shown or not", [&](int i) { form.CheckBox5->setChecked(i % 2 == 0); }},
    };
    std::printf("%d x %d grey PNG, %d changes each, to the end of the repaint\n", kSide, kSide,
                repeat);
    bool holds = true;
    for (const Change& change : changes) {
        std::vector<double> seconds;
        for (int i = 0; i < repeat; ++i) {
            const auto start = std::chrono::steady_clock::now();
            change.make(i);
            form.Image1->repaint();
            seconds.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        const Spread s = spreadOf(seconds);
        const bool ok = s.median <= kTargetSeconds;
        holds = holds && ok;
        std::printf("  %-22s", change.what);
        printSpread(s);
        std::printf("  target %.0f ms: %s\n", kTargetSeconds * 1e3, ok ? "holds" : "MISSED");
    }
    return holds ? 0 : 1;
}

}  // namespace
}  // namespace plotwick::bench

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const auto [repeat, folder] = plotwick::bench::readCountAndFolder(
        argc, argv, "--repeat",
        {9, std::filesystem::temp_directory_path() / "plotwick-bench-window"});
    return plotwick::bench::run(repeat, folder);
}
