// What a message says below its text: the file it is about, with the line where there is one,
// and why, in the words the command line gives for the same case. The text itself stays as it
// is described.

#include "GuiTest.h"
#include "WindowCases.h"

#include "ui/Controls.h"
#include "ui/frmMeshwright.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <cerrno>
#include <memory>

using namespace guitest;
using mwui::frmMeshwright;

class TestMessages : public OpenWindowCases {
    Q_OBJECT

private slots:
    // A file picked in a dialog is named too, not only a dropped one: the user may not
    // remember which one it was, nor see why from the text alone.
    void sourceMessagesNameTheFileAndWhy_data()
    {
        QTest::addColumn<bool>("asLOD1");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("below"); // after the file's path
        QTest::newRow("invalid NumberOfLOD") << false << "three_lod.slt" << "Error Reading SLT File: Invalid NumberOfLOD"
                                             << ", line 4: NumberOfLOD 3 is not 1 or 2";
        QTest::newRow("no TextureMap") << false << "no_texture.slt" << "Error Reading SLT File: TextureMap Not Found"
                                       << ": no TextureMap in [Material - 0]";
        QTest::newRow("no NumberOfLOD") << false << "no_numberoflod.slt"
                                        << "Error Reading SLT File: NumberOfLOD Not Found"
                                        << ": no NumberOfLOD in [LOD Information]";
        QTest::newRow("a run-time error, the file opened")
            << false << "colorkey_300.slt" << "Unexpected error in ReadColorKeyINI: Invalid property value ( 380)"
            << ", line 3: ColorKey red channel 300 is outside 0 to 255";
        QTest::newRow("a notice, the file opened")
            << false << "two_lod_no_autolod.slt"
            << "AutoLOD#0 not found.  Using default value...|AutoLOD#1 not found.  Using default value..."
            << ": no AutoLOD#0 in [LOD Information]; 0.250 is taken|: no AutoLOD#1 in [LOD Information]; 0.000 is taken";
        QTest::newRow("LOD 1 with two levels") << true << "two_lod.slt"
                                               << "Error Reading SLT File: Invalid NumberOfLOD for LOD 1"
                                               << ", line 4: NumberOfLOD 2 is not 1: a LOD 1 source holds one level of detail";
        QTest::newRow("LOD 1 without surfaces") << true << "lod1_no_surfaces.slt"
                                                << "Error Reading SLT File: NumberOfSurfaces Not Found"
                                                << ": no NumberOfSurfaces in [LOD 0]";
    }
    void sourceMessagesNameTheFileAndWhy()
    {
        QFETCH(bool, asLOD1);
        QFETCH(QString, fixture);
        QFETCH(QString, below);
        if (asLOD1) {
            m_script->choose(m_files->copy(QStringLiteral("one_lod.slt")));
            control<QPushButton>(m_window, "btnBrowseLOD0")->click();
            QCOMPARE(m_script->takeMessages(), QStringList());
        }
        const QString path = m_files->copy(fixture, QStringLiteral("art/") + fixture);
        m_script->choose(path);
        if (asLOD1)
            QTest::mouseClick(control<mwui::TwoWayCheckBox>(m_window, "chkAddLOD1"), Qt::LeftButton);
        else
            control<QPushButton>(m_window, "btnBrowseLOD0")->click();
        QTEST(m_script->messages.join(QLatin1Char('|')), "message");
        QStringList expected;
        for (const QString &part : below.split(QLatin1Char('|')))
            expected << path + part;
        QCOMPARE(m_script->details, expected);
    }

    // A text that names the file and says why already gets nothing below it.
    void nothingSaidTwice()
    {
        const QString gone = m_files->path(QStringLiteral("gone.slt"));
        m_script->choose(gone);
        control<QPushButton>(m_window, "btnBrowseLOD0")->click();
        QCOMPARE(m_script->messages.size(), 1);
        QVERIFY2(m_script->messages.at(0).startsWith(QStringLiteral("Error Reading SLT File: ") + gone + ": "),
                 qPrintable(m_script->messages.at(0)));
        QCOMPARE(m_script->details, QStringList{QString()});

        // A field to fill in: the focus goes there, no file to name.
        m_script->takeMessages();
        m_script->choose(m_files->copy(QStringLiteral("one_lod.slt")));
        control<QPushButton>(m_window, "btnBrowseLOD0")->click();
        control<QLineEdit>(m_window, "txtTextureMap")->clear();
        control<QPushButton>(m_window, "btnSaveAs")->click();
        QCOMPARE(m_script->messages, QStringList{"Please enter a TextureMap name"});
        QCOMPARE(m_script->details, QStringList{QString()});
    }

    // A save that fails names the target and says why; the old file stays, and no note says
    // that it was saved.
    void failedSaveNamesTheTarget_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("full disk") << "full disk";
        QTest::newRow("read-only target") << "read-only target";
        QTest::newRow("immutable target") << "immutable target";
    }
    void failedSaveNamesTheTarget()
    {
        QFETCH(QString, fault);
        m_script->choose(m_files->copy(QStringLiteral("one_lod.slt")));
        control<QPushButton>(m_window, "btnBrowseLOD0")->click();
        QCOMPARE(m_script->takeMessages(), QStringList());
        const QByteArray old = "old content\r\n";
        std::unique_ptr<mwtest::SmallFileSystem> disk;
        std::unique_ptr<mwtest::InodeFlag> immutable;
        QString target, message, reason;
        if (fault == QLatin1String("full disk")) {
            MW_QSKIP_WITHOUT(SmallDisk);
            disk = std::make_unique<mwtest::SmallFileSystem>(m_files->path(QStringLiteral("small")), 64 * 1024);
            if (!disk->ready())
                QSKIP(disk->reason().c_str());
            target = QDir::toNativeSeparators(disk->folder() + QStringLiteral("/out.slt"));
            QVERIFY(writeBytes(target, old));
            // Room for less than the new file: the source is about 200 bytes.
            const qint64 fill = disk->freeBytes() - 64;
            QVERIFY(fill >= 0);
            QVERIFY(writeBytes(disk->folder() + QStringLiteral("/filler"), QByteArray(fill, 'f')));
            message = QStringLiteral("Unexpected error in SaveFileLOD0: Disk full ( 61)");
            reason = QStringLiteral(": ") + mwtest::systemText(ENOSPC);
        } else if (fault == QLatin1String("immutable target")) {
            MW_QSKIP_WITHOUT(InodeFlags);
            target = m_files->path(QStringLiteral("out.slt"));
            QVERIFY(writeBytes(target, old));
            immutable = std::make_unique<mwtest::InodeFlag>(target, mwtest::InodeFlagKind::Immutable);
            if (!immutable->set())
                QSKIP(immutable->reason().c_str());
            message = QStringLiteral("Unexpected error in SaveFileLOD0: Permission denied: ")
                      + mwtest::systemText(EPERM) + QStringLiteral(" ( 70)");
        } else {
            if (mwtest::ignoresPermissions())
                QSKIP("root writes read-only files; the core tests cover this as another user");
            target = m_files->path(QStringLiteral("read-only/out.slt"));
            QVERIFY(writeBytes(target, old));
            QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
            message = QStringLiteral("Unexpected error in SaveFileLOD0: Permission denied ( 70)");
        }
        m_script->choose(target);
        control<QPushButton>(m_window, "btnSaveAs")->click();
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        immutable.reset();
        QCOMPARE(m_script->messages, QStringList{message});
        QCOMPARE(m_script->details.size(), 1);
#ifdef Q_OS_WIN
        // The system's own words, which differ between its versions; the target first.
        QVERIFY2(m_script->details.at(0) == target || m_script->details.at(0).startsWith(target + QStringLiteral(": ")),
                 qPrintable(m_script->details.at(0)));
#else
        // A reason the text gives already ("Permission denied") is not said again.
        QCOMPARE(m_script->details, QStringList{target + reason});
#endif
        QCOMPARE(readBytes(target), old);
        QCOMPARE(control<mwui::StatusLine>(m_window, "lblSaveStatus")->fullText(), QString());
    }
};

MW_GUI_TEST_MAIN(TestMessages)
#include "tst_messages.moc"
