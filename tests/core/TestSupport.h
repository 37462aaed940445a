#pragma once
// Shared by the core tests: files in a temporary folder, line lists from
// literals, readable failure output for Qt strings, skips for what the platform lacks. Fixtures
// and file bytes: support/TestFiles.h.

#include "format/LineList.h"
#include "object/ObjectModel.h"
#include "base/Outcome.h"
#include "platform/FileIO.h"
#include "support/TestFiles.h"
#include "support/TestPlatform.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

// Printed as C-style escaped text, so CR, LF and NUL stay visible in a failure.
inline void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    *os << '"';
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\r')
            *os << "\\r";
        else if (c == '\n')
            *os << "\\n";
        else if (c == '"' || c == '\\')
            *os << '\\' << c;
        else if (u < 0x20 || u >= 0x7f) {
            static const char hex[] = "0123456789abcdef";
            *os << "\\x" << hex[u >> 4] << hex[u & 15];
        } else
            *os << c;
    }
    *os << '"';
}

inline void PrintTo(const QString &text, std::ostream *os) { PrintTo(text.toUtf8(), os); }

// Skips the test, with the reason, where the platform or the machine lacks what it needs.
#define MW_SKIP_WITHOUT(facility)                                                                       \
    if (const char *mw_missing_ = ::mwtest::missing(::mwtest::Facility::facility); !mw_missing_) {   \
    } else                                                                                             \
        GTEST_SKIP() << mw_missing_

namespace mwtest {

// For a case of a table that cannot run here while the others can: says so, with the reason,
// in the form the test run's summary of skips looks for.
inline void skipCase(const std::string &name, const std::string &reason)
{
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::printf("[ SKIPPED CASE ] %s.%s, %s: %s\n", test ? test->test_suite_name() : "", test ? test->name() : "",
                name.c_str(), reason.c_str());
    std::fflush(stdout);
}

// A temporary folder that removes itself; files are named relative to it.
class TempFolder {
public:
    TempFolder() { EXPECT_TRUE(m_dir.isValid()); }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString write(const QString &name, const QByteArray &bytes) const
    {
        const QString p = path(name);
        writeBytes(p, bytes);
        return p;
    }

private:
    QTemporaryDir m_dir;
};

using Lines = QList<QByteArray>;

inline slt::LineList lineList(const Lines &lines)
{
    slt::LineList out;
    for (const QByteArray &l : lines)
        out.append(l);
    return out;
}

// Each line followed by CR LF, as the program writes them.
inline QByteArray crlf(const Lines &lines)
{
    QByteArray out;
    for (const QByteArray &l : lines)
        out += l + "\r\n";
    return out;
}

// A report's texts on one line, for a failure's output.
inline std::string joined(const mw::Report &report)
{
    return report.texts().join(QLatin1Char('|')).toStdString();
}

// Adds a step's outcomes to everything said so far; true when the step itself failed in nothing.
inline bool passed(mw::Report &all, const mw::Report &step)
{
    all += step;
    return step.ok();
}

// The window's steps for an object of two LODs: lod0 opened, lod1 checked and added, every step's
// outcomes added to all. Fails the test at the first step that failed.
inline void openWithLOD1(slt::ObjectModel &model, mw::Report &all, const QString &lod0, const QString &lod1)
{
    ASSERT_TRUE(passed(all, model.openLOD0(lod0))) << joined(all);
    ASSERT_TRUE(passed(all, model.checkLOD1(lod1))) << joined(all);
    ASSERT_TRUE(passed(all, model.addLOD1())) << joined(all);
    EXPECT_EQ(model.lod1State(), 1);
}

// Everything in a folder, hidden files included: a save must leave no temporary file behind.
inline QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Where two byte strings first differ, so that a failure does not print megabytes.
inline ::testing::AssertionResult sameBytes(const QByteArray &actual, const QByteArray &expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    const qsizetype n = qMin(actual.size(), expected.size());
    qsizetype i = 0;
    while (i < n && actual[i] == expected[i])
        ++i;
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "sizes " << actual.size() << " and " << expected.size() << ", first difference at byte " << i
            << ": ";
    std::ostringstream around;
    PrintTo(actual.mid(qMax<qsizetype>(0, i - 16), 48), &around);
    around << " instead of ";
    PrintTo(expected.mid(qMax<qsizetype>(0, i - 16), 48), &around);
    return failure << around.str();
}

// Parameter names for table-driven tests: letters and digits only.
inline std::string caseName(const char *name)
{
    std::string out;
    for (const char *p = name; *p; ++p)
        out += (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
    return out;
}

// Gives the file times of yesterday and waits until a read of it counts as settled: its times
// are older than the read, so that a change during a read or a save must show in them.
inline void makeSettled(const QString &path)
{
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTimeUtc().addDays(-1), QFileDevice::FileModificationTime));
    }
    // The status time is now; the file clock moves past it within a tick.
    for (int i = 0; i < 400 && !mw::readSourceFile(path).settled; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(mw::readSourceFile(path).settled);
}

// Counts each source's reads that began at its start, by the path as the reader names it: one
// where a source was read once, its head and then its rest (which never begins there), two where
// it was read whole besides. For sources larger than a read.
class ReadsFromTheStart {
public:
    static constexpr qsizetype Chunk = 4096;
    ReadsFromTheStart()
    {
        mw::setSourceReadProbeForTesting({Chunk, [this](const QString &path, qint64 got) {
                                              const std::lock_guard<std::mutex> lock(m_lock);
                                              if (got <= Chunk)
                                                  ++m_count[path];
                                          }});
    }
    ~ReadsFromTheStart() { mw::setSourceReadProbeForTesting({}); }
    ReadsFromTheStart(const ReadsFromTheStart &) = delete;
    ReadsFromTheStart &operator=(const ReadsFromTheStart &) = delete;
    // Since the last take.
    QHash<QString, int> take()
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        return std::exchange(m_count, {});
    }

private:
    std::mutex m_lock;
    QHash<QString, int> m_count;
};

} // namespace mwtest
