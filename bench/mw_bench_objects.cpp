// The Objects window on a folder, as a user opens it, timed from inside: the window shown (on the
// offscreen platform with QT_QPA_PLATFORM=offscreen), the folder opened, then
//
//   list    the time until the first rows are painted, until the scan's rows arrived and until
//           every row has its checks; with --scroll, the view then scrolled page by page with
//           the model's data() calls counted by row; with --export, the rows saved as the
//           window's own manifest.
//   build   the same listing, then the window's Build of every row until it reports the end.
//
// Prints one figure a line, "NAME VALUE...", for bench/run_objects_benchmark.sh.
//
//   mw-bench-objects list|build [--scroll] [--export MANIFEST] FOLDER

#include "desktop/SettingsStore.h"
#include "ui/ObjectTableModel.h"
#include "ui/ObjectsWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QIdentityProxyModel>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <set>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

const char kUsage[] = "Usage: mw-bench-objects list|build [--scroll] [--export MANIFEST] FOLDER\n";

double seconds(const QElapsedTimer &clock) { return double(clock.nsecsElapsed()) / 1e9; }

// Runs the event loop until done() holds, or for at most limit seconds; false on time-out. The
// loop sleeps between events (a spinning loop would take a processor from the jobs); done() is
// looked at every few milliseconds, while the times measured are taken when things happen.
bool waitFor(const std::function<bool()> &done, double limit)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    tick.start(10);
    bool timedOut = false;
    QTimer::singleShot(int(limit * 1000), &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    loop.exec();
    return !timedOut;
}

// Between the view and the model it shows: counts the data() calls and the rows they ask for.
class CountingProxy : public QIdentityProxyModel {
public:
    QVariant data(const QModelIndex &index, int role) const override
    {
        ++calls;
        rows.insert(index.row());
        return QIdentityProxyModel::data(index, role);
    }
    void restart() const
    {
        calls = 0;
        rows.clear();
    }
    mutable long calls = 0;
    mutable std::set<int> rows;
};

// The first paint of the table with rows in it: the time once that paint is over.
class FirstPaint : public QObject {
public:
    FirstPaint(const QElapsedTimer &clock, const QAbstractItemModel &shown) : m_clock(clock), m_shown(shown) {}
    double at = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen && m_shown.rowCount() > 0) {
            m_seen = true;
            QTimer::singleShot(0, this, [this] { at = seconds(m_clock); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const QElapsedTimer &m_clock;
    const QAbstractItemModel &m_shown;
    bool m_seen = false;
};

// The processor seconds of every thread so far, user and system.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto s = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return s(usage.ru_utime) + s(usage.ru_stime);
}

// The processor seconds of the calling thread so far: the window's own.
double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The resident set now, in KiB; -1 where /proc does not say.
long residentKib()
{
    std::FILE *f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr)
        return -1;
    long size = 0, resident = -1;
    if (std::fscanf(f, "%ld %ld", &size, &resident) != 2)
        resident = -1;
    std::fclose(f);
    return resident < 0 ? -1 : resident * (sysconf(_SC_PAGESIZE) / 1024);
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Scrolls the table page by page from the top, painting each page, and says what the model was
// asked for against the rows each page shows.
void scroll(QTableView &view)
{
    auto *proxy = new CountingProxy;
    proxy->setParent(&view);
    proxy->setSourceModel(view.model());
    view.setModel(proxy);
    QScrollBar &bar = *view.verticalScrollBar();
    bar.setValue(0);
    QCoreApplication::processEvents();
    std::vector<double> callsPerPage, rowsPerPage, msPerPage;
    long outside = 0;
    int mostRows = 0;
    int shownRows = 0;
    for (int value = 0;; value += bar.pageStep()) {
        bar.setValue(std::min(value, bar.maximum()));
        // The layout the scroll asks for first, then one paint of the page, counted alone.
        QCoreApplication::processEvents();
        proxy->restart();
        QElapsedTimer clock;
        clock.start();
        view.viewport()->repaint();
        msPerPage.push_back(seconds(clock) * 1000);
        const int first = view.rowAt(0);
        int last = view.rowAt(view.viewport()->height() - 1);
        if (last < 0)
            last = proxy->rowCount() - 1;
        shownRows = std::max(shownRows, last - first + 1);
        for (int r : proxy->rows)
            if (r < first || r > last)
                ++outside;
        mostRows = std::max(mostRows, int(proxy->rows.size()));
        callsPerPage.push_back(double(proxy->calls));
        rowsPerPage.push_back(double(proxy->rows.size()));
        if (value >= bar.maximum())
            break;
    }
    std::printf("scroll %zu pages of %d rows shown: data() asked for at most %d rows a page, %ld outside the "
                "page; %.0f calls a page (median); a page painted in %.2f ms (median), %.2f ms at most\n",
                callsPerPage.size(), shownRows, mostRows, outside, median(callsPerPage), median(msPerPage),
                *std::max_element(msPerPage.begin(), msPerPage.end()));
    std::printf("scroll_outside %ld\n", outside);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    QString mode, folder, exportTo;
    bool scrolling = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--scroll"))
            scrolling = true;
        else if (a == QLatin1String("--export") && i + 1 < args.size())
            exportTo = args[++i];
        else if (mode.isEmpty() && (a == QLatin1String("list") || a == QLatin1String("build")))
            mode = a;
        else if (folder.isEmpty() && !a.startsWith(QLatin1Char('-')))
            folder = a;
        else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (mode.isEmpty() || folder.isEmpty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // The user's own settings stay out of it, and so does what this run would store.
    QTemporaryDir settings;
    if (!settings.isValid()) {
        std::fputs("mw-bench-objects: no temporary folder for the settings\n", stderr);
        return 1;
    }
    mw::redirectSettingsStore(settings.path());

    mwui::ObjectsWindow window;
    window.resize(1280, 800);
    window.show();
    QCoreApplication::processEvents();
    QTableView &view = *window.table();
    mwui::ObjectTableModel &model = *window.objects();

    bool listed = false, inspected = false;
    double listedAt = -1, inspectedAt = -1;
    QElapsedTimer clock;
    FirstPaint firstPaint(clock, *view.model());
    view.viewport()->installEventFilter(&firstPaint);
    QObject::connect(&window, &mwui::ObjectsWindow::listed, [&] {
        listed = true;
        listedAt = seconds(clock);
    });
    QObject::connect(&model, &mwui::ObjectTableModel::inspected, [&] {
        if (listed && !inspected) {
            inspected = true;
            inspectedAt = seconds(clock);
        }
    });

    const double cpuBefore = cpuSeconds();
    clock.start();
    window.openFolder(folder);
    const double limit = 3600;
    if (!waitFor([&] { return listed && (inspected || model.pending() == 0) && firstPaint.at >= 0; }, limit)) {
        std::fprintf(stderr, "mw-bench-objects: the folder was not listed with its checks within %.0f s\n", limit);
        return 1;
    }
    if (!inspected)
        inspectedAt = listedAt;
    int checked = 0, problems = 0;
    for (int i = 0; i < model.count(); ++i) {
        checked += model.row(i).facts != nullptr;
        problems += model.data(model.index(i, 0), mwui::ObjectTableModel::ProblemsRole).toBool();
    }
    std::printf("rows %d\n", model.count());
    std::printf("first_rows %.4f\n", firstPaint.at);
    std::printf("scanned %.4f\n", listedAt);
    std::printf("all_checked %.4f\n", inspectedAt);
    std::printf("checked %d\n", checked);
    std::printf("listing_cpu %.3f\n", cpuSeconds() - cpuBefore);
    std::printf("resident_listed_kib %ld\n", residentKib());
    std::printf("with_problems %d\n", problems);
    if (checked != model.count()) {
        std::fprintf(stderr, "mw-bench-objects: %d of %d rows have no checks\n", model.count() - checked,
                     model.count());
        return 1;
    }

    if (!exportTo.isEmpty() && !window.saveManifest(exportTo)) {
        std::fprintf(stderr, "mw-bench-objects: the window did not save %s\n", qPrintable(exportTo));
        return 1;
    }

    if (mode == QLatin1String("build")) {
        bool finished = false;
        double built = -1;
        QObject::connect(&window, &mwui::ObjectsWindow::buildFinished, [&] {
            finished = true;
            built = seconds(clock);
        });
        // Every row, as Build builds them with none selected or ticked.
        view.clearSelection();
        model.setTicked(model.tickedRows(), false);
        const double cpuBuild = cpuSeconds();
        const double ownBuild = threadCpuSeconds();
        clock.restart();
        // On the monotonic clock, for a profile of the build alone (perf record -k CLOCK_MONOTONIC,
        // then perf report --time START,).
        std::printf("build_start_monotonic %.6f\n", double(clock.msecsSinceReference()) / 1000);
        if (!window.build()) {
            std::fputs("mw-bench-objects: the window started no build\n", stderr);
            return 1;
        }
        const double started = seconds(clock);
        if (!waitFor([&] { return finished; }, limit)) {
            std::fprintf(stderr, "mw-bench-objects: the build did not end within %.0f s\n", limit);
            return 1;
        }
        using State = mwui::ObjectTableModel::BuildState;
        int counts[6] = {};
        for (int i = 0; i < model.count(); ++i)
            ++counts[int(model.row(i).state)];
        std::printf("build %.4f\n", built);
        std::printf("build_cpu %.3f\n", cpuSeconds() - cpuBuild);
        // What the window's thread did meanwhile: starting the build, then every row's outcome.
        std::printf("build_started_after %.4f\n", started);
        std::printf("build_window_thread_cpu %.3f\n", threadCpuSeconds() - ownBuild);
        std::printf("summary %d written, %d refused, %d failed, %d stopped\n", counts[int(State::Written)],
                    counts[int(State::Refused)], counts[int(State::Failed)], counts[int(State::Stopped)]);
    }

    if (scrolling)
        scroll(view);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak_kib %ld\n", long(usage.ru_maxrss));
    return 0;
}
