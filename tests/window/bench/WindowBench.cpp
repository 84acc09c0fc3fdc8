// window_bench: what the window's big operations cost against a bare setPlainText of the same
// text into the same widget, for a copybook of its own and for one of 80-column lines
// (identification area, Japanese comments in code page 932). Run by hand (offscreen), pinned
// to one CPU:
//   taskset -c 2 ./window_bench [lines] [runs of each compared side]
#include "BenchSupport.h"
#include "bench/CopybookGenerator.h"
#include "platform/Cp932.h"
#include "ui/Fonts.h"
#include "ui/QtText.h"
#include "window/SearchBar.h"
#include "window/ZembroF1.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

namespace {

using zembro::ZembroF1;

// A copybook of the given number of lines: one group, then elementary items, some OCCURS.
std::string MakeCopybook(int lines) {
    std::string text = "000000 01  BIG-RECORD.\r\n";
    char line[128];
    for (int i = 1; i < lines; ++i) {
        if (i % 10 == 0) {
            std::snprintf(line, sizeof line,
                          "%06d     05  ITEM-%06d          PIC S9(7) COMP-3.\r\n", i % 1000000, i);
        } else if (i % 7 == 0) {
            std::snprintf(line, sizeof line,
                          "%06d     05  ITEM-%06d          PIC X(3) OCCURS 2.\r\n", i % 1000000, i);
        } else {
            std::snprintf(line, sizeof line, "%06d     05  ITEM-%06d          PIC X(10).\r\n",
                          i % 1000000, i);
        }
        text += line;
    }
    return text;
}

double RunOnce(const std::function<void()>& prepare, const std::function<void()>& work) {
    prepare();
    return zembro::bench::Milliseconds(work);
}

// The smallest of several runs, in milliseconds.
double BestOf(int runs, const std::function<void()>& prepare, const std::function<void()>& work) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        best = std::min(best, RunOnce(prepare, work));
    }
    return best;
}

// One side against the other, run alternately so that both meet the same state of the machine
// (caches, allocator, frequency); prints min and median of each and the ratios.
void Compare(const char* name, const char* bareName, int runs, const std::function<void()>& prepare,
             const std::function<void()>& work, const std::function<void()>& prepareBare,
             const std::function<void()>& bare, double bar) {
    std::vector<double> side;
    std::vector<double> bareSide;
    for (int i = 0; i < runs; ++i) {
        if (i % 2 == 0) {
            side.push_back(RunOnce(prepare, work));
            bareSide.push_back(RunOnce(prepareBare, bare));
        } else {
            bareSide.push_back(RunOnce(prepareBare, bare));
            side.push_back(RunOnce(prepare, work));
        }
    }
    const zembro::bench::Timings a = zembro::bench::Summarise(side);
    const zembro::bench::Timings b = zembro::bench::Summarise(bareSide);
    std::printf("%-29s min %7.1f ms  median %7.1f ms\n", name, a.min, a.median);
    std::printf("%-29s min %7.1f ms  median %7.1f ms\n", bareName, b.min, b.median);
    std::printf("%-29s min %5.2f  median %5.2f (bar %.2f, %d runs each)\n", "  ratio",
                a.min / b.min, a.median / b.median, bar, runs);
}

// Runs work, then lets events run until the widget has painted what work left: the time a
// user waits from the key press to the redisplay.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* widget) : widget_(widget) { widget_->installEventFilter(this); }
    ~PaintWatch() override { widget_->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            painted_ = true;
        }
        return false;
    }
    void RunUntilPainted(const std::function<void()>& work) {
        work();
        painted_ = false;
        widget_->update();
        QElapsedTimer timeout;
        timeout.start();
        while (!painted_ && timeout.elapsed() < 5000) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }

private:
    QWidget* widget_;
    bool painted_ = false;
};

QString ToQt(const std::u16string& text) {
    QString plain = zembro::FromView(text);
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return plain;
}

// The benchmarks of one copybook (its bytes as a file holds them, and its text), in a window
// of its own.
void MeasureShape(const char* shape, const std::string& copybookBytes,
                  const std::u16string& copybook, const std::filesystem::path& folder, int lines,
                  int compareRuns) {
    const std::string copybookPath = (folder / (std::string(shape) + ".CBL")).string();
    std::ofstream(copybookPath, std::ios::binary) << copybookBytes;

    ZembroF1 window(folder.string());
    window.show();
    QApplication::processEvents();
    auto* box = window.findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
    auto* combo = window.findChild<QComboBox*>(QStringLiteral("CmbSearch"));
    auto* bar = window.findChild<zembro::SearchBar*>(QStringLiteral("Picture2"));
    const int runs = 3;

    // The listing this copybook gives, for the bare setPlainText of the same text.
    window.SetSourceText(copybook);
    window.StartCount();
    const QString listing = ToQt(window.SourceText());
    const QString total =
        window.findChild<QWidget*>(QStringLiteral("Label1"))->property("text").toString();

    const auto setCopybook = [&] { window.SetSourceText(copybook); };
    const auto bareListing = [&] { box->setPlainText(listing); };
    std::printf("== %s copybook: lines %d (%s)\n", shape, lines, total.toUtf8().constData());
    Compare(
        "count + redisplay", "bare setPlainText of listing", compareRuns, setCopybook,
        [&] { window.StartCount(); }, setCopybook, bareListing, 1.25);
    // The same count on a text the window took over (a file load, an earlier listing).
    Compare(
        "count + redisplay, adopted", "bare setPlainText of listing", compareRuns,
        [&] { window.AdoptSourceText(std::u16string(copybook)); }, [&] { window.StartCount(); },
        setCopybook, bareListing, 1.25);

    // From the click of the Start button to the repainted box, against a bare setPlainText and
    // its repaint. Run under Xvfb (QT_QPA_PLATFORM=xcb) for the real window.
    PaintWatch paintWatch(box->viewport());
    auto* startButton = window.findChild<QWidget*>(QStringLiteral("BtnStart"));
    Compare(
        "click of Start to redisplay", "bare setPlainText, painted", compareRuns, setCopybook,
        [&] {
            paintWatch.RunUntilPainted([&] { QTest::mouseClick(startButton, Qt::LeftButton); });
        },
        setCopybook, [&] { paintWatch.RunUntilPainted(bareListing); }, 1.25);
    if (box->document()->firstBlock().text().size() != listing.section(u'\n', 0, 0).size()) {
        std::printf("  (the click did not count: the box holds no listing)\n");
    }
    // The same after the copybook was pasted: the box holds it in its document only.
    const auto pasteCopybook = [&] {
        box->clear();
        QApplication::clipboard()->setText(ToQt(copybook));
        box->paste();
    };
    Compare(
        "click of Start, pasted text", "bare setPlainText, painted", compareRuns, pasteCopybook,
        [&] {
            paintWatch.RunUntilPainted([&] { QTest::mouseClick(startButton, Qt::LeftButton); });
        },
        setCopybook, [&] { paintWatch.RunUntilPainted(bareListing); }, 1.25);
    // The same after the copybook was opened as a file, as a user brings one in (Open, a drop,
    // the command line): its listing has the load's two header lines.
    const auto loadCopybook = [&] { window.LoadSourceFile(QString::fromStdString(copybookPath)); };
    loadCopybook();
    window.StartCount();
    const QString loadedListing = ToQt(window.SourceText());
    Compare(
        "click of Start, opened file", "bare setPlainText, painted", compareRuns, loadCopybook,
        [&] {
            paintWatch.RunUntilPainted([&] { QTest::mouseClick(startButton, Qt::LeftButton); });
        },
        loadCopybook,
        [&] { paintWatch.RunUntilPainted([&] { box->setPlainText(loadedListing); }); }, 1.25);

    window.SetSourceText(copybook);
    const double readText = BestOf(
        runs, [] {}, [&] { (void)window.SourceText(); });
    const std::u16string listing16 = window.SourceText();
    const double setText = BestOf(
        runs, [&] { window.SetSourceText(copybook); }, [&] { window.SetSourceText(listing16); });
    std::printf("SourceText()                  %9.1f ms\n", readText);
    std::printf("SetSourceText(listing)        %9.1f ms\n", setText);
    // The count alone: the listing stays out of the box.
    window.Settings().OptColCalc = false;
    window.SetSourceText(copybook);
    const double countOnly = BestOf(
        runs, [] {}, [&] { window.StartCount(); });
    // The count's work files in memory against in the program folder on disk, alternately.
    const auto inMemory = [&] {
        ::unsetenv("ZEMBRO_COUNT_WORK_MEMORY");
        window.SetSourceText(copybook);
    };
    const auto onDisk = [&] {
        ::setenv("ZEMBRO_COUNT_WORK_MEMORY", "0", 1);
        window.SetSourceText(copybook);
    };
    const char* given = std::getenv("ZEMBRO_COUNT_WORK_MEMORY");
    const std::string givenMemory = given != nullptr ? given : "";
    Compare(
        "count alone, files in memory", "count alone, files on disk", compareRuns, inMemory,
        [&] { window.StartCount(); }, onDisk, [&] { window.StartCount(); }, 1.0);
    window.Settings().OptColCalc = true;
    Compare(
        "click, files in memory", "click, files on disk", compareRuns, inMemory,
        [&] {
            paintWatch.RunUntilPainted([&] { QTest::mouseClick(startButton, Qt::LeftButton); });
        },
        onDisk,
        [&] {
            paintWatch.RunUntilPainted([&] { QTest::mouseClick(startButton, Qt::LeftButton); });
        },
        1.0);
    if (given != nullptr) {
        ::setenv("ZEMBRO_COUNT_WORK_MEMORY", givenMemory.c_str(), 1);
    } else {
        ::unsetenv("ZEMBRO_COUNT_WORK_MEMORY");
    }
    std::printf("count without redisplay       %9.1f ms\n", countOnly);
    window.SetSourceText(copybook);
    window.subFontStsSetting();
    const double restyle = BestOf(
        10, [] {}, [&] { window.subFontStsSetting(); });

    window.LoadSourceFile(QString::fromStdString(copybookPath));
    const QString loaded = ToQt(window.SourceText());
    const double bareLoad = BestOf(
        runs, [&] { window.SetSourceText(u"x"); }, [&] { box->setPlainText(loaded); });
    const double load = BestOf(
        runs, [&] { window.SetSourceText(u"x"); },
        [&] { window.LoadSourceFile(QString::fromStdString(copybookPath)); });

    // A search whose only occurrence stands on the last line.
    window.SetSourceText(copybook + u"000000     05  NEEDLE-AT-END PIC X.\r\n");
    const double search = BestOf(
        10,
        [&] {
            QTextCursor cursor = box->textCursor();
            cursor.setPosition(0);
            box->setTextCursor(cursor);
            combo->setEditText(QStringLiteral("needle-at-end"));
        },
        [&] { bar->RunSearch(0); });
    const bool found = box->textCursor().hasSelection();

    std::printf("restyle, unchanged settings   %9.2f ms   (bar 5)\n", restyle);
    std::printf("load file                     %9.1f ms\n", load);
    std::printf("bare setPlainText of the load %9.1f ms   ratio %.2f (bar 1.30)\n", bareLoad,
                load / bareLoad);
    std::printf("search near the end           %9.2f ms   found %s (bar 50)\n", search,
                found ? "yes" : "no");
}

} // namespace

int main(int argc, char** argv) {
    zembro::bench::ChooseOffscreenPlatform();
    QApplication app(argc, argv);
    zembro::RegisterFontSubstitutions();
    const int lines = argc > 1 ? std::max(std::atoi(argv[1]), 10) : 100000;
    const int compareRuns = argc > 2 ? std::max(std::atoi(argv[2]), 1) : 9;
    const zembro::bench::SilentDialogs dialogs;
    const zembro::bench::BenchFolder benchFolder("zembro-window-bench");
    const std::string own = MakeCopybook(lines);
    MeasureShape("own", own, std::u16string(own.begin(), own.end()), benchFolder.Path(), lines,
                 compareRuns); // ASCII only
    const std::string card = zembro::bench::GenerateCardCopybook(static_cast<std::size_t>(lines));
    MeasureShape("card", card, zembro::platform::DecodeCp932(card), benchFolder.Path(), lines,
                 compareRuns);
    return 0;
}
