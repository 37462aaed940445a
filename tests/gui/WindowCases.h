#pragma once
// The two ways a GUI suite holds the main window: one opened for every case with a folder and a
// script of its own, or one that the cases show themselves. Either way, after each case the
// window and whatever it left open are gone.

#include "GuiTest.h"

#include "ui/frmMeshwright.h"

#include <QObject>
#include <QTest>
#include <memory>

namespace guitest {

// Every case drives a main window that is shown and active, with a fresh folder for its files
// and a script for its dialogs; a case fails on anything the script met that it did not expect.
class OpenWindowCases : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(openWindow(m_files, m_script, m_window)); }
    void cleanup()
    {
        const QString problems = closeWindow(m_files, m_script, m_window);
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }

protected:
    std::unique_ptr<Workspace> m_files;
    std::unique_ptr<Script> m_script;
    std::unique_ptr<mwui::frmMeshwright> m_window;
};

// Each case shows the main window when it needs it; the help page is found as the program
// finds it again afterwards.
class ShownWindowCases : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        mwui::frmMeshwright::setHelpForTesting(QString(), {});
        m_window.reset();
        closeLeftovers();
    }

protected:
    void showMainWindow()
    {
        m_window = std::make_unique<mwui::frmMeshwright>();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    std::unique_ptr<mwui::frmMeshwright> m_window;
};

} // namespace guitest
