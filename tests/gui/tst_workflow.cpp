// The user's work flow in the main window: opening the LOD 0 source, adding a LOD 1 source,
// Save As with its refusals, and the three kinds of output compared byte for byte.

#include "GuiTest.h"
#include "WindowCases.h"

#include "ui/Controls.h"
#include "object/Keywords.h"
#include "format/LineRewrites.h"
#include "format/SourceFiles.h"
#include "base/TextCodec.h"
#include "ui/frmAdvancedSettings.h"
#include "ui/frmMeshwright.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <memory>

using namespace guitest;
using mwui::checkValue;
using mwui::frmAdvancedSettings;
using mwui::frmMeshwright;

namespace {

// The controls that come alive with the first LOD 0 source and stay so.
QList<QWidget *> loadedControls(frmMeshwright &w)
{
    return controls(&w, {"txtFilePathLOD0", "Frame2", "lblTextureMap", "txtTextureMap", "btnBrowseTextureMap",
                         "lblNumberOfLOD", "lblLODnum", "btnSaveAs", "chkAddColorKey"});
}

QList<QWidget *> lod1Controls(frmMeshwright &w) { return controls(&w, {"Frame4", "btnBrowseLOD1", "txtFilePathLOD1"}); }

QList<QWidget *> colorKeyRow(frmMeshwright &w)
{
    QList<QWidget *> row = controls(&w, {"lblColorKey", "lblR", "lblG", "lblB", "lblShowColor"});
    for (int n = 0; n < 3; ++n)
        row << control<QWidget>(&w, "mskColorKey", n) << control<QWidget>(&w, "vscrlColorKey", n)
            << control<QWidget>(&w, "sldColorKey", n);
    return row;
}

// True only when no control differs from the wanted state. Passing false demands that all of them
// are off, so it is not the opposite of passing true, where one disabled control is enough to
// fail. An empty list passes.
bool allOwnEnabled(const QList<QWidget *> &controls, bool enabled)
{
    for (const QWidget *control : controls)
        if (ownEnabled(control) != enabled)
            return false;
    return true;
}

QString autoLOD(frmMeshwright &window, int which)
{
    frmAdvancedSettings &dialog = window.advancedSettings();
    return control<mwui::AutoLODField>(&dialog, "mskAutoLOD", which)->text();
}

// What a later step must not disturb.
struct Snapshot {
    QString pathLOD0, pathLOD1, texture, lodNumber;
    int addLOD1 = 0;
    bool advanced = false;
    QList<QByteArray> lines0, lines1;
    // The AutoLOD values are not part of the comparison, so a test that cares about them has to
    // check them itself. A new field must be added to the members, to this comparison and to
    // snapshot().
    bool operator==(const Snapshot &o) const
    {
        return pathLOD0 == o.pathLOD0 && pathLOD1 == o.pathLOD1 && texture == o.texture
               && lodNumber == o.lodNumber && addLOD1 == o.addLOD1 && advanced == o.advanced
               && lines0 == o.lines0 && lines1 == o.lines1;
    }
};

Snapshot snapshot(frmMeshwright &w)
{
    return {control<QLineEdit>(&w, "txtFilePathLOD0")->text(),
            control<QLineEdit>(&w, "txtFilePathLOD1")->text(),
            control<QLineEdit>(&w, "txtTextureMap")->text(),
            control<QLabel>(&w, "lblLODnum")->text(),
            checkValue(control<QCheckBox>(&w, "chkAddLOD1")),
            ownEnabled(control<QWidget>(&w, "btnAdvancedSettings")),
            w.lstDataLOD0.lines().toList(),
            w.lstDataLOD1.lines().toList()};
}

} // namespace

class TestWorkflow : public OpenWindowCases {
    Q_OBJECT

private slots:
    void openOneLODFile()
    {
        const QString path = m_files->copy(QStringLiteral("one_lod.slt"));
        m_script->choose(path);
        control<QPushButton>(m_window, "btnBrowseLOD0")->click();

        const mwui::FileDialogRequest &asked = m_script->requests.at(0);
        QCOMPARE(asked.title, QStringLiteral("Open SLT File (LOD 0)"));
        QCOMPARE(asked.filter, QStringLiteral("SLT File (*.slt)|*.slt|All Files (*.*) |*.*"));
        QCOMPARE(asked.filterIndex, 1);
        QCOMPARE(asked.save, false);
        QCOMPARE(asked.fileName, QString());
        QCOMPARE(asked.initDir, m_files->folder());

        QVERIFY(m_script->messages.isEmpty());
        QVERIFY(allOwnEnabled(loadedControls(*m_window), true));
        QCOMPARE(control<QLineEdit>(m_window, "txtFilePathLOD0")->text(), path);
        QCOMPARE(control<QLineEdit>(m_window, "txtTextureMap")->text(), QStringLiteral("crate.tga"));
        // "255, 128, 0" with blanks keeps its colour key.
        QCOMPARE(control<mwui::DigitField>(m_window, "mskColorKey0")->text(), QStringLiteral("255"));
        QCOMPARE(control<mwui::DigitField>(m_window, "mskColorKey1")->text(), QStringLiteral("128"));
        QCOMPARE(control<mwui::DigitField>(m_window, "mskColorKey2")->text(), QStringLiteral("0"));
        QCOMPARE(control<mwui::SpinBar>(m_window, "vscrlColorKey0")->spinValue(), 255);
        QCOMPARE(control<QSlider>(m_window, "sldColorKey2")->value(), 0);
        QCOMPARE(control<QLabel>(m_window, "lblShowColor")->palette().color(QPalette::Window), QColor(255, 128, 0));
        QCOMPARE(checkValue(control<QCheckBox>(m_window, "chkAddColorKey")), 1);
        QVERIFY(allOwnEnabled(colorKeyRow(*m_window), true));
        QCOMPARE(control<QLabel>(m_window, "lblLODnum")->text(), QStringLiteral("1"));
        QCOMPARE(checkValue(control<mwui::TwoWayCheckBox>(m_window, "chkAddLOD1")), 0);
        QVERIFY(control<mwui::TwoWayCheckBox>(m_window, "chkAddLOD1")->isEnabled());
        QVERIFY(!control<QPushButton>(m_window, "btnAdvancedSettings")->isEnabled());
        QCOMPARE(m_window->lstDataLOD0.count(), 12);
        QCOMPARE(m_window->lstDataLOD0.lines().lineAt(4), QByteArray("ColorKey=255, 128, 0"));
        QCOMPARE(defaultFolder(), m_files->folder());
    }

    void openTwoLODFileThenOneLODFile()
    {
        m_script->choose(m_files->copy(QStringLiteral("two_lod.slt")));
        control<QPushButton>(m_window, "btnBrowseLOD0")->click();
        QVERIFY(m_script->messages.isEmpty());
        QCOMPARE(control<QLabel>(m_window, "lblLODnum")->text(), QStringLiteral("2"));
        QCOMPARE(checkValue(control<mwui::TwoWayCheckBox>(m_window, "chkAddLOD1")), 2);
        QVERIFY(!control<mwui::TwoWayCheckBox>(m_window, "chkAddLOD1")->isEnabled());
        QVERIFY(control<QPushButton>(m_window, "btnAdvancedSettings")->isEnabled());
        QVERIFY(!m_window->advancedSettings().isVisible()); // loaded hidden
        QCOMPARE(autoLOD(*m_window, 0), QStringLiteral("0.300"));
        QCOMPARE(autoLOD(*m_window, 1), QStringLiteral("0.062"));
        // No colour key in the file: the row switches off and keeps its values.
        QCOMPARE(checkValue(control<QCheckBox>(m_window, "chkAddColorKey")), 0);
        QVERIFY(allOwnEnabled(colorKeyRow(*m_window), false));
        QCOMPARE(control<mwui::DigitField>(m_window, "mskColorKey0")->text(), QStringLiteral("128"));
        QVERIFY(m_window->lstDataLOD1.lines().isEmpty());

        m_script->choose(m_files->copy(QStringLiteral("one_lod.slt")));
        control<QPushButton>(m_window, "btnBrowseLOD0")->click();
        QCOMPARE(checkValue(control<mwui::TwoWayCheckBox>(m_window, "chkAddLOD1")), 0);
        QVERIFY(control<mwui::TwoWayCheckBox>(m_window, "chkAddLOD1")->isEnabled());
        QVERIFY(!control<QPushButton>(m_window, "btnAdvancedSettings")->isEnabled());
        QCOMPARE(autoLOD(*m_window, 0), QStringLiteral("0.300")); // a one-LOD file leaves them alone
    }

    void twoLODFileWithoutAutoLODValues()
    {
        m_script->choose(m_files->copy(QStringLiteral("two_lod_no_autolod.slt")));
        control<QPushButton>(m_window, "btnBrowseLOD0")->click();
        QCOMPARE(m_script->messages, (QStringList{QStringLiteral("AutoLOD#0 not found.  Using default value..."),
                                                  QStringLiteral("AutoLOD#1 not found.  Using default value...")}));
        QCOMPARE(autoLOD(*m_window, 0), QStringLiteral("0.250"));
        QCOMPARE(autoLOD(*m_window, 1), QStringLiteral("0.000"));
        QVERIFY(control<QPushButton>(m_window, "btnAdvancedSettings")->isEnabled());
    }

    void refusedFileChangesNothing_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::newRow("no texture map") << "no_texture.slt" << slt::msg::TextureMapNotFound;
        QTest::newRow("no NumberOfLOD") << "no_numberoflod.slt" << slt::msg::NumberOfLODNotFound;
        QTest::newRow("three LODs") << "three_lod.slt" << slt::msg::InvalidNumberOfLOD;
        QTest::newRow("cancelled") << QString() << QString();
    }
    void refusedFileChangesNothing()
    {
        QFETCH(QString, file);
        QFETCH(QString, message);
        openWithLOD1();
        control<mwui::AutoLODField>(&m_window->advancedSettings(), "mskAutoLOD0")->setText(QStringLiteral("0.700"));
        const Snapshot before = snapshot(*m_window);
        const QString folderBefore = defaultFolder();

        if (file.isEmpty())
            m_script->cancel();
        else
            m_script->choose(m_files->copy(file, QStringLiteral("refused/") + file));
        control<QPushButton>(m_window, "btnBrowseLOD0")->click();

        QCOMPARE(m_script->messages, message.isEmpty() ? QStringList() : QStringList{message});
        QVERIFY(snapshot(*m_window) == before);
        QCOMPARE(autoLOD(*m_window, 0), QStringLiteral("0.700"));
        // The dialog itself moved the default folder to the refused file's folder.
        QCOMPARE(defaultFolder(), file.isEmpty() ? folderBefore : m_files->path(QStringLiteral("refused")));
    }

    void openingAgainSeesTheFileAsItNowIs()
    {
        const QString path = m_files->copy(QStringLiteral("one_lod.slt"));
        m_script->choose(path).choose(path);
        control<QPushButton>(m_window, "btnBrowseLOD0")->click();
        QVERIFY(writeBytes(path, readBytes(dataPath(QStringLiteral("one_lod.slt"))).replace("crate.tga", "barrel.tga")));
        control<QPushButton>(m_window, "btnBrowseLOD0")->click();
        QCOMPARE(control<QLineEdit>(m_window, "txtTextureMap")->text(), QStringLiteral("barrel.tga"));
    }

    void secondLOD0SourceDropsTheLOD1Source()
    {
        openWithLOD1();
        m_script->choose(m_files->copy(QStringLiteral("one_lod.slt"), QStringLiteral("again.slt")));
        control<QPushButton>(m_window, "btnBrowseLOD0")->click();
        QCOMPARE(checkValue(control<mwui::TwoWayCheckBox>(m_window, "chkAddLOD1")), 0);
        QVERIFY(control<mwui::TwoWayCheckBox>(m_window, "chkAddLOD1")->isEnabled());
        QVERIFY(allOwnEnabled(lod1Controls(*m_window), false));
        QVERIFY(!control<QPushButton>(m_window, "btnAdvancedSettings")->isEnabled());
        QCOMPARE(control<QLineEdit>(m_window, "txtFilePathLOD1")->text(), QString());
        QVERIFY(m_window->lstDataLOD1.lines().isEmpty());
    }

    void tickingAddLOD1_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::newRow("cancelled") << QString() << QString();
        QTest::newRow("two LODs") << "two_lod.slt" << slt::msg::InvalidNumberOfLODForLOD1;
        QTest::newRow("no surfaces") << "lod1_no_surfaces.slt" << slt::msg::NumberOfSurfacesNotFound;
        // Its lookups pass, but no line of it would be added.
        QTest::newRow("lower-case header") << "lod1_lower_header.slt" << slt::msg::LOD0HeaderNotFound;
        QTest::newRow("header with a blank") << "lod1_header_blank.slt" << slt::msg::LOD0HeaderNotFound;
    }
    void tickingAddLOD1()
    {
        QFETCH(QString, file);
        QFETCH(QString, message);
        m_script->choose(m_files->copy(QStringLiteral("one_lod.slt")));
        control<QPushButton>(m_window, "btnBrowseLOD0")->click();
        if (file.isEmpty())
            m_script->cancel();
        else
            m_script->choose(m_files->copy(file));
        QTest::mouseClick(control<mwui::TwoWayCheckBox>(m_window, "chkAddLOD1"), Qt::LeftButton);

        QCOMPARE(m_script->requests.back().title, QStringLiteral("Open SLT File (LOD 1)"));
        QCOMPARE(m_script->messages, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(checkValue(control<mwui::TwoWayCheckBox>(m_window, "chkAddLOD1")), 0);
        QVERIFY(allOwnEnabled(lod1Controls(*m_window), false));
        QVERIFY(!control<QPushButton>(m_window, "btnAdvancedSettings")->isEnabled());
        QVERIFY(m_window->lstDataLOD1.lines().isEmpty());
    }

    void addingAndReplacingTheLOD1Source()
    {
        openWithLOD1();
        QVERIFY(allOwnEnabled(lod1Controls(*m_window), true));
        QVERIFY(control<QPushButton>(m_window, "btnAdvancedSettings")->isEnabled());
        QCOMPARE(control<QLineEdit>(m_window, "txtFilePathLOD1")->text(), m_files->path(QStringLiteral("lod1.slt")));
        QCOMPARE(m_window->lstDataLOD1.lines().toList(),
                 (QList<QByteArray>{"[LOD 0]", "NumberOfSurfaces=1", "Surface0=0,1,2", "; LOD 0 end"}));
        QCOMPARE(autoLOD(*m_window, 0), QStringLiteral("0.250"));
        QCOMPARE(autoLOD(*m_window, 1), QStringLiteral("0.000"));

        // "Browse" of the LOD 1 group: a refused file keeps what is loaded, a good one replaces
        // it and leaves the AutoLOD values as they are.
        control<mwui::AutoLODField>(&m_window->advancedSettings(), "mskAutoLOD0")->setText(QStringLiteral("0.700"));
        m_script->choose(m_files->copy(QStringLiteral("two_lod.slt")));
        control<QPushButton>(m_window, "btnBrowseLOD1")->click();
        QCOMPARE(m_script->takeMessages(), QStringList{slt::msg::InvalidNumberOfLODForLOD1});
        QCOMPARE(control<QLineEdit>(m_window, "txtFilePathLOD1")->text(), m_files->path(QStringLiteral("lod1.slt")));
        QCOMPARE(m_window->lstDataLOD1.count(), 4);
        m_script->cancel();
        control<QPushButton>(m_window, "btnBrowseLOD1")->click();
        QCOMPARE(m_window->lstDataLOD1.count(), 4);

        const QString other = m_files->copy(QStringLiteral("lod1_other.slt"));
        m_script->choose(other);
        control<QPushButton>(m_window, "btnBrowseLOD1")->click();
        QCOMPARE(control<QLineEdit>(m_window, "txtFilePathLOD1")->text(), other);
        QCOMPARE(m_window->lstDataLOD1.lines().toList(),
                 (QList<QByteArray>{"[LOD 0]", "NumberOfSurfaces=1", "Tiny=LOD 0"}));
        QCOMPARE(autoLOD(*m_window, 0), QStringLiteral("0.700"));
        QCOMPARE(checkValue(control<mwui::TwoWayCheckBox>(m_window, "chkAddLOD1")), 1);

        // Unticking drops the source; ticking again brings back the default AutoLOD values.
        QTest::mouseClick(control<mwui::TwoWayCheckBox>(m_window, "chkAddLOD1"), Qt::LeftButton);
        QCOMPARE(checkValue(control<mwui::TwoWayCheckBox>(m_window, "chkAddLOD1")), 0);
        QCOMPARE(control<QLineEdit>(m_window, "txtFilePathLOD1")->text(), QString());
        QVERIFY(m_window->lstDataLOD1.lines().isEmpty());
        QVERIFY(!control<QPushButton>(m_window, "btnAdvancedSettings")->isEnabled());
        QVERIFY(allOwnEnabled(lod1Controls(*m_window), false));
        m_script->choose(m_files->path(QStringLiteral("lod1.slt")));
        QTest::mouseClick(control<mwui::TwoWayCheckBox>(m_window, "chkAddLOD1"), Qt::LeftButton);
        QCOMPARE(autoLOD(*m_window, 0), QStringLiteral("0.250"));
        QVERIFY(m_script->messages.isEmpty());
    }

    void saveRefusals_data()
    {
        QTest::addColumn<QString>("texture");
        QTest::addColumn<bool>("colorKeyOn");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        const QString texture = slt::msg::EnterTextureMap, colour = slt::msg::CompleteColorKey;
        QTest::newRow("no texture map") << "" << true << QStringList{"1", "2", "3"} << texture << "txtTextureMap";
        QTest::newRow("texture map first") << "" << true << QStringList{"", "", ""} << texture << "txtTextureMap";
        QTest::newRow("green and blue empty") << "a.tga" << true << QStringList{"1", "", ""} << colour << "mskColorKey1";
        QTest::newRow("red and blue empty") << "a.tga" << true << QStringList{"", "2", ""} << colour << "mskColorKey0";
        QTest::newRow("blue empty") << "a.tga" << true << QStringList{"1", "2", ""} << colour << "mskColorKey2";
        QTest::newRow("colour key off") << "a.tga" << false << QStringList{"", "", ""} << "" << "";
        QTest::newRow("a blank is a name") << " " << true << QStringList{"1", "2", "3"} << "" << "";
    }
    void saveRefusals()
    {
        QFETCH(QString, texture);
        QFETCH(bool, colorKeyOn);
        QFETCH(QStringList, fields);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        m_script->choose(m_files->copy(QStringLiteral("one_lod.slt")));
        control<QPushButton>(m_window, "btnBrowseLOD0")->click();
        control<QLineEdit>(m_window, "txtTextureMap")->setText(texture);
        for (int n = 0; n < 3; ++n)
            control<mwui::DigitField>(m_window, "mskColorKey", n)->setText(fields.at(n));
        mwui::setCheckValue(control<QCheckBox>(m_window, "chkAddColorKey"), colorKeyOn ? 1 : 0);
        control<QPushButton>(m_window, "btnBrowseLOD0")->setFocus();
        const int dialogsBefore = int(m_script->requests.size());

        if (message.isEmpty())
            m_script->cancel(); // the inputs pass: the save dialog opens
        QTest::mouseClick(control<QPushButton>(m_window, "btnSaveAs"), Qt::LeftButton);

        QCOMPARE(m_script->messages, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(int(m_script->requests.size()), dialogsBefore + (message.isEmpty() ? 1 : 0));
        if (!focus.isEmpty())
            QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        // Refused or cancelled, the lines are not rewritten.
        QCOMPARE(m_window->lstDataLOD0.lines(), m_window->lstDataLOD0.loaded());
        if (message.isEmpty()) {
            const mwui::FileDialogRequest &asked = m_script->requests.back();
            QCOMPARE(asked.title, QStringLiteral("Save SLT File As..."));
            QCOMPARE(asked.save, true);
            QCOMPARE(asked.filterIndex, 1);
        }
    }

    // A save the lines cannot carry: a combined file whose NumberOfLOD line the save cannot find
    // is refused and nothing is written; a colour key it cannot write is said, and the save goes on.
    void valuesTheSaveCannotWrite_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<bool>("addLOD1");
        QTest::addColumn<bool>("colorKeyOn");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("written");
        QTest::newRow("NumberOfLOD with a blank")
            << QByteArray("NumberOfLOD=1") << QByteArray("NumberOfLOD =1") << true << true
            << slt::msg::NumberOfLODKeywordNotFound << false;
        QTest::newRow("ColorKey with a blank, unticked")
            << QByteArray("ColorKey=") << QByteArray("ColorKey =") << false << false << slt::msg::ColorKeyKeywordNotFound
            << true;
        QTest::newRow("no line to put the ColorKey after")
            << QByteArray("TextureMap=crate.tga\r\nColorKey=255, 128, 0") << QByteArray("TextureMap =crate.tga") << false
            << true << slt::msg::TextureMapKeywordNotFound + QStringLiteral("|") + slt::msg::ColorKeyKeywordNotFound
            << true;
    }
    void valuesTheSaveCannotWrite()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(bool, addLOD1);
        QFETCH(bool, colorKeyOn);
        QFETCH(QString, message);
        QFETCH(bool, written);
        QByteArray source = readBytes(dataPath(QStringLiteral("one_lod.slt")));
        QVERIFY(source.contains(from));
        QVERIFY(writeBytes(m_files->path(QStringLiteral("source.slt")), source.replace(from, to)));
        m_script->choose(m_files->path(QStringLiteral("source.slt")));
        control<QPushButton>(m_window, "btnBrowseLOD0")->click();
        if (addLOD1) {
            m_script->choose(m_files->copy(QStringLiteral("lod1.slt")));
            QTest::mouseClick(control<mwui::TwoWayCheckBox>(m_window, "chkAddLOD1"), Qt::LeftButton);
            QCOMPARE(checkValue(control<mwui::TwoWayCheckBox>(m_window, "chkAddLOD1")), 1);
        }
        mwui::setCheckValue(control<QCheckBox>(m_window, "chkAddColorKey"), colorKeyOn ? 1 : 0);
        QVERIFY(m_script->messages.isEmpty());

        const QString out = m_files->path(QStringLiteral("out.slt"));
        QVERIFY(writeBytes(out, "old"));
        m_script->choose(out);
        QTest::mouseClick(control<QPushButton>(m_window, "btnSaveAs"), Qt::LeftButton);
        QCOMPARE(m_script->messages, message.split(QLatin1Char('|')));
        if (written)
            QCOMPARE(readBytes(out), source);
        else
            QCOMPARE(readBytes(out), QByteArray("old"));
    }

    void textureNameKeepsTheFileSystemsBytes()
    {
        // A name outside ASCII is written as the file system spells it, not re-encoded.
        m_script->choose(m_files->copy(QStringLiteral("one_lod.slt")));
        control<QPushButton>(m_window, "btnBrowseLOD0")->click();
        const QString name = QString::fromUtf8("M\u00fcll.tga");
        m_script->choose(m_files->path(QStringLiteral("textures/") + name));
        control<QPushButton>(m_window, "btnBrowseTextureMap")->click();
        QCOMPARE(mw::bytesFromText(control<QLineEdit>(m_window, "txtTextureMap")->text()), QFile::encodeName(name));

        const QString out = m_files->path(QStringLiteral("texture.slt"));
        m_script->choose(out);
        control<QPushButton>(m_window, "btnSaveAs")->click();
        QVERIFY(readBytes(out).contains("\r\nTextureMap=" + QFile::encodeName(name) + "\r\n"));
    }

    void savesSingleLODFile()
    {
        m_script->choose(m_files->copy(QStringLiteral("one_lod.slt")));
        control<QPushButton>(m_window, "btnBrowseLOD0")->click();
        m_script->choose(m_files->path(QStringLiteral("textures/wood.tga")));
        control<QPushButton>(m_window, "btnBrowseTextureMap")->click();
        QCOMPARE(m_script->requests.back().title, QStringLiteral("Open TGA File"));
        QCOMPARE(m_script->requests.back().filter, QStringLiteral("TGA File (*.tga)|*.tga|All Files (*.*) |*.*"));
        QCOMPARE(control<QLineEdit>(m_window, "txtTextureMap")->text(), QStringLiteral("wood.tga"));
        control<mwui::DigitField>(m_window, "mskColorKey1")->setFocus();
        control<mwui::DigitField>(m_window, "mskColorKey1")->selectAll();
        QTest::keyClicks(control<mwui::DigitField>(m_window, "mskColorKey1"), QStringLiteral("64"));
        QCOMPARE(control<mwui::SpinBar>(m_window, "vscrlColorKey1")->spinValue(), 64);

        const QString out = m_files->path(QStringLiteral("out/single.slt"));
        QDir().mkpath(m_files->path(QStringLiteral("out")));
        m_script->choose(out);
        control<QPushButton>(m_window, "btnSaveAs")->click();
        QVERIFY(m_script->messages.isEmpty());
        QCOMPARE(readBytes(out), readBytes(dataPath(QStringLiteral("expected_single.slt"))));
        QCOMPARE(defaultFolder(), m_files->path(QStringLiteral("out")));
    }

    void savesCombinedFile()
    {
        // The crate that every suite builds, its texture map named anew; AutoLOD#0 other than its
        // default, so that the dialog's value is seen to reach the file.
        openWithLOD1(QStringLiteral("crate_lod0.slt"), QStringLiteral("crate_lod1.slt"));
        m_script->choose(m_files->path(QStringLiteral("crate.tga")));
        m_window->findChild<QPushButton *>(QStringLiteral("btnBrowseTextureMap"))->click();
        setAutoLODThroughTheDialog(QStringLiteral("0.4"));
        QCOMPARE(autoLOD(*m_window, 0), QStringLiteral("0.400"));
        QByteArray expected = readBytes(dataPath(QStringLiteral("expected_combined.slt")));
        QVERIFY(expected.contains("\r\nAutoLOD#0=0.250\r\n"));
        expected.replace("\r\nAutoLOD#0=0.250\r\n", "\r\nAutoLOD#0=0.400\r\n");

        const QString out = m_files->path(QStringLiteral("combined.slt"));
        const QString again = m_files->path(QStringLiteral("combined_again.slt"));
        m_script->choose(out).choose(again);
        control<QPushButton>(m_window, "btnSaveAs")->click();
        QVERIFY(m_script->messages.isEmpty());
        QCOMPARE(readBytes(out), expected);
        // The rewritten lines stay; a second save with the same values writes the same file.
        QVERIFY(m_window->lstDataLOD0.lines().toList().contains("UseAutoLOD=T"));
        control<QPushButton>(m_window, "btnSaveAs")->click();
        QCOMPARE(readBytes(again), readBytes(out));
    }

    void resavesTwoLODFile()
    {
        m_script->choose(m_files->copy(QStringLiteral("two_lod.slt")));
        control<QPushButton>(m_window, "btnBrowseLOD0")->click();
        QTest::mouseClick(control<QCheckBox>(m_window, "chkAddColorKey"), Qt::LeftButton); // back on, at 128, 128, 128
        QVERIFY(allOwnEnabled(colorKeyRow(*m_window), true));
        setAutoLODThroughTheDialog(QStringLiteral("0.5"));

        // Saved over its own source: the lines are held in memory.
        const QString out = m_files->path(QStringLiteral("two_lod.slt"));
        m_script->choose(out);
        control<QPushButton>(m_window, "btnSaveAs")->click();
        QVERIFY(m_script->messages.isEmpty());
        QCOMPARE(readBytes(out), readBytes(dataPath(QStringLiteral("expected_two_lod.slt"))));
    }

private:
    void openWithLOD1(const QString &lod0 = QStringLiteral("one_lod.slt"), const QString &lod1 = QStringLiteral("lod1.slt"))
    {
        m_script->choose(m_files->copy(lod0));
        control<QPushButton>(m_window, "btnBrowseLOD0")->click();
        m_script->choose(m_files->copy(lod1));
        QTest::mouseClick(control<mwui::TwoWayCheckBox>(m_window, "chkAddLOD1"), Qt::LeftButton);
        QCOMPARE(checkValue(control<mwui::TwoWayCheckBox>(m_window, "chkAddLOD1")), 1);
        QVERIFY(m_script->messages.isEmpty());
    }

    // Types into AutoLOD#0 and clicks OK, as a user of the dialog does.
    void setAutoLODThroughTheDialog(const QString &typed)
    {
        bool ran = false;
        frmAdvancedSettings::setModalRunnerForTesting([&](frmAdvancedSettings &dialog) {
            ran = true;
            QTRY_COMPARE(QApplication::activeWindow(), &dialog);
            auto *field = control<mwui::AutoLODField>(&dialog, "mskAutoLOD0");
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, typed);
            QTest::mouseClick(control<QPushButton>(&dialog, "OKButton"), Qt::LeftButton);
            QVERIFY(!dialog.isVisible());
        });
        QTest::mouseClick(control<QPushButton>(m_window, "btnAdvancedSettings"), Qt::LeftButton);
        frmAdvancedSettings::setModalRunnerForTesting({});
        QVERIFY(ran);
    }
};

// The moc output is included below because a class with Q_OBJECT is defined in this source file
// and not in a header.
MW_GUI_TEST_MAIN(TestWorkflow)
#include "tst_workflow.moc"
