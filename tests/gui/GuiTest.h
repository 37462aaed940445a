#pragma once
// Shared by the GUI tests: a main that keeps every test away from the user's home and
// settings, a script for the message boxes and file dialogs, and small helpers.
//
// A failed check must fail its test at once, never leave a window waiting that blocks the next
// test until CTest's timeout. So: every suite's cleanup() puts things back first and checks
// last (a failed check returns early), calling closeLeftovers(); a Script removes the answers it
// installed only while they are still its own; and a modal window that nobody answers is
// closed within seconds and fails the test that opened it.

#include "ui/CommonDialog.h"
#include "ui/MessageBox.h"
#include "desktop/SettingsStore.h"
#include "ui/frmAdvancedSettings.h"
#include "ui/frmMeshwright.h"
#include "support/TestFiles.h"
#include "support/TestPlatform.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>

// Skips the test, with the reason, where the platform or the machine lacks what it needs.
#define MW_QSKIP_WITHOUT(facility)                                                                      \
    if (const char *mw_missing_ = ::mwtest::missing(::mwtest::Facility::facility); !mw_missing_) {   \
    } else                                                                                             \
        QSKIP(mw_missing_)

namespace guitest {

// The folder the file dialogs open in, as the windows share it.
inline QString defaultFolder() { return mw::DefaultFolder::forProcess().path(); }
inline void setDefaultFolder(const QString &folder) { mw::DefaultFolder::forProcess() = folder; }

using mwtest::dataPath;
using mwtest::readBytes;
using mwtest::writeBytes;

// Copies fixtures into a fresh folder, so a test may change them.
class Workspace {
public:
    // A fixture that cannot be copied fails the test.
    QString copy(const QString &name, const QString &as = QString())
    {
        const QString target = path(as.isEmpty() ? name : as);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::remove(target);
        if (!QFile::copy(dataPath(name), target)
            || !QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            QTest::qFail(qPrintable(QStringLiteral("cannot copy the fixture %1 to %2").arg(name, target)), __FILE__,
                         __LINE__);
        return target;
    }
    QString path(const QString &name) const { return QDir::toNativeSeparators(m_dir.filePath(name)); }
    QString folder() const { return QDir::toNativeSeparators(m_dir.path()); }

private:
    QTemporaryDir m_dir;
};

// The enabled state a control was given itself, whatever its container's.
inline bool ownEnabled(const QWidget *control) { return !control->testAttribute(Qt::WA_ForceDisabled); }

// A window's control by its object name, as a user finds it by its caption. One that is missing,
// or of another kind, ends the test run with its name: no test goes on without its control.
template <class T>
T *control(const QObject *window, const QString &name)
{
    T *found = window ? window->findChild<T *>(name) : nullptr;
    if (!found)
        qFatal("no %s named %s in %s", T::staticMetaObject.className(), qPrintable(name),
               window ? qPrintable(window->objectName()) : "a window that is gone");
    return found;
}
// One of a row of controls named with their number, such as "mskColorKey0" to "mskColorKey2".
template <class T>
T *control(const QObject *window, const char *name, int number)
{
    return control<T>(window, QLatin1String(name) + QString::number(number));
}
template <class T, class Window, class... Name>
T *control(const std::unique_ptr<Window> &window, const Name &...name)
{
    return control<T>(window.get(), name...);
}
// Several of a window's controls by their names, in that order.
inline QList<QWidget *> controls(const QObject *window, std::initializer_list<const char *> names)
{
    QList<QWidget *> found;
    for (const char *name : names)
        found << control<QWidget>(window, QLatin1String(name));
    return found;
}

// Drags the file (or folder) over window and drops it at pos; true when the window took it. With
// afterwards, the window then does what it does once the drop is over.
inline bool dropFile(QWidget *window, const QString &path, QPoint pos, bool afterwards = true)
{
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent dropped(QPointF(pos), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &dropped);
    if (afterwards)
        QCoreApplication::sendPostedEvents();
    return dropped.isAccepted();
}

// Answers the program's message boxes and file dialogs. A dialog that was not scripted fails
// the test and is answered with Cancel, so nothing waits for a person. The newest Script
// answers; one that goes after a newer one was made leaves the newer one's answers in place.
class Script {
public:
    Script()
    {
        active() = this;
        mwui::MessageBox::setHandlerForTesting([](QWidget *, const mwui::Message &message) {
            active()->messages << message.text;
            active()->files << message.file;
            active()->details << message.details();
        });
        mwui::CommonDialog::setHandlerForTesting([](const mwui::FileDialogRequest &request) {
            return active()->answer(request);
        });
    }
    ~Script()
    {
        if (active() != this)
            return;
        active() = nullptr;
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

    // The texts shown so far; forgets them and what they said below them.
    QStringList takeMessages()
    {
        const QStringList out = messages;
        messages.clear();
        files.clear();
        details.clear();
        return out;
    }

    QStringList messages;
    QStringList files;   // the file each message named below its text, "" for none
    QStringList details; // what each message said below its text: file, line and reason
    std::vector<mwui::FileDialogRequest> requests;
    std::deque<QString> answers;
    QStringList unexpected; // titles of dialogs nobody had scripted

private:
    static Script *&active()
    {
        static Script *current = nullptr;
        return current;
    }
    QString answer(const mwui::FileDialogRequest &request)
    {
        requests.push_back(request);
        if (answers.empty()) {
            unexpected << request.title;
            return QString();
        }
        const QString next = answers.front();
        answers.pop_front();
        return next;
    }
};

// How many ModalHandlers are waiting for a window; while one is, the watch below stands aside.
inline int &modalHandlersAlive()
{
    static int alive = 0;
    return alive;
}

// Closes a modal window: rejected as Cancel or Escape would, so its exec() returns.
inline void closeModal(QWidget *modal)
{
    if (auto *dialog = qobject_cast<QDialog *>(modal))
        dialog->reject();
    modal->hide();
}

// Puts the application back as a new test expects it, whatever a failed test left behind: closes
// any modal window, hides the top-level windows still shown and drops the Advanced Settings
// dialog's scripted runner. Returns the names of the windows it had to hide. Call it from
// cleanup() before any check, after the suite has deleted its own windows.
inline QStringList closeLeftovers()
{
    mwui::frmAdvancedSettings::setModalRunnerForTesting({});
    QStringList hidden;
    for (int guard = 0; guard < 20 && QApplication::activeModalWidget(); ++guard) {
        QWidget *modal = QApplication::activeModalWidget();
        hidden << modal->objectName();
        closeModal(modal);
    }
    // Hidden, not closed: a close would run the program's own shutdown.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) {
            hidden << window->objectName();
            window->hide();
        }
    }
    return hidden;
}

// Watches for a modal window that nobody answers: the program showed a real dialog where a test
// expected its scripted answer (or a ModalHandler is missing). It is closed after a short grace
// and the running test fails, instead of the whole suite waiting for CTest's timeout.
class UnansweredModalWatch {
public:
    static constexpr int GraceMs = 2000;

    UnansweredModalWatch()
    {
        m_poll.setInterval(50);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { poll(); });
        m_poll.start();
    }
    bool fired() const { return m_fired; }

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modalHandlersAlive() > 0) {
            m_current = nullptr;
            return;
        }
        if (modal != m_current) {
            m_current = modal;
            m_since.start();
            return;
        }
        if (m_since.elapsed() < GraceMs)
            return;
        m_fired = true;
        const QByteArray what = "a modal window nobody answered was left open: \""
                                + modal->windowTitle().toLocal8Bit() + "\" ("
                                + modal->metaObject()->className() + ")";
        m_current = nullptr;
        closeModal(modal);
        QTest::qFail(what.constData(), __FILE__, __LINE__);
    }

    QTimer m_poll;
    QPointer<QWidget> m_current;
    QElapsedTimer m_since;
    bool m_fired = false;
};

// Runs action on the modal window as soon as one is up; fails when none comes, or when the
// action leaves it open (then it is closed so the test does not hang).
class ModalHandler {
public:
    explicit ModalHandler(std::function<void(QWidget *modal)> action) : m_action(std::move(action))
    {
        ++modalHandlersAlive();
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { poll(); });
        m_poll.start();
    }
    ~ModalHandler()
    {
        m_poll.stop();
        --modalHandlersAlive();
    }
    ModalHandler(const ModalHandler &) = delete;
    ModalHandler &operator=(const ModalHandler &) = delete;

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

// The main window a test drives: shown and active, with a fresh folder for its files, which the
// file dialogs open in, and a script for its dialogs. False when it did not become active.
inline bool openWindow(std::unique_ptr<Workspace> &files, std::unique_ptr<Script> &script,
                       std::unique_ptr<mwui::frmMeshwright> &window)
{
    files = std::make_unique<Workspace>();
    script = std::make_unique<Script>();
    window = std::make_unique<mwui::frmMeshwright>();
    window->show();
    const bool active = QTest::qWaitForWindowActive(window.get());
    setDefaultFolder(files->folder());
    return active;
}

// Puts everything openWindow made back, then says what the script met that the test did not
// expect: a dialog nobody answered, or an answer no dialog took ("" for nothing).
inline QString closeWindow(std::unique_ptr<Workspace> &files, std::unique_ptr<Script> &script,
                           std::unique_ptr<mwui::frmMeshwright> &window)
{
    QStringList problems;
    if (script && !script->unexpected.isEmpty())
        problems << script->unexpected.join(QLatin1String(", "));
    if (script && !script->answers.empty())
        problems << QStringLiteral("a scripted file dialog was never shown");
    window.reset();
    script.reset();
    files.reset();
    closeLeftovers();
    return problems.join(QLatin1String("; "));
}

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
    // The registry has no place to put aside; use a file store in the temporary folder.
    if (!mwtest::missing(mwtest::Facility::Registry))
        mw::redirectSettingsStore(QString::fromLocal8Bit(root + "/settings"));
    const QString store = mw::settingsLocation(mw::HKEY_CURRENT_USER_ROOT, QStringLiteral("Software\\Meshwright"));
    if (!QDir::fromNativeSeparators(store).startsWith(QString::fromLocal8Bit(root))) {
        std::fprintf(stderr, "settings store %s is not in the test's own folder\n", qPrintable(store));
        return 2;
    }
    // The desktop's list of recent documents is the user's too: no test adds to it.
    mw::RecentFiles::setShellForTesting([](const QString &) {});
    const UnansweredModalWatch watch;
    const int failed = run(argc, argv);
    return failed != 0 ? failed : watch.fired() ? 1 : 0;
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
