// The picture display on a 20000 x 20000 one-bit picture: at every zoom from natural size to
// the whole picture, the repaint of a display of the window's size at design (585 x 394),
// through TImage itself, paired in turns with the first paint at that zoom, which makes the
// smaller picture (reduceDarkWins) and paints it. Prints the median, minimum and maximum of
// each; the target is a repaint within 50 ms at every zoom.
//
//   plotwick-bench-zoom [--pairs N] [--dir FOLDER]
//
// Exit status 0 when every median repaint holds the target. Runs on Qt's offscreen platform.

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_pictures.h"
#include "flag_pairs.h"
#include "paired_timing.h"
#include "platform/core/dark_reduction.h"
#include "platform/core/messages.h"
#include "platform/qt/image.h"

namespace plotwick::bench {
namespace {

constexpr double kTargetSeconds = 0.050;

int run(int pairs, const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "realistic_20000.bmp";
    std::printf("Drawing %s ...\n", file.c_str());
    if (!writeBmpFile(file, realisticDrawing(20000))) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        return 2;
    }
    platform::TImage image;
    image.resize(585, 394);
    image.Picture().LoadFromFile(QString::fromStdString(file.string()));
    const platform::MonoBitmap& mono = *image.Picture().Bitmap().mono();
    QImage canvas(image.size(), QImage::Format_RGB32);

    std::printf("\n%6s %-9s %-34s %-34s %7s\n", "zoom", "picture", "repaint: median (min .. max)",
                "first paint: median (min .. max)", "ratio");
    bool holds = true;
    while (true) {
        const int step = std::countr_zero(unsigned(image.ZoomFactor()));
        const QRect area(QPoint(0, 0), image.size());
        // What the display does the first time it shows a zoom; at natural size it paints
        // straight from the picture, so there the same repaint stands on both sides.
        const auto firstPaint = [&] {
            if (step == 0) {
                image.render(&canvas);
                return;
            }
            const platform::MonoBitmap reduced = platform::reduceDarkWins(mono, step);
            QPainter painter(&canvas);
            platform::paintMono(painter, reduced,
                                area & QRect(0, 0, reduced.width(), reduced.height()));
        };
        const PairedTimes times = timePaired(
            pairs, [&] { image.render(&canvas); }, firstPaint);
        const int factor = image.ZoomFactor();
        const std::string size = std::to_string((20000 + factor - 1) / factor);
        std::printf("%6s %-9s ", messages::zoomReadout(factor).c_str(), (size + "^2").c_str());
        printSpread(times.a.elapsed);
        std::printf("   ");
        printSpread(times.b.elapsed);
        std::printf("  %6.2fx\n", times.ratio());
        holds &= times.a.elapsed.median <= kTargetSeconds;
        if (image.ZoomFactor() == image.WholePictureFactor())
            break;
        image.ZoomOut();
        image.render(&canvas);  // the zoom's smaller picture made once, as on screen
    }
    std::filesystem::remove(file);
    std::printf("\ntarget: every repaint, median within %.0f ms: %s\n", kTargetSeconds * 1e3,
                holds ? "holds" : "FAILS");
    return holds ? 0 : 1;
}

}  // namespace
}  // namespace plotwick::bench

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const auto [pairs, folder] = plotwick::bench::readCountAndFolder(
        argc, argv, "--pairs", {7, std::filesystem::temp_directory_path() / "plotwick-bench"});
    return plotwick::bench::run(pairs, folder);
}
