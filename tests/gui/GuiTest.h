#pragma once
// Shared by the GUI tests: a main that keeps every test away from the user's home and
// settings, a script for the message boxes and file dialogs, and small helpers.

#include "CommonDialog.h"
#include "MessageBox.h"
#include "SettingsStore.h"
#include "Shell.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>

namespace guitest {

inline QString dataFile(const QString &name) { return QStringLiteral(MW_TEST_DATA_DIR "/") + name; }

inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<cannot read ") + path.toLocal8Bit() + '>';
    return file.readAll();
}

// Copies fixtures into a fresh folder, so a test may change them.
class Workspace {
public:
    QString copy(const QString &name, const QString &as = QString())
    {
        const QString target = path(as.isEmpty() ? name : as);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::remove(target);
        QFile::copy(dataFile(name), target);
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return target;
    }
    QString path(const QString &name) const { return QDir::toNativeSeparators(m_dir.filePath(name)); }
    QString folder() const { return QDir::toNativeSeparators(m_dir.path()); }

private:
    QTemporaryDir m_dir;
};

// The enabled state a control was given itself, whatever its container's.
inline bool ownEnabled(const QWidget *control) { return !control->testAttribute(Qt::WA_ForceDisabled); }

// Answers the program's message boxes and file dialogs. A dialog that was not scripted fails
// the test and is answered with Cancel, so nothing waits for a person.
class Script {
public:
    Script()
    {
        mwui::MessageBox::setHandlerForTesting([this](QWidget *, const QString &text) { messages << text; });
        mwui::CommonDialog::setHandlerForTesting([this](const mwui::FileDialogRequest &request) {
            requests.push_back(request);
            if (answers.empty()) {
                unexpected << request.title;
                return QString();
            }
            const QString answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    ~Script()
    {
        mwui::MessageBox::setHandlerForTesting({});
        mwui::CommonDialog::setHandlerForTesting({});
    }
    Script(const Script &) = delete;
    Script &operator=(const Script &) = delete;

    // The next file dialog confirms path; "" stands for Cancel.
    Script &choose(const QString &path)
    {
        answers.push_back(path);
        return *this;
    }
    Script &cancel() { return choose(QString()); }

    QStringList takeMessages()
    {
        const QStringList out = messages;
        messages.clear();
        return out;
    }

    QStringList messages;
    std::vector<mwui::FileDialogRequest> requests;
    std::deque<QString> answers;
    QStringList unexpected; // titles of dialogs nobody had scripted
};

// Runs action on the modal window as soon as one is up; fails when none comes, or when the
// action leaves it open (then it is closed so the test does not hang).
class ModalHandler {
public:
    explicit ModalHandler(std::function<void(QWidget *modal)> action) : m_action(std::move(action))
    {
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { poll(); });
        m_poll.start();
    }
    ~ModalHandler() { m_poll.stop(); }

    bool seen() const { return m_seen; }
    bool closedByAction() const { return m_seen && !m_forced; }

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            if (++m_ticks > 500) // five seconds with nothing shown
                m_poll.stop();
            return;
        }
        if (!m_seen) {
            m_seen = true;
            m_current = modal;
            m_action(modal);
            return;
        }
        if (modal == m_current && ++m_ticks > 500) {
            m_forced = true;
            modal->hide();
            m_poll.stop();
        }
    }

    std::function<void(QWidget *)> m_action;
    QTimer m_poll;
    QPointer<QWidget> m_current;
    int m_ticks = 0;
    bool m_seen = false;
    bool m_forced = false;
};

// Keeps HOME and the XDG folders in a temporary folder for the whole run: Qt's own dialogs
// write their state there, and so does our settings store.
inline int runIsolated(int argc, char **argv, const std::function<int(int, char **)> &run)
{
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    const QByteArray root = QDir(home.path()).absolutePath().toLocal8Bit();
    qputenv("HOME", root);
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_CACHE_HOME", root + "/cache");
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_RUNTIME_DIR", root + "/runtime");
    QDir().mkpath(QString::fromLocal8Bit(root + "/runtime"));
    QFile::setPermissions(QString::fromLocal8Bit(root + "/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QApplication app(argc, argv);
#ifdef Q_OS_WIN
    // The registry has no place to put aside; use a file store in the temporary folder.
    mw::redirectSettingsStore(QString::fromLocal8Bit(root + "/settings"));
#endif
    gAppName = QString::fromLatin1(ApplicationTitle);
    const QString store = mw::settingsLocation(mw::HKEY_CURRENT_USER_ROOT, QStringLiteral("Software\\Meshwright"));
    if (!QDir::fromNativeSeparators(store).startsWith(QString::fromLocal8Bit(root))) {
        std::fprintf(stderr, "settings store %s is not in the test's own folder\n", qPrintable(store));
        return 2;
    }
    return run(argc, argv);
}

} // namespace guitest

#define MW_GUI_TEST_MAIN(TestClass)                                                                          \
    int main(int argc, char **argv)                                                                          \
    {                                                                                                        \
        return guitest::runIsolated(argc, argv, [](int c, char **v) {                                        \
            TestClass test;                                                                                  \
            return QTest::qExec(&test, c, v);                                                                \
        });                                                                                                  \
    }
