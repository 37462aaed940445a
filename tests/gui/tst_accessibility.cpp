// What a screen reader is told: every control of every window has a name of its own and says
// what it is, captions name the fields they stand beside, Shift+F10 opens the context menu and
// Up and Down step a colour key field.

#include "GuiTest.h"
#include "WindowCases.h"

#include "ui/ChecksWindow.h"
#include "ui/ObjectsWindow.h"
#include "ui/Controls.h"
#include "ui/TextureView.h"
#include "ui/frmAdvancedSettings.h"
#include "ui/AboutBox.h"
#include "ui/frmMeshwright.h"

#include <QAccessible>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTextBrowser>
#include <memory>

using namespace guitest;
using mwui::frmMeshwright;

namespace {

// The roles a user reaches and works: each needs a name a screen reader can say.
bool isControl(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::ScrollBar:
    case QAccessible::List:
    case QAccessible::Tree:
    case QAccessible::Table:
    case QAccessible::Graphic:
    case QAccessible::Grouping:
    case QAccessible::Document:
    case QAccessible::Canvas:
        return true;
    default:
        return false;
    }
}

// The window's own widgets: the parts Qt builds inside a view (its scroll bars, header and
// viewport) are named by Qt and belong to the view.
bool isOurs(const QObject *object)
{
    if (!object || !object->isWidgetType())
        return false;
    const QString name = object->objectName();
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

struct Problems {
    QStringList missing;
    QStringList repeated;
};

// Walks the window's accessibility tree: every control of ours must have a name, and no two
// controls of one window the same.
Problems walk(QWidget *window)
{
    Problems problems;
    QHash<QString, QString> seen; // name -> object name
    std::function<void(QAccessibleInterface *)> visit = [&](QAccessibleInterface *iface) {
        if (!iface)
            return;
        QObject *object = iface->object();
        if (isOurs(object) && object != window && isControl(iface->role())
            && static_cast<QWidget *>(object)->isVisibleTo(window)) {
            const QString name = iface->text(QAccessible::Name).trimmed();
            if (name.isEmpty())
                problems.missing << object->objectName();
            else if (seen.contains(name))
                problems.repeated << QStringLiteral("%1 and %2: \"%3\"").arg(seen.value(name), object->objectName(), name);
            else
                seen.insert(name, object->objectName());
        }
        for (int i = 0; i < iface->childCount(); ++i)
            visit(iface->child(i));
    };
    visit(QAccessible::queryAccessibleInterface(window));
    return problems;
}

} // namespace

class TestAccessibility : public ShownWindowCases {
    Q_OBJECT

private slots:
    void everyWindowNamesEveryControl_data()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("main window") << QStringLiteral("main");
        QTest::newRow("texture view") << QStringLiteral("texture");
        QTest::newRow("checks window") << QStringLiteral("checks");
        QTest::newRow("help window") << QStringLiteral("help");
        QTest::newRow("Advanced Settings") << QStringLiteral("advanced");
        QTest::newRow("About box") << QStringLiteral("about");
        QTest::newRow("Objects window") << QStringLiteral("objects");
    }
    void everyWindowNamesEveryControl()
    {
        QFETCH(QString, which);
        showMainWindow();
        Workspace folder;
        std::unique_ptr<mwui::AboutBox> about;
        QWidget *window = m_window.get();
        if (which == QLatin1String("texture")) {
            QTest::keyClick(m_window.get(), Qt::Key_T, Qt::ControlModifier);
            window = m_window->textureView();
        } else if (which == QLatin1String("checks")) {
            QTest::keyClick(m_window.get(), Qt::Key_K, Qt::ControlModifier);
            window = m_window->findChild<mwui::ChecksWindow *>();
        } else if (which == QLatin1String("help")) {
            QVERIFY(writeBytes(folder.path(QStringLiteral("Meshwright_Help.html")), "<html><body>Help</body></html>"));
            frmMeshwright::setHelpForTesting(folder.folder(), [](const QString &) { return false; });
            control<QPushButton>(m_window, "btnViewHelp")->click();
            window = m_window->findChild<QTextBrowser *>(QStringLiteral("frmHelp"));
        } else if (which == QLatin1String("advanced")) {
            window = &m_window->advancedSettings();
            window->show();
        } else if (which == QLatin1String("about")) {
            about = std::make_unique<mwui::AboutBox>(m_window.get());
            window = about.get();
            window->show();
        } else if (which == QLatin1String("objects")) {
            window = &m_window->objectsWindow();
            window->show();
            // The filter's clear button shows once there is text to clear.
            control<QLineEdit>(window, "txtFilter")->setText(QStringLiteral("crate"));
        }
        QVERIFY(window && window->isVisible());
        const Problems problems = walk(window);
        QVERIFY2(problems.missing.isEmpty(), qPrintable("without a name: " + problems.missing.join(QLatin1String(", "))));
        QVERIFY2(problems.repeated.isEmpty(), qPrintable("named alike: " + problems.repeated.join(QLatin1String("; "))));
        // A view names itself too (the help page is one).
        if (which == QLatin1String("help"))
            QCOMPARE(QAccessible::queryAccessibleInterface(window)->text(QAccessible::Name), QStringLiteral("Help page"));
        if (which == QLatin1String("advanced") || which == QLatin1String("objects"))
            window->hide();
    }

    // The names say which level of detail or channel a control belongs to, and the captions name
    // their fields.
    void namesSayWhatAndWhich()
    {
        showMainWindow();
        const auto name = [this](const char *objectName) {
            auto *control = m_window->findChild<QWidget *>(QLatin1String(objectName));
            return control ? QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name) : QString();
        };
        QCOMPARE(name("mskColorKey0"), QStringLiteral("Colour key red value"));
        QCOMPARE(name("mskColorKey2"), QStringLiteral("Colour key blue value"));
        QCOMPARE(name("btnBrowseLOD1"), QStringLiteral("Browse for the LOD 1 source"));
        QCOMPARE(name("btnBrowseLOD0"), QStringLiteral("Browse for the LOD 0 source"));
        QCOMPARE(name("txtTextureMap"), QStringLiteral("Texture map name"));

        QAccessibleInterface *field =
            QAccessible::queryAccessibleInterface(control<mwui::DigitField>(m_window, "mskColorKey1"));
        bool labelled = false;
        for (const auto &[other, relation] : field->relations(QAccessible::Label))
            labelled = labelled || other->object() == static_cast<QObject *>(control<QLabel>(m_window, "lblG"));
        QVERIFY(labelled);
    }

    // Shift+F10 opens the window's context menu where the focused control has none of its own.
    void shiftF10OpensTheContextMenu()
    {
        showMainWindow();
        control<QPushButton>(m_window, "btnBrowseLOD0")->setFocus();
        bool shown = false;
        QTimer::singleShot(0, this, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                shown = menu->actions().size() >= 2;
                menu->close();
            }
        });
        QTest::keyClick(m_window.get(), Qt::Key_F10, Qt::ShiftModifier);
        QVERIFY(shown);
    }

    // Up and Down in a colour key field step its value as the spin arrows do, within 0 to 255.
    void upAndDownStepAColourField()
    {
        showMainWindow();
        Workspace files;
        const QString path = files.path(QStringLiteral("key.slt"));
        QVERIFY(writeBytes(path, "[Material - 0]\r\nTextureMap=a.tga\r\nColorKey=254,0,0\r\n[LOD Information]\r\n"
                                "NumberOfLOD=1\r\n[LOD 0]\r\nNumberOfSurfaces=1\r\n"));
        Script script;
        script.choose(path);
        control<QPushButton>(m_window, "btnBrowseLOD0")->click();
        QVERIFY(script.messages.isEmpty());
        auto *red = control<mwui::DigitField>(m_window, "mskColorKey0");
        QCOMPARE(red->text(), QStringLiteral("254"));
        red->setFocus();
        QTest::keyClick(red, Qt::Key_Up);
        QCOMPARE(red->text(), QStringLiteral("255"));
        QTest::keyClick(red, Qt::Key_Up);
        QCOMPARE(red->text(), QStringLiteral("255"));
        QCOMPARE(control<mwui::SpinBar>(m_window, "vscrlColorKey0")->spinValue(), 255);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(red, Qt::Key_Down);
        QCOMPARE(red->text(), QStringLiteral("252"));
        QCOMPARE(control<QSlider>(m_window, "sldColorKey0")->value(), 252);
        // The other channels stay.
        QCOMPARE(control<mwui::DigitField>(m_window, "mskColorKey1")->text(), QStringLiteral("0"));
    }
};

MW_GUI_TEST_MAIN(TestAccessibility)

#include "tst_accessibility.moc"
