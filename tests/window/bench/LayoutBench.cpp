// layout_bench: what the layout view costs the window. A count of a generated copybook with
// the layout recorded against the same count without it, run alternately, and the time to
// fill the shown view with the count's rows. Run by hand (offscreen), pinned to one CPU:
//   taskset -c 2 ./layout_bench [lines] [runs of each compared side]
#include "bench/CopybookGenerator.h"
#include "ui/DialogSeam.h"
#include "ui/Fonts.h"
#include "window/LayoutView.h"
#include "window/ZembroF1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

double Milliseconds(const std::function<void()>& work) {
    QApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

void Print(const char* name, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    const std::size_t n = ms.size();
    const double median = n % 2 == 1 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2;
    std::printf("%-34s min %8.1f ms  median %8.1f ms\n", name, ms.front(), median);
}

class SilentDialogs final : public zembro::DialogSeam {
public:
    zembro::MessageAnswer ShowMessage(QWidget*, const QString&, zembro::MessageIcon,
                                      zembro::MessageButtons) override {
        return zembro::MessageAnswer::No;
    }
    QString ShowOpenDialog(QWidget*, const zembro::OpenDialogRequest&) override { return {}; }
    QString ShowSaveDialog(QWidget*, const zembro::SaveDialogRequest&) override { return {}; }
    std::int32_t ShowColorDialog(QWidget*, std::int32_t) override { return -1; }
    std::optional<zembro::FontChoice> ShowFontDialog(QWidget*,
                                                     const zembro::FontRequest&) override {
        return std::nullopt;
    }
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    zembro::RegisterFontSubstitutions();
    const std::size_t lines =
        argc > 1 ? static_cast<std::size_t>(std::max(std::atoi(argv[1]), 10)) : 50000;
    const int runs = argc > 2 ? std::max(std::atoi(argv[2]), 1) : 7;
    SilentDialogs dialogs;
    zembro::SetDialogs(&dialogs);

    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("zembro-layout-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const QString path = QString::fromStdString((folder / "BENCH.CPY").string());
    std::ofstream(path.toStdString(), std::ios::binary) << zembro::bench::GenerateCopybook(lines);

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
            const double ms = Milliseconds([&] {
                if (layout) {
                    window.StartCount();
                } else {
                    window.CountEngine().StartCount();
                }
            });
            (layout ? withLayout : without).push_back(ms);
        }
    }
    const zembro::LayoutReport report = view->Model().Report();
    std::printf("lines %zu, entries %zu, total %lld\n", lines, report.rows.size(),
                static_cast<long long>(report.total));
    Print("count + redisplay + layout", withLayout);
    Print("count + redisplay, no layout", without);

    // The view filled with the rows of the count and painted.
    std::vector<double> fill;
    for (int i = 0; i < runs; ++i) {
        view->Clear();
        zembro::LayoutReport copy = report;
        fill.push_back(Milliseconds([&] {
            view->ShowReport(std::move(copy), path);
            view->repaint();
        }));
    }
    Print("fill the shown view and paint", fill);

    zembro::SetDialogs(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
