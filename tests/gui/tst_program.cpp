// The desktop program started as a command: --version and --help answer on standard output
// before any window is made, and with no display it says so and ends with status 1. Runs the
// real program with no DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM (CTest sets the last for
// every GUI test). POSIX only: on Windows there is always a display.

#include "mw_version.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

class TestProgram : public QObject {
    Q_OBJECT

    struct Run {
        int status = -1;
        QProcess::ExitStatus exit = QProcess::CrashExit;
        QByteArray out;
        QByteArray err;
    };

    static Run run(const QStringList &arguments, const QStringList &set = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QLatin1String(name));
        for (const QString &pair : set)
            env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(MW_PROGRAM), arguments);
        Run r;
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.status = p.exitCode();
        r.exit = p.exitStatus();
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }

private slots:
    void answersWithoutADisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("starts");
        QTest::newRow("--version") << QStringList{"--version"} << QByteArray("meshwright " MW_VERSION_TEXT "\n");
        QTest::newRow("-v") << QStringList{"-v"} << QByteArray("meshwright " MW_VERSION_TEXT "\n");
        QTest::newRow("--help") << QStringList{"--help"} << QByteArray("Usage: meshwright [FILE.slt | FOLDER | MANIFEST]\n");
        QTest::newRow("-h after a file") << QStringList{"crate.slt", "-h"} << QByteArray("Usage: meshwright [FILE.slt | FOLDER | MANIFEST]\n");
    }
    void answersWithoutADisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, starts);
        const Run r = run(arguments);
        QCOMPARE(r.exit, QProcess::NormalExit);
        QCOMPARE(r.status, 0);
        QVERIFY2(r.out.startsWith(starts), r.out.constData());
        QCOMPARE(r.err, QByteArray());
        if (starts.startsWith("Usage"))
            QVERIFY(r.out.contains("--version") && r.out.contains("meshwright-cli"));
        else
            QCOMPARE(r.out, starts);
    }

    // Without a display the window cannot open: a message and status 1, not an abort (134).
    void withoutADisplaySaysSo_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QByteArray>("says");
        const QByteArray none = "meshwright: no display to show the window on: neither DISPLAY nor WAYLAND_DISPLAY "
                                "is set";
        const QByteArray noPlugin = "meshwright: the window cannot be shown: no Qt platform plugin could be started";
        QTest::newRow("no arguments") << QStringList{} << QStringList{} << none;
        QTest::newRow("a file") << QStringList{"crate.slt"} << QStringList{} << none;
        // A display named but not there, or a platform that does not exist: Qt's own failure.
        QTest::newRow("display not there") << QStringList{} << QStringList{"DISPLAY=:59999"} << noPlugin;
        QTest::newRow("no such platform") << QStringList{"-platform", "nonesuch"} << QStringList{} << noPlugin;
    }
    void withoutADisplaySaysSo()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, environment);
        QFETCH(QByteArray, says);
        QTemporaryDir home; // no settings of the user's are read
        const Run r = run(arguments, environment + QStringList{QStringLiteral("HOME=") + home.path(),
                                                               QStringLiteral("XDG_CONFIG_HOME=") + home.path()});
        QCOMPARE(r.exit, QProcess::NormalExit);
        QCOMPARE(r.status, 1);
        QCOMPARE(r.out, QByteArray());
        QVERIFY2(r.err.contains(says), r.err.constData());
        QVERIFY2(r.err.endsWith("\n"), r.err.constData());
    }
};

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
