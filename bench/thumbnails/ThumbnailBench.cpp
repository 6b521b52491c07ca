// Measures the thumbnail view in the real main window, started as shell/main.cpp
// starts it (settings and history loaded, MainFrame built, shown maximised).
//
//   thumbnail_bench --startup [--run I]
//       time from process start to the main window's first paint;
//   thumbnail_bench --browse FOLDER
//       selects FOLDER in the folder tree and times the names listed in the
//       model and the thumbnails arriving, while a 10 ms timer on the window's
//       thread records its longest late tick (the longest stall); then pages
//       the view to its end and reads the peak memory.
//
// Each run is a process of its own, so its peak memory is its own. Run it on a
// real display (Xvfb) or under QT_QPA_PLATFORM=offscreen; run.sh does either.

#include "album/AlbumHistory.h"
#include "engine/KesConfig.h"
#include "imaging/ImagingRuntime.h"
#include "settings/ConfigStore.h"
#include "shell/FolderTreeView.h"
#include "shell/MainFrame.h"
#include "shell/ThumbnailModel.h"
#include "shell/ThumbnailView.h"
#include "widgets/AppIcons.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

using namespace kestor;

namespace {

constexpr double kListingTargetMs = 300;
constexpr double kRateTarget = 40; // thumbnails per second
constexpr double kStallTargetMs = 100;
constexpr double kShownTargetMs = 1000;
constexpr double kMemoryTargetMb = 250;
constexpr int kTickMs = 10;

const char* Verdict(bool pass) {
    return pass ? "PASS" : "MISS";
}

double StatusMb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(key);
    while (std::getline(status, line))
        if (line.compare(0, length, key) == 0) return std::atof(line.c_str() + length) / 1024.0;
    return 0;
}

// Milliseconds since the kernel started this process: its start time is kept
// in clock ticks (10 ms) of the boot-time clock.
double SinceProcessStartMs() {
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Fields after the command name, which may hold spaces, start after ')'.
    std::string rest = text.substr(text.rfind(')') + 2);
    unsigned long long startTicks = 0;
    int field = 3;
    for (size_t pos = 0; pos != std::string::npos; pos = rest.find(' ', pos + 1), ++field)
        if (field == 22) {
            startTicks = std::strtoull(rest.c_str() + pos + (pos ? 1 : 0), nullptr, 10);
            break;
        }
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double startMs = 1000.0 * static_cast<double>(startTicks) / sysconf(_SC_CLK_TCK);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6 - startMs;
}

// CPU time of the whole process, the threads that have ended included.
double ProcessCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

// CPU ms used so far by each live thread of this process, by thread id, with
// the thread's name. The image library's workers come and go, so only the
// window's thread is read from here; the rest is the process less it.
struct ThreadCpu {
    std::string Name;
    double Ms = 0;
};

std::map<int, ThreadCpu> CpuByThread() {
    std::map<int, ThreadCpu> threads;
    const double tickMs = 1000.0 / sysconf(_SC_CLK_TCK);
    for (const QString& task :
         QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        std::ifstream stat(("/proc/self/task/" + task + "/stat").toStdString());
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const size_t open = text.find('('), close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        // utime and stime are fields 14 and 15; the state (field 3) follows ')'.
        std::istringstream rest(text.substr(close + 2));
        std::string field;
        double ticks = 0;
        for (int number = 3; number <= 15 && rest >> field; ++number)
            if (number >= 14) ticks += std::atof(field.c_str());
        threads[task.toInt()] = {text.substr(open + 1, close - open - 1), ticks * tickMs};
    }
    return threads;
}

// Runs the event loop until `done` holds or `timeoutMs` passes. False on the
// timeout. The loop sleeps between events, as the program's does: a loop that
// polled would take a core from the loader.
bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    if (done()) return true;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start();
    loop.exec();
    return done();
}

// The longest stall of the thread it lives on: a repeating 10 ms timer whose
// latest tick, past its period, is how long the thread did not come back to
// its event loop.
class StallMeter {
public:
    StallMeter() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(kTickMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            const double lateMs = (now - last_) / 1e6 - kTickMs;
            if (lateMs > worstMs_) {
                worstMs_ = lateMs;
                worstAtMs_ = last_ / 1e6;
            }
            if (lateMs > 50) ++over50_;
            last_ = now;
            ++ticks_;
        });
    }
    void Start() {
        worstMs_ = 0;
        worstAtMs_ = 0;
        over50_ = 0;
        ticks_ = 0;
        clock_.start();
        last_ = 0;
        timer_.start();
    }
    // Also counts the time since the last tick, in case the thread is only
    // just back from a stall.
    double Stop() {
        timer_.stop();
        worstMs_ = std::max(worstMs_, (clock_.nsecsElapsed() - last_) / 1e6 - kTickMs);
        return worstMs_;
    }
    long Ticks() const { return ticks_; }
    // When the longest stall began, in ms from Start; how many stalls passed 50 ms.
    double WorstAtMs() const { return worstAtMs_; }
    long Over50() const { return over50_; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    double worstMs_ = 0;
    double worstAtMs_ = 0;
    long over50_ = 0;
    long ticks_ = 0;
};

// The first paint of any widget of one window, and the window's first expose
// (mapped on the display); the window is shown once both have happened.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget* window) : window_(window) {}
    bool Seen() const { return paintMs_ > 0 && exposeMs_ > 0; }
    double PaintMs() const { return paintMs_; }
    double ExposeMs() const { return exposeMs_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (paintMs_ == 0 && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == window_)
            paintMs_ = SinceProcessStartMs();
        if (exposeMs_ == 0 && event->type() == QEvent::Expose &&
            watched == window_->windowHandle() && window_->windowHandle()->isExposed())
            exposeMs_ = SinceProcessStartMs();
        return false;
    }

private:
    QWidget* window_;
    double paintMs_ = 0;
    double exposeMs_ = 0;
};

// What shell/main.cpp does before the window, and the window itself.
struct Program {
    CKesConfig Config;
    AlbumHistory History;
    std::unique_ptr<MainFrame> Frame;
    double SettingsLoadedMs = 0;
    double FrameBuiltMs = 0;
    double ShowCalledMs = 0;

    bool Start() {
        QApplication::setApplicationName("Kestor");
        QApplication::setApplicationVersion("bench");
        QApplication::setOrganizationName("Brackenly");
        QApplication::setWindowIcon(AppIcon("kestor"));
        if (!StartImaging()) return false;
        LoadConfig(Config).Ignore();
        // A fresh configuration asks for the wizard at start, a modal dialog
        // that would stop the measurement; a returning user has it off.
        Config.ShowWizard = 0;
        History.LoadHistory();
        SettingsLoadedMs = SinceProcessStartMs();
        Frame = std::make_unique<MainFrame>(Config, History);
        FrameBuiltMs = SinceProcessStartMs();
        return true;
    }
    void Show(FirstPaint* paint) {
        if (paint) qApp->installEventFilter(paint);
        if (QScreen* screen = QApplication::primaryScreen())
            Frame->setGeometry(screen->availableGeometry());
        Frame->showMaximized();
        ShowCalledMs = SinceProcessStartMs();
    }
};

int RunStartup(int run, double mainMs, double appMs) {
    Program program;
    if (!program.Start()) return 1;
    FirstPaint paint(program.Frame.get());
    program.Show(&paint);
    double afterShowMs = 0;
    QTimer::singleShot(0, [&afterShowMs] { afterShowMs = SinceProcessStartMs(); });
    if (!WaitFor([&] { return paint.Seen() && afterShowMs > 0; }, 10000)) {
        std::fprintf(stderr, "the window was never painted\n");
        return 1;
    }
    qApp->removeEventFilter(&paint);
    const double shownMs = std::max({paint.PaintMs(), paint.ExposeMs(), afterShowMs});
    std::printf("start-up run %d (%s): main() %.0f ms, QApplication %.0f ms, settings and history "
                "%.0f ms, MainFrame built %.0f ms, show() %.0f ms, first event after show %.0f ms, "
                "exposed %.0f ms, first paint %.0f ms\n",
                run, qPrintable(QApplication::platformName()), mainMs, appMs,
                program.SettingsLoadedMs, program.FrameBuiltMs, program.ShowCalledMs, afterShowMs,
                paint.ExposeMs(), paint.PaintMs());
    std::printf(
        "  start-up run %d: process start to main window shown  %6.0f ms  (target < %.0f ms)  %s\n",
        run, shownMs, kShownTargetMs, Verdict(shownMs < kShownTargetMs));
    // Ends as the program ends: the window goes, the loader stops.
    program.Frame.reset();
    StopImaging();
    return 0;
}

int RunBrowse(const QString& folder) {
    Program program;
    if (!program.Start()) return 1;
    MainFrame& frame = *program.Frame;
    ThumbnailModel& model = *frame.ThumbnailsModel();
    ThumbnailView& view = *frame.Thumbnails();
    quint64 lastDone = 0;
    QObject::connect(&model, &ThumbnailModel::LoadDone,
                     [&lastDone](quint64 load) { lastDone = load; });
    auto loadOver = [&] { return model.CurrentLoad() > 0 && lastDone == model.CurrentLoad(); };

    program.Show(nullptr);
    // The window lists its root folder once it is on screen; that load ends
    // first. Then the folder's parent is selected, so that choosing the folder
    // is one click in a tree already open down to it, as for the user.
    if (!WaitFor([&] { return frame.windowHandle() && frame.windowHandle()->isExposed(); },
                 10000) ||
        !WaitFor(loadOver, 60000)) {
        std::fprintf(stderr, "the window did not come up\n");
        return 1;
    }
    const QString parent = QFileInfo(folder).path();
    if (!frame.FolderTree()->SelectPath(parent) || !WaitFor(loadOver, 60000)) {
        std::fprintf(stderr, "%s is not in the folder tree\n", qPrintable(parent));
        return 1;
    }
    WaitFor([] { return false; }, 200); // let the window settle
    const double rssBefore = StatusMb("VmRSS:");
    const double peakBefore = StatusMb("VmHWM:");

    int expected = -1;
    qint64 listedNs = -1, firstThumbnailNs = -1, lastThumbnailNs = -1, doneNs = -1;
    int thumbnails = 0;
    QElapsedTimer clock;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] {
        if (listedNs < 0 && model.rowCount() == expected) listedNs = clock.nsecsElapsed();
    });
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                         if (!roles.contains(Qt::DecorationRole)) return;
                         lastThumbnailNs = clock.nsecsElapsed();
                         if (thumbnails++ == 0) firstThumbnailNs = lastThumbnailNs;
                     });
    QObject::connect(&model, &ThumbnailModel::LoadDone, [&] { doneNs = clock.nsecsElapsed(); });

    const std::map<int, ThreadCpu> cpuBefore = CpuByThread();
    const double processCpuStart = ProcessCpuMs();
    StallMeter stall;
    stall.Start();
    clock.start();
    frame.FolderTree()->SelectPath(folder); // the click: lists the folder, starts the loader
    const qint64 selectedNs = clock.nsecsElapsed();
    expected = static_cast<int>(frame.Document().FileNames().size());
    if (expected == 0 || !WaitFor(loadOver, 600000)) {
        std::fprintf(stderr, "no pictures loaded from %s\n", qPrintable(folder));
        return 1;
    }
    const double stallMs = stall.Stop();
    const long ticks = stall.Ticks();
    const std::map<int, ThreadCpu> cpuAfter = CpuByThread();
    const double processCpuMs = ProcessCpuMs() - processCpuStart;

    // Browsed to the end: the view paged down to its last row, each page painted.
    StallMeter scrollStall;
    scrollStall.Start();
    QScrollBar* bar = view.verticalScrollBar();
    int pages = 0;
    while (bar->value() < bar->maximum()) {
        bar->setValue(bar->value() + bar->pageStep());
        view.viewport()->repaint();
        QApplication::processEvents();
        ++pages;
    }
    WaitFor([] { return false; }, 100);
    const double scrollStallMs = scrollStall.Stop();
    const double peakMb = StatusMb("VmHWM:");
    const double rssMb = StatusMb("VmRSS:");
    const QPixmap sample = model.Thumbnail(0);

    const double listingMs = listedNs / 1e6;
    const double loadS = (lastThumbnailNs - listedNs) / 1e9;
    const double rate = expected / loadS;
    std::printf("thumbnail view in the main window (%s, window %d x %d): %d photos in %s\n",
                qPrintable(QApplication::platformName()), frame.width(), frame.height(), expected,
                qPrintable(folder));
    std::printf("  selecting the folder (listing, loader restarted, model reset)  %.1f ms\n",
                selectedNs / 1e6);
    std::printf(
        "  %d photos: every name listed in the model       %8.1f ms  (target <= %.0f ms)  %s\n",
        expected, listingMs, kListingTargetMs, Verdict(listingMs <= kListingTargetMs));
    std::printf("  first thumbnail shown after                    %8.1f ms\n",
                firstThumbnailNs / 1e6);
    std::printf("  %d thumbnails made in %.2f s; whole load, click to done %.2f s\n", thumbnails,
                loadS, doneNs / 1e9);
    std::printf(
        "  %d photos: thumbnails per second into the view %8.1f /s  (target >= %.0f /s)  %s\n",
        expected, rate, kRateTarget, Verdict(rate >= kRateTarget));
    std::printf("  thumbnail pixmap                               %d x %d at ratio %.1f\n",
                sample.width(), sample.height(), sample.devicePixelRatio());
    std::printf("  %d photos: longest UI stall while loading      %8.1f ms  (target < %.0f ms; %ld "
                "ticks of %d ms)  %s\n",
                expected, stallMs, kStallTargetMs, ticks, kTickMs,
                Verdict(stallMs < kStallTargetMs));
    const double windowMs =
        cpuAfter.at(static_cast<int>(getpid())).Ms - cpuBefore.at(static_cast<int>(getpid())).Ms;
    std::printf("  longest stall began %.0f ms after the click; %ld stalls over 50 ms\n",
                stall.WorstAtMs(), stall.Over50());
    std::printf("  CPU per thumbnail: window thread %.1f ms, all other threads %.1f ms\n",
                windowMs / expected, (processCpuMs - windowMs) / expected);
    std::printf("  paging the view to its end: %d pages, longest stall %.1f ms\n", pages,
                scrollStallMs);
    std::printf("  memory: %.1f MB resident before the folder (peak %.1f MB), %.1f MB after\n",
                rssBefore, peakBefore, rssMb);
    std::printf(
        "  %d photos: peak memory, browsed to the end     %8.1f MB  (target < %.0f MB)  %s\n",
        expected, peakMb, kMemoryTargetMb, Verdict(peakMb < kMemoryTargetMb));
    program.Frame.reset();
    StopImaging();
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    const double mainMs = SinceProcessStartMs();
    // As the program: no page of decoder warnings on the terminal.
    ::setenv("VIPS_WARNING", "0", 0);
    QApplication app(argc, argv);
    const double appMs = SinceProcessStartMs();

    QString folder;
    bool startup = false;
    int run = 1;
    const QStringList arguments = QApplication::arguments();
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "--startup") {
            startup = true;
        } else if (arguments[i] == "--run" && i + 1 < arguments.size()) {
            run = arguments[++i].toInt();
        } else if (arguments[i] == "--browse" && i + 1 < arguments.size()) {
            folder = QDir::cleanPath(QFileInfo(arguments[++i]).absoluteFilePath());
        }
    }
    if (startup) return RunStartup(run, mainMs, appMs);
    if (!folder.isEmpty()) return RunBrowse(folder);
    std::fprintf(stderr, "usage: thumbnail_bench --startup [--run I] | --browse FOLDER\n");
    return 2;
}
