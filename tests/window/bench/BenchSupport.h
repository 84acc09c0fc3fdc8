// What the window's benchmarks share: the offscreen Qt start, a dialog seam that answers every
// box at once, a private folder for their files, and the timing and its summary.
#pragma once

#include "ui/DialogSeam.h"
#include "ui/Fonts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace zembro::bench {

// Offscreen unless the caller chose a platform (QT_QPA_PLATFORM=xcb under Xvfb).
inline void ChooseOffscreenPlatform() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}

// Every box answered No, every dialog cancelled: a run never waits for a click.
class SilentDialogs final : public DialogSeam {
public:
    SilentDialogs() { SetDialogs(this); }
    ~SilentDialogs() override { SetDialogs(nullptr); }
    SilentDialogs(const SilentDialogs&) = delete;
    SilentDialogs& operator=(const SilentDialogs&) = delete;

    MessageAnswer ShowMessage(QWidget*, const QString&, MessageIcon, MessageButtons) override {
        return MessageAnswer::No;
    }
    QString ShowOpenDialog(QWidget*, const OpenDialogRequest&) override { return {}; }
    QString ShowSaveDialog(QWidget*, const SaveDialogRequest&) override { return {}; }
    QString ShowFolderDialog(QWidget*, const QString&, const QString&) override { return {}; }
    std::int32_t ShowColorDialog(QWidget*, std::int32_t) override { return -1; }
    std::optional<FontChoice> ShowFontDialog(QWidget*, const FontRequest&) override {
        return std::nullopt;
    }
};

// A folder of its own under the temporary folder, removed with everything in it at the end.
class BenchFolder {
public:
    explicit BenchFolder(const std::string& prefix)
        : path_(std::filesystem::temp_directory_path() /
                (prefix + "-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(path_);
    }
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The milliseconds work takes once the events waiting before it have run.
inline double Milliseconds(const std::function<void()>& work) {
    QApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

struct Timings {
    double min = 0;
    double median = 0;
};

inline Timings Summarise(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    const std::size_t n = ms.size();
    return {ms.front(), n % 2 == 1 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2};
}

} // namespace zembro::bench
