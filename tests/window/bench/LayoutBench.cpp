// layout_bench: what the layout view costs the window. A count of a generated copybook with
// the layout recorded against the same count without it, run alternately, and the time to
// fill the shown view with the count's rows; for the bench copybook and for one of 80-column
// lines (identification area, Japanese comments). Run by hand (offscreen), pinned to one CPU:
//   taskset -c 2 ./layout_bench [lines] [runs of each compared side]
#include "BenchSupport.h"
#include "bench/CopybookGenerator.h"
#include "ui/Fonts.h"
#include "window/LayoutView.h"
#include "window/ZembroF1.h"

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

void Print(const char* name, const std::vector<double>& ms) {
    const zembro::bench::Timings t = zembro::bench::Summarise(ms);
    std::printf("%-34s min %8.1f ms  median %8.1f ms\n", name, t.min, t.median);
}

// The benchmarks of one copybook, in a window of its own.
void MeasureShape(const char* shape, const std::string& bytes, const std::filesystem::path& folder,
                  std::size_t lines, int runs) {
    const QString path = QString::fromStdString((folder / (std::string(shape) + ".CPY")).string());
    std::ofstream(path.toStdString(), std::ios::binary) << bytes;

    zembro::ZembroF1 window(folder.string());
    window.show();
    auto* view = window.findChild<zembro::LayoutView*>(QStringLiteral("LayoutView"));
    view->Open();
    QApplication::processEvents();

    // With the layout (the window's Start command) and without it (the engine alone), the text
    // loaded afresh before each run, the two sides alternating.
    std::vector<double> withLayout;
    std::vector<double> without;
    for (int i = 0; i < runs; ++i) {
        for (const bool layout : {i % 2 == 0, i % 2 != 0}) {
            window.LoadSourceFile(path);
            const double ms = zembro::bench::Milliseconds([&] {
                if (layout) {
                    window.StartCount();
                } else {
                    window.CountEngine().StartCount();
                }
            });
            (layout ? withLayout : without).push_back(ms);
        }
    }
    const zembro::CountReport report = view->Model().Report();
    std::printf("== %s copybook: lines %zu, entries %zu, total %lld\n", shape, lines,
                report.rows.size(), static_cast<long long>(report.walkTotal));
    Print("count + redisplay + layout", withLayout);
    Print("count + redisplay, no layout", without);

    // The view filled with the rows of the count and painted.
    std::vector<double> fill;
    for (int i = 0; i < runs; ++i) {
        view->Clear();
        zembro::CountReport copy = report;
        fill.push_back(zembro::bench::Milliseconds([&] {
            view->ShowReport(std::move(copy), path);
            view->repaint();
        }));
    }
    Print("fill the shown view and paint", fill);

    // A count made with the view closed, then the view opened: its rows are made then, from
    // the text the count kept.
    std::vector<double> closedCount;
    std::vector<double> open;
    for (int i = 0; i < runs; ++i) {
        view->close();
        QApplication::processEvents();
        window.LoadSourceFile(path);
        closedCount.push_back(zembro::bench::Milliseconds([&] { window.StartCount(); }));
        open.push_back(zembro::bench::Milliseconds([&] {
            view->Open();
            view->repaint();
        }));
    }
    if (view->Model().Report().rows.size() != report.rows.size()) {
        std::printf("  (the view opened after the count shows other rows)\n");
    }
    Print("count + redisplay, view closed", closedCount);
    Print("open the view after that count", open);
}

} // namespace

int main(int argc, char** argv) {
    zembro::bench::ChooseOffscreenPlatform();
    QApplication app(argc, argv);
    zembro::RegisterFontSubstitutions();
    const std::size_t lines =
        argc > 1 ? static_cast<std::size_t>(std::max(std::atoi(argv[1]), 10)) : 50000;
    const int runs = argc > 2 ? std::max(std::atoi(argv[2]), 1) : 7;
    const zembro::bench::SilentDialogs dialogs;
    const zembro::bench::BenchFolder benchFolder("zembro-layout-bench");
    MeasureShape("bench", zembro::bench::GenerateCopybook(lines), benchFolder.Path(), lines, runs);
    MeasureShape("card", zembro::bench::GenerateCardCopybook(lines), benchFolder.Path(), lines,
                 runs);
    return 0;
}
