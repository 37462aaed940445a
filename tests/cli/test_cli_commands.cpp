// The help, the manual page and the completions are made from the command descriptions: each
// names every command and, for each, exactly the options it takes, and each works where it is
// read (man, bash, zsh). The tests walk the descriptions, so a new command or option is checked
// without a line here.
#include "cli/CliFlow.h"
#include "cli/Command.h"
#include "cli/Documents.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

QByteArray drain(std::FILE *f)
{
    std::fflush(f);
    std::rewind(f);
    QByteArray out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, qsizetype(n));
    std::fclose(f);
    return out;
}

struct Result {
    int status;
    QByteArray out;
    QByteArray err;
};

Result runCli(const QStringList &args)
{
    std::FILE *out = std::tmpfile();
    std::FILE *err = std::tmpfile();
    const int status = cli::run(QStringList{QStringLiteral("meshwright-cli")} + args, out, err);
    return {status, drain(out), drain(err)};
}

// Runs a program of the system; status -1 when it did not finish within the time.
Result runProgram(const QString &program, const QStringList &args, const QString &folder = QString())
{
    static int argc = 1;
    static char name[] = "test_cli_commands";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv); // QProcess wants one
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(program, args);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return {-1, p.readAllStandardOutput(), p.readAllStandardError()};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

QString writeFile(const QTemporaryDir &dir, const char *name, const QString &text)
{
    QFile f(dir.filePath(QLatin1String(name)));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    EXPECT_EQ(f.write(text.toUtf8()), text.toUtf8().size());
    EXPECT_TRUE(f.flush());
    return f.fileName();
}

// Every command, help included.
std::vector<const cli::Command *> allCommands()
{
    std::vector<const cli::Command *> all = cli::commands();
    all.push_back(&cli::helpCommand());
    return all;
}

// "-o, --output OUT.slt": an option as the help and the manual page head its entry.
QString optionHead(const cli::Option &o)
{
    QString head = cli::typedNames(o.option).join(QStringLiteral(", "));
    if (!o.option.valueName().isEmpty())
        head += QLatin1Char(' ') + o.option.valueName();
    return head;
}

TEST(CommandDocuments, HelpNamesEveryCommandAndEachCommandExactlyItsOptions)
{
    const Result general = runCli({"--help"});
    EXPECT_EQ(general.status, 0);
    for (const cli::Command *c : allCommands()) {
        const QRegularExpression line(QStringLiteral("\n  %1 +%2\n").arg(QLatin1String(c->name),
                                                                        QRegularExpression::escape(QLatin1String(c->summary))));
        EXPECT_TRUE(line.match(QString::fromUtf8(general.out)).hasMatch()) << c->name;
    }

    for (const cli::Command *c : cli::commands()) {
        SCOPED_TRACE(c->name);
        const Result help = runCli({"help", c->name});
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(runCli({c->name, "--help"}).out, help.out);
        QString options = QString::fromUtf8(help.out);
        options = options.mid(options.indexOf(QLatin1String("\nOptions:\n")));
        options = options.left(options.indexOf(QLatin1String("\nExample")));
        for (const cli::Option *o : cli::options().all())
            EXPECT_EQ(options.contains(QStringLiteral("\n  ") + optionHead(*o) + QLatin1Char(' ')), c->takes(*o))
                << optionHead(*o).toStdString();
        // The usage and the examples name only options of the command.
        QStringList words = QString::fromLatin1(c->usage).split(QLatin1Char(' '));
        for (const cli::Example &e : c->examples) {
            EXPECT_TRUE(QLatin1String(e.commandLine).startsWith(QLatin1String(c->name) + QLatin1Char(' ')));
            words += QString::fromLatin1(e.commandLine).split(QLatin1Char(' '));
        }
        for (QString word : words) {
            word.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
            if (!word.startsWith(QLatin1Char('-')))
                continue;
            bool taken = false;
            for (const cli::Option *o : c->options())
                taken = taken || cli::typedNames(o->option).contains(word);
            EXPECT_TRUE(taken) << word.toStdString();
        }
    }
}

// The two messages that list the commands list them from the descriptions, in the same words
// as before there was a list.
TEST(CommandDocuments, MessagesListTheCommands)
{
    Result r = runCli({"help", "merge"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "meshwright-cli: help takes one of the commands info, check, build, batch (not \"merge\")\n");
    r = runCli({"merge"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "meshwright-cli: unknown command \"merge\" (use info, check, build or batch; --help explains)\n");
}

// The manual page's source with the escapes a reader does not see taken out.
QString plainRoff(QString page)
{
    page.remove(QRegularExpression(QStringLiteral("\\\\f[BIRP]")));
    page.remove(QStringLiteral("\\%")).remove(QStringLiteral("\\&"));
    return page.replace(QStringLiteral("\\-"), QStringLiteral("-"))
        .replace(QStringLiteral("\\ "), QStringLiteral(" "))
        .replace(QStringLiteral("\\e"), QStringLiteral("\\"));
}

TEST(CommandDocuments, ManualPageHoldsEveryCommandWithItsOptions)
{
    const QString page = plainRoff(cli::manPage());
    for (const cli::Command *c : allCommands()) {
        SCOPED_TRACE(c->name);
        const QString head = QStringLiteral("\n.SS %1\n").arg(QLatin1String(c->name));
        ASSERT_TRUE(page.contains(head));
        QString section = page.mid(page.indexOf(head) + head.size());
        section = section.left(section.indexOf(QRegularExpression(QStringLiteral("\n\\.S[SH] "))));
        EXPECT_TRUE(section.startsWith(QStringLiteral(".SY meshwright-cli\n%1\n").arg(QLatin1String(c->usage))))
            << section.toStdString();
        for (const cli::Option *o : cli::options().all())
            EXPECT_EQ(section.contains(QStringLiteral("\n.TP\n") + optionHead(*o) + QLatin1Char('\n')), c->takes(*o))
                << optionHead(*o).toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("\n.SY meshwright-cli\n%1\n").arg(QLatin1String(c->usage))))
            << "the synopsis lacks it";
    }
    for (const cli::ExitStatus &s : cli::program().statuses)
        EXPECT_TRUE(page.contains(QStringLiteral("\n.TP\n.B %1\n").arg(s.status)));
}

// As lintian reads it: every warning of groff is a fault.
TEST(CommandDocuments, ManualPageRendersWithoutWarnings)
{
    const QString man = QStandardPaths::findExecutable(QStringLiteral("man"));
    const QString groff = QStandardPaths::findExecutable(QStringLiteral("groff"));
    if (man.isEmpty() && groff.isEmpty())
        GTEST_SKIP() << "neither man nor groff is installed (tools/dev.sh installs groff-base)";
    QTemporaryDir dir;
    const QString page = writeFile(dir, "meshwright-cli.1", cli::manPage());
    qputenv("LC_ALL", "C.UTF-8");
    qputenv("MANWIDTH", "80");
    qputenv("MANROFFSEQ", "");
    const Result r = man.isEmpty()
                         ? runProgram(groff, {"-man", "-ww", "-z", "-Tutf8", page})
                         : runProgram(man, {"--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", page});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, QByteArray());
}

} // namespace
