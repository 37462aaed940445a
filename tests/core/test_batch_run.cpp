// A batch on a thread of its own, as the Objects window runs one: its rows arrive as queued
// signals in the owner's thread, and a stop midway leaves nothing half done.

#include "jobs/BatchRun.h"
#include "object/Keywords.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace {

using slt::BatchRun;
using slt::RowOutcome;

// Queued signals need an event loop in the owner's thread; it lives as long as the process.
QCoreApplication &application()
{
    static int argc = 1;
    static char name[] = "test_objects";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    return app ? *app : *QCoreApplication::instance();
}

struct Finished {
    std::vector<RowOutcome> rows;
    std::optional<slt::BatchSummary> summary;
    bool inOwnerThread = true;
};

// Runs the batch and waits for its end, as a window's event loop would.
Finished runInBackground(BatchRun &batch, const slt::Manifest &manifest, slt::BatchOptions options)
{
    application();
    Finished run;
    QEventLoop loop;
    QThread *owner = QThread::currentThread();
    QObject::connect(&batch, &BatchRun::rowFinished, &loop, [&](const RowOutcome &o) {
        run.inOwnerThread = run.inOwnerThread && QThread::currentThread() == owner;
        run.rows.push_back(o);
    });
    QObject::connect(&batch, &BatchRun::finished, &loop, [&](const slt::BatchSummary &s) {
        run.inOwnerThread = run.inOwnerThread && QThread::currentThread() == owner;
        EXPECT_FALSE(batch.running());
        run.summary = s;
        loop.quit();
    });
    EXPECT_TRUE(batch.start(manifest, options));
    EXPECT_TRUE(batch.running());
    EXPECT_FALSE(batch.start(manifest, options)); // one at a time
    QTimer::singleShot(60000, &loop, [&] { loop.quit(); });
    loop.exec();
    EXPECT_TRUE(run.summary.has_value()) << "the batch did not end";
    return run;
}

// rows copies of the fixture, each with its output already there holding "old".
slt::Manifest copies(const mwtest::TempFolder &dir, int rows)
{
    const QByteArray source = mwtest::readBytes(mwtest::dataPath(QStringLiteral("crate_lod0.slt")));
    std::vector<slt::Request> requests;
    for (int i = 0; i < rows; ++i) {
        slt::Request r;
        r.lod0 = dir.write(QStringLiteral("row_%1.slt").arg(i, 3, 10, QLatin1Char('0')), source);
        r.output = dir.write(QStringLiteral("row_%1_final.slt").arg(i, 3, 10, QLatin1Char('0')), "old");
        r.plain.insert(slt::TextureMapKeyword, QStringLiteral("crate_low.tga"));
        requests.push_back(r);
    }
    return slt::manifestOf(requests, dir.path(QString()));
}

TEST(BatchRun, RowsArriveInTheOwnersThreadInOrder)
{
    const mwtest::TempFolder dir;
    const slt::Manifest manifest = copies(dir, 12);
    BatchRun batch;
    slt::BatchOptions options;
    options.jobs = 3;
    options.check = true;
    const Finished run = runInBackground(batch, manifest, options);
    EXPECT_TRUE(run.inOwnerThread);
    ASSERT_EQ(run.rows.size(), 12u);
    ASSERT_TRUE(run.summary);
    EXPECT_EQ(run.summary->written, 12);
    for (size_t i = 0; i < run.rows.size(); ++i) {
        EXPECT_EQ(run.rows[i].row, int(i + 1));
        EXPECT_EQ(run.rows[i].status, RowOutcome::Written) << mwtest::joined(run.rows[i].report);
        EXPECT_TRUE(mwtest::readBytes(run.rows[i].output).contains("TextureMap=crate_low.tga"));
    }
    // Once finished, another may start.
    EXPECT_EQ(runInBackground(batch, manifest, options).summary.value_or(slt::BatchSummary()).written, 12);
}

// A stop while rows run, as Ctrl+C: rows in place stay written, every other keeps its old target
// and says Stopped, and no temporary is left.
TEST(BatchRun, StopMidwayLeavesNoHalfOutput)
{
    for (const auto sync : {slt::BatchOptions::Sync::Together, slt::BatchOptions::Sync::Each}) {
        SCOPED_TRACE(sync == slt::BatchOptions::Sync::Each ? "each row flushed by itself" : "flushed together");
        const mwtest::TempFolder dir;
        const int rows = 40;
        const slt::Manifest manifest = copies(dir, rows);
        const QStringList before = mwtest::entriesOf(dir.path(QString()));
        BatchRun batch;
        // Stopped while the twentieth row's source is read: the rows after it do not start (that
        // row itself may still be written whole where each row is flushed by itself).
        mw::setSourceReadProbeForTesting({0, [&](const QString &path, qint64) {
                                              if (path.endsWith(QLatin1String("row_019.slt")))
                                                  batch.stop();
                                          }});
        slt::BatchOptions options;
        options.jobs = 1; // rows one after the other, so that the stop comes at a known row
        options.sync = sync;
        const Finished run = runInBackground(batch, manifest, options);
        mw::setSourceReadProbeForTesting({});
        ASSERT_EQ(run.rows.size(), size_t(rows));
        ASSERT_TRUE(run.summary);
        EXPECT_GE(run.summary->stopped, rows - 20);
        EXPECT_EQ(run.summary->written + run.summary->stopped, rows);
        if (sync == slt::BatchOptions::Sync::Each) {
            EXPECT_GT(run.summary->written, 0); // rows in place before the stop stay written
        }
        QByteArray written;
        for (const RowOutcome &o : run.rows) {
            const QByteArray now = mwtest::readBytes(o.output);
            if (o.status == RowOutcome::Written) {
                EXPECT_TRUE(written.isEmpty() || now == written) << o.output.toStdString();
                EXPECT_TRUE(now.contains("TextureMap=crate_low.tga")) << o.output.toStdString();
                written = now;
            } else {
                EXPECT_EQ(o.status, RowOutcome::Stopped) << o.row;
                EXPECT_EQ(now, QByteArray("old")) << o.output.toStdString();
            }
            if (o.row > 20) {
                EXPECT_EQ(o.status, RowOutcome::Stopped) << o.row;
            }
        }
        EXPECT_EQ(mwtest::entriesOf(dir.path(QString())), before);
    }
}

} // namespace
