// The Objects window on a folder made here: LOD 1 files paired by their names, the checks and
// thumbnails arriving in the background, values set for a selection and in the cells, a build
// with a refused and a failed row, a build cancelled midway, and a manifest saved from the window
// that meshwright-cli batch builds to the same bytes.

#include "GuiTest.h"

#include "checks/Checks.h"
#include "desktop/ObjectsSettings.h"
#include "desktop/Translations.h"
#include "jobs/BatchRun.h"
#include "jobs/ObjectFolder.h"
#include "platform/FileIO.h"
#include "ui/ObjectTableModel.h"
#include "ui/ObjectsWindow.h"
#include "ui/TextureView.h"
#include "TgaWriter.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QRegularExpression>
#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QThread>
#include <QThreadPool>
#include <QUrl>

#include <atomic>

using namespace guitest;
using mwui::ObjectsWindow;
using mwui::ObjectTableModel;
using State = ObjectTableModel::BuildState;

namespace {

constexpr int BuildTimeout = 30000;

QByteArray lod0Text(const QByteArray &name, const QByteArray &texture, int surfaces = 3)
{
    QByteArray text = "[Object]\r\nName=" + name + "\r\n[Material - 0]\r\nTextureMap=" + texture
                      + "\r\nColorKey=255,0,255\r\n[LOD Information]\r\nNumberOfLOD=1\r\n[LOD 0]\r\nNumberOfSurfaces="
                      + QByteArray::number(surfaces) + "\r\n";
    for (int i = 0; i < surfaces; ++i)
        text += "Surface" + QByteArray::number(i) + "=0,1,2\r\nVertex" + QByteArray::number(i) + "=0.0,0.0,0.0\r\n";
    return text;
}

QByteArray tga()
{
    tgatest::Texels t(4, 4, {40, 80, 120, 255});
    t.at(0, 0) = {255, 0, 255, 255};
    t.at(3, 3) = {10, 200, 30, 255};
    return tgatest::writeTga(t);
}

} // namespace

class TestObjects : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_script = std::make_unique<Script>();
        // Every test starts from the window's defaults.
        mw::ObjectsSettings fresh;
        fresh.lod1Patterns = slt::defaultLOD1Patterns();
        fresh.store();
        // crate and barrel are paired with their LOD 1 files by name; rock names a missing texture.
        QVERIFY(write("crate.slt", lod0Text("Crate", "crate.tga")));
        QVERIFY(write("crate_low.slt", lod0Text("Crate low", "crate.tga", 1)));
        QVERIFY(write("barrel.slt", lod0Text("Barrel", "crate.tga")));
        QVERIFY(write("barrel_lod1.slt", lod0Text("Barrel low", "crate.tga", 1)));
        QVERIFY(write("rock.slt", lod0Text("Rock", "missing.tga")));
        QVERIFY(write("crate.tga", tga()));
    }
    void cleanup()
    {
        // A read held by a test that failed goes on.
        mw::setSourceReadProbeForTesting({});
        m_armed = false;
        if (m_held.tryAcquire())
            m_release.release();
        m_window.reset();
        const QStringList unexpected = m_script ? m_script->unexpected : QStringList();
        m_script.reset();
        m_dir.reset();
        closeLeftovers();
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QLatin1String(", "))));
    }

    // One row a LOD 0 source, its LOD 1 file in its row, the checks' findings in words, the
    // thumbnail, "not found"; the filter; every control named for a screen reader.
    void listsAFolderWithItsPairsAndChecks()
    {
        QVERIFY(open());
        QCOMPARE(paths(), QStringList({"barrel.slt", "crate.slt", "rock.slt"}));
        const int crate = rowOf("crate.slt");
        const int rock = rowOf("rock.slt");
        QCOMPARE(cell(crate, ObjectTableModel::LOD1), QStringLiteral("crate_low.slt"));
        QCOMPARE(cell(rowOf("barrel.slt"), ObjectTableModel::LOD1), QStringLiteral("barrel_lod1.slt"));
        QCOMPARE(cell(rock, ObjectTableModel::LOD1), QString());
        QCOMPARE(cell(crate, ObjectTableModel::Levels), QStringLiteral("2"));
        QCOMPARE(cell(rock, ObjectTableModel::Levels), QStringLiteral("1"));
        QCOMPARE(cell(crate, ObjectTableModel::Output), QStringLiteral("crate_final.slt"));
        QCOMPARE(cell(crate, ObjectTableModel::ColorKey), QStringLiteral("255,0,255"));
        QVERIFY(!model()->data(model()->index(crate, ObjectTableModel::TextureMap), ObjectTableModel::ThumbnailRole)
                     .value<QImage>()
                     .isNull());
        QCOMPARE(cell(rock, ObjectTableModel::TextureMap), QStringLiteral("missing.tga (not found)"));
        const QString notFound = QString::fromLatin1(slt::warningMeaning(QString::fromLatin1(slt::warn::TextureNotFound)));
        QVERIFY2(cell(rock, ObjectTableModel::Findings).contains(notFound),
                 qPrintable(cell(rock, ObjectTableModel::Findings)));

        control<QLineEdit>(m_window.get(), "txtFilter")->setText(QStringLiteral("CRA"));
        QCOMPARE(table()->model()->rowCount(), 1);
        control<QLineEdit>(m_window.get(), "txtFilter")->clear();
        control<QCheckBox>(m_window.get(), "chkProblems")->setChecked(true);
        QCOMPARE(table()->model()->rowCount(), 1);
        QCOMPARE(table()->model()->index(0, ObjectTableModel::Path).data().toString(), QStringLiteral("rock.slt"));
        control<QCheckBox>(m_window.get(), "chkProblems")->setChecked(false);

        for (QWidget *w : m_window->findChildren<QWidget *>())
            if (w->focusPolicy() != Qt::NoFocus && w->isVisibleTo(m_window.get()) && w->parent() != table())
                QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
    }

    // A colour key set once the listing is done, when the full textures are no longer held, is
    // counted and keyed again: the findings and the thumbnail follow it, and a row naming the same
    // texture keeps its own. A texture changed on disk shows as it is now once its row is checked
    // again.
    void keysAndTexturesChangedAfterTheListing()
    {
        QVERIFY(open());
        const int crate = rowOf("crate.slt"), barrel = rowOf("barrel.slt");
        const auto alphaAt = [this](int row, int x, int y) {
            const QImage t = model()
                                 ->data(model()->index(row, ObjectTableModel::TextureMap), ObjectTableModel::ThumbnailRole)
                                 .value<QImage>();
            return t.valid(x, y) ? qAlpha(t.pixel(x, y)) : -1;
        };
        const QString noTexel = QString::fromLatin1(slt::warningMeaning(QString::fromLatin1(slt::warn::ColorKeyNoTexel)));
        QCOMPARE(alphaAt(crate, 0, 0), 0); // the source's own key, 255,0,255
        QCOMPARE(alphaAt(crate, 3, 3), 255);
        QVERIFY(!model()->setValue({crate}, ObjectTableModel::Value::ColorKey, QStringLiteral("10,200,30")));
        QTRY_COMPARE(model()->pending(), 0);
        QCOMPARE(alphaAt(crate, 0, 0), 255);
        QCOMPARE(alphaAt(crate, 3, 3), 0);
        QCOMPARE(alphaAt(barrel, 0, 0), 0);
        QCOMPARE(alphaAt(barrel, 3, 3), 255);
        QVERIFY2(!cell(crate, ObjectTableModel::Findings).contains(noTexel), qPrintable(cell(crate, ObjectTableModel::Findings)));
        QVERIFY(!model()->setValue({crate}, ObjectTableModel::Value::ColorKey, QStringLiteral("1,2,3")));
        QTRY_COMPARE(model()->pending(), 0);
        QVERIFY2(cell(crate, ObjectTableModel::Findings).contains(noTexel), qPrintable(cell(crate, ObjectTableModel::Findings)));
        QCOMPARE(alphaAt(crate, 0, 0), 255);

        QVERIFY(write("crate.tga", tgatest::writeTga(tgatest::Texels(8, 8, {1, 2, 3, 255}))));
        QVERIFY(!model()->setValue({crate}, ObjectTableModel::Value::AutoLOD, QStringLiteral("0.5,0.25")));
        QTRY_COMPARE(model()->pending(), 0);
        QCOMPARE(alphaAt(crate, 7, 7), 0);
        QVERIFY2(!cell(crate, ObjectTableModel::Findings).contains(noTexel), qPrintable(cell(crate, ObjectTableModel::Findings)));
    }

    // Values for the selected rows at once, refused ones with the command line's words and no
    // change; F2 in a cell, Delete back to the row's own, Space ticks, a file dropped on a row.
    void setsValuesForSelectedRows()
    {
        QVERIFY(open());
        const int crate = rowOf("crate.slt"), barrel = rowOf("barrel.slt"), rock = rowOf("rock.slt");
        select({crate, barrel});
        // The eyedropper: a texel of the current row's texture is the selected rows' colour key.
        control<QAbstractButton>(m_window.get(), "btnEyedropper")->click();
        auto *view = m_window->findChild<mwui::TextureView *>();
        QVERIFY(view && view->isVisible());
        QTRY_VERIFY(view->hasTexture());
        QTest::mouseClick(control<QAbstractScrollArea>(view, "texCanvas")->viewport(), Qt::LeftButton, {}, view->viewportPointOfTexel(3, 3));
        QTRY_COMPARE(model()->pending(), 0);
        QCOMPARE(cell(crate, ObjectTableModel::ColorKey), QStringLiteral("10,200,30"));
        QCOMPARE(cell(barrel, ObjectTableModel::ColorKey), QStringLiteral("10,200,30"));
        QCOMPARE(cell(rock, ObjectTableModel::ColorKey), QStringLiteral("255,0,255"));
        view->hide();

        control<QLineEdit>(m_window.get(), "txtSetTexture")->setText(QStringLiteral("shared.tga"));
        control<QAbstractButton>(m_window.get(), "btnSetTexture")->click();
        QTRY_COMPARE(model()->pending(), 0);
        QCOMPARE(cell(crate, ObjectTableModel::TextureMap), QStringLiteral("shared.tga (not found)"));
        QCOMPARE(cell(barrel, ObjectTableModel::TextureMap), QStringLiteral("shared.tga (not found)"));
        QCOMPARE(cell(rock, ObjectTableModel::TextureMap), QStringLiteral("missing.tga (not found)"));

        control<QLineEdit>(m_window.get(), "txtSetColorKey")->setText(QStringLiteral("1,2"));
        control<QAbstractButton>(m_window.get(), "btnSetColorKey")->click();
        QCOMPARE(m_script->takeMessages(),
                 QStringList({"the colorkey column takes three channels of one to three digits, as R,G,B "
                              "(not \"1,2\")"}));
        QCOMPARE(cell(crate, ObjectTableModel::ColorKey), QStringLiteral("10,200,30"));
        control<QCheckBox>(m_window.get(), "chkSetColorKey")->setChecked(false);
        control<QAbstractButton>(m_window.get(), "btnSetColorKey")->click();
        QTRY_COMPARE(model()->pending(), 0);
        QCOMPARE(cell(crate, ObjectTableModel::ColorKey), QStringLiteral("off"));
        QCOMPARE(cell(rock, ObjectTableModel::ColorKey), QStringLiteral("255,0,255"));

        // F2 edits the current cell; Delete gives the selected rows their own value again.
        select({crate}, ObjectTableModel::AutoLOD);
        QTest::keyClick(table(), Qt::Key_F2);
        auto *editor = table()->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("0.5,x"));
        QTest::keyClick(editor, Qt::Key_Return);
        // The editor commits once the key has been handled.
        QTRY_COMPARE(m_script->messages.size(), 1);
        QVERIFY(m_script->takeMessages().constFirst().startsWith(QLatin1String("the autolod column takes two")));
        QCOMPARE(model()->row(crate).given.autoLOD, std::nullopt);
        QTRY_VERIFY(!table()->viewport()->findChild<QLineEdit *>());
        QTest::keyClick(table(), Qt::Key_F2);
        editor = table()->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("0.5,0.25"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(model()->row(crate).given.autoLOD, QStringLiteral("0.5,0.25"));
        QTRY_COMPARE(model()->pending(), 0);
        QCOMPARE(cell(crate, ObjectTableModel::AutoLOD), QStringLiteral("0.500,0.250"));
        QTest::keyClick(table(), Qt::Key_Delete);
        QTRY_COMPARE(model()->pending(), 0);
        QCOMPARE(model()->row(crate).given.autoLOD, std::nullopt);

        QTest::keyClick(table(), Qt::Key_Space);
        QCOMPARE(model()->tickedRows(), QList<int>({crate}));

        // An SLT file dropped on the rock's row becomes its LOD 1 source.
        QMimeData dropped;
        dropped.setUrls({QUrl::fromLocalFile(path("barrel_lod1.slt"))});
        const QModelIndex target = viewIndex(rock, ObjectTableModel::LOD1);
        QVERIFY(table()->model()->dropMimeData(&dropped, Qt::CopyAction, -1, -1, target));
        QTRY_COMPARE(model()->pending(), 0);
        QCOMPARE(cell(rock, ObjectTableModel::LOD1), QStringLiteral("barrel_lod1.slt"));
        QCOMPARE(cell(rock, ObjectTableModel::Levels), QStringLiteral("2"));

        // Enter asks the main window to open the row.
        QSignalSpy opened(m_window.get(), &ObjectsWindow::openRequested);
        select({rock});
        QTest::keyClick(table(), Qt::Key_Return);
        QCOMPARE(opened.size(), 1);
        const auto request = opened.at(0).at(0).value<slt::Request>();
        QCOMPARE(QDir::cleanPath(request.lod1), QDir::cleanPath(path("barrel_lod1.slt")));
    }

    // A row whose output folder is read-only (for root too: an immutable folder) fails with the
    // reason; its old output stays byte for byte and nothing is left beside it; the others are written.
    void aRowUnderAReadOnlyFolderFailsAndKeepsItsOldOutput()
    {
#ifdef Q_OS_WIN
        QSKIP("a folder's read-only attribute does not stop files being made in it on Windows");
#else
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("locked")));
        const QByteArray old = "old output\r\n";
        QVERIFY(write("locked/crate_final.slt", old));
        std::unique_ptr<mwtest::InodeFlag> immutable;
        const auto writable = QFile::permissions(path("locked"));
        if (mwtest::ignoresPermissions()) {
            MW_QSKIP_WITHOUT(InodeFlags);
            immutable = std::make_unique<mwtest::InodeFlag>(path("locked"), mwtest::InodeFlagKind::Immutable);
            if (!immutable->set())
                QSKIP(immutable->reason().c_str());
        } else {
            QVERIFY(QFile::setPermissions(path("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }
        QVERIFY(open());
        const int crate = rowOf("crate.slt"), barrel = rowOf("barrel.slt");
        QVERIFY(!model()->setValue({crate}, ObjectTableModel::Value::Output, QStringLiteral("locked/crate_final.slt")));

        QVERIFY(buildAll());
        QCOMPARE(model()->row(crate).state, State::Failed);
        QVERIFY2(cell(crate, ObjectTableModel::Status).startsWith(QLatin1String("failed: ")),
                 qPrintable(cell(crate, ObjectTableModel::Status)));
        QCOMPARE(model()->row(barrel).state, State::Written);
        QCOMPARE(readBytes(path("locked/crate_final.slt")), old);
        QCOMPARE(QDir(path("locked")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({"crate_final.slt"}));
        QCOMPARE(control<QLabel>(m_window.get(), "lblSummary")->text(),
                 QStringLiteral("2 written, 0 refused, 1 failed, 0 stopped"));
        if (!immutable)
            QVERIFY(QFile::setPermissions(path("locked"), writable));
#endif
    }

    // A row whose output is another row's source is refused before anything runs; one whose
    // output's folder is a file fails (for root too); the rest are written. The manifest the
    // window saves builds to the same bytes through meshwright-cli batch.
    void buildsRefusesFailsAndSavesTheSameManifest()
    {
        QVERIFY(open());
        const int crate = rowOf("crate.slt"), barrel = rowOf("barrel.slt"), rock = rowOf("rock.slt");
        QVERIFY(write("afile.txt", "not a folder\r\n"));
        QVERIFY(!model()->setValue({rock}, ObjectTableModel::Value::Output, QStringLiteral("crate.slt")));
        QVERIFY(!model()->setValue({barrel}, ObjectTableModel::Value::Output, QStringLiteral("afile.txt/barrel.slt")));
        const QByteArray crateSource = readBytes(path("crate.slt"));

        QVERIFY(buildAll());
        QCOMPARE(model()->row(crate).state, State::Written);
        QCOMPARE(model()->row(rock).state, State::Refused);
        QCOMPARE(model()->row(barrel).state, State::Failed);
        QVERIFY(cell(rock, ObjectTableModel::Status).startsWith(QLatin1String("refused: ")));
        QVERIFY(cell(barrel, ObjectTableModel::Status).startsWith(QLatin1String("failed: ")));
        QCOMPARE(control<QLabel>(m_window.get(), "lblSummary")->text(),
                 QStringLiteral("1 written, 1 refused, 1 failed, 0 stopped"));
        QCOMPARE(readBytes(path("crate.slt")), crateSource);
        const QByteArray built = readBytes(path("crate_final.slt"));
        QVERIFY(built.contains("[LOD 1]"));

        for (const QString &name : {QStringLiteral("objects.csv"), QStringLiteral("objects.jsonl")}) {
            m_script->choose(path(name));
            control<QAbstractButton>(m_window.get(), "btnSaveManifest")->click();
            QVERIFY(QFile::remove(path("crate_final.slt")));
            QProcess cli;
            cli.setWorkingDirectory(m_dir->path());
            cli.start(QStringLiteral(MW_CLI_PATH), {QStringLiteral("batch"), name});
            QVERIFY(cli.waitForFinished(BuildTimeout));
            QCOMPARE(readBytes(path("crate_final.slt")), built);
            QVERIFY(!QFileInfo::exists(path("barrel_final.slt")));
            QCOMPARE(readBytes(path("crate.slt")), crateSource);
        }
        QCOMPARE(m_script->takeMessages(), QStringList());

        // Opened again, the manifest shows the same rows with the same values.
        std::vector<slt::Request> saved;
        for (int i = 0; i < model()->count(); ++i)
            saved.push_back(model()->request(i));
        m_window->openManifest(path("objects.jsonl"));
        QCOMPARE(model()->count(), int(saved.size()));
        // Rows shown anew carry no earlier build's progress.
        QCOMPARE(control<QLabel>(m_window.get(), "lblProgress")->text(), QString());
        QCOMPARE(control<QProgressBar>(m_window.get(), "prgBuild")->value(), 0);
        for (int i = 0; i < model()->count(); ++i) {
            QCOMPARE(model()->request(i).lod0, saved[std::size_t(i)].lod0);
            QCOMPARE(model()->request(i).lod1, saved[std::size_t(i)].lod1);
            QCOMPARE(model()->request(i).output, saved[std::size_t(i)].output);
        }
    }

    // The pairing patterns, sub-folders and the output folder and name are kept for the next
    // window; a pattern that cannot name a file is refused with its reason.
    void keepsItsSettings()
    {
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("sub")));
        QVERIFY(write("sub/tree.slt", lod0Text("Tree", "crate.tga")));
        QVERIFY(write("sub/tree-lo.slt", lod0Text("Tree low", "crate.tga", 1)));
        QVERIFY(open());
        auto *patterns = control<QLineEdit>(m_window.get(), "txtLOD1Patterns");
        patterns->setText(QStringLiteral("low.slt"));
        emit patterns->editingFinished();
        QCOMPARE(m_script->takeMessages().size(), 1);
        patterns->setText(QStringLiteral("NAME-lo.slt; NAME_low.slt"));
        emit patterns->editingFinished();
        control<QCheckBox>(m_window.get(), "chkSubFolders")->setChecked(true);
        QVERIFY(QTest::qWaitFor([this] { return !m_window->scanning() && rowOf("tree.slt") >= 0; }, BuildTimeout));
        QCOMPARE(cell(rowOf("tree.slt"), ObjectTableModel::LOD1), QDir::toNativeSeparators("sub/tree-lo.slt"));
        QCOMPARE(rowOf("barrel_lod1.slt") >= 0, true); // no longer a pattern's name

        select({rowOf("crate.slt")});
        control<QLineEdit>(m_window.get(), "txtOutputFolder")->setText(QStringLiteral("out"));
        control<QLineEdit>(m_window.get(), "txtOutputPattern")->setText(QStringLiteral("NAME.done.slt"));
        control<QAbstractButton>(m_window.get(), "btnSetOutput")->click();
        QCOMPARE(cell(rowOf("crate.slt"), ObjectTableModel::Output), QDir::toNativeSeparators("out/crate.done.slt"));
        QCOMPARE(cell(rowOf("rock.slt"), ObjectTableModel::Output), QStringLiteral("rock_final.slt"));
        table()->setColumnWidth(ObjectTableModel::Findings, 333);
        m_window.reset();

        m_window = std::make_unique<ObjectsWindow>();
        QCOMPARE(control<QLineEdit>(m_window.get(), "txtLOD1Patterns")->text(),
                 QStringLiteral("NAME-lo.slt; NAME_low.slt"));
        QVERIFY(control<QCheckBox>(m_window.get(), "chkSubFolders")->isChecked());
        QCOMPARE(control<QLineEdit>(m_window.get(), "txtOutputPattern")->text(), QStringLiteral("NAME.done.slt"));
        QCOMPARE(QDir::fromNativeSeparators(control<QLineEdit>(m_window.get(), "txtOutputFolder")->text()),
                 QDir::cleanPath(path("out")));
        QCOMPARE(table()->columnWidth(ObjectTableModel::Findings), 333);
        // An earlier build's output in that folder, below the one listed, is no object of its own.
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("out")));
        QVERIFY(write("out/crate.done.slt", lod0Text("Crate", "crate.tga")));
        m_script->choose(m_dir->path());
        control<QAbstractButton>(m_window.get(), "btnOpenFolder")->click();
        QCOMPARE(m_script->requests.back().initDir, m_dir->path());
        QVERIFY(QTest::qWaitFor([this] { return !m_window->scanning() && model()->count() > 0; }, BuildTimeout));
        QCOMPARE(cell(rowOf("rock.slt"), ObjectTableModel::Output), QDir::toNativeSeparators("out/rock.done.slt"));
        QCOMPARE(rowOf("crate.done.slt"), -1);
    }

    // Cancelled while a row is being read: no row is left half published, the rows not done say
    // "stopped" and their old outputs stay as they were; those written are what a whole build
    // writes.
    void cancelMidwayPublishesNothingHalf()
    {
        const QByteArray old = "old output\r\n";
        for (int i = 0; i < 24; ++i) {
            const QString name = QStringLiteral("obj%1").arg(i, 2, 10, QLatin1Char('0'));
            QVERIFY(write(name + QStringLiteral(".slt"), lod0Text(name.toLatin1(), "crate.tga")));
            QVERIFY(write(name + QStringLiteral("_final.slt"), old));
        }
        QVERIFY(open());
        const QStringList before = QDir(m_dir->path()).entryList(QDir::Files);

        // The batch's read of obj12.slt waits until the build was cancelled.
        holdRead("obj12.slt");
        table()->clearSelection();
        QVERIFY(m_window->build());
        QVERIFY(m_held.tryAcquire(1, BuildTimeout));
        // With more than one worker, the others run every other row meanwhile and put what they
        // can in place. Told by the batch's progress, not by the rows shown: rows are reported in
        // their order, so a row the held worker staged before it took obj12 keeps every later one
        // from being shown; nor by reading the outputs: on Windows a reader holds the file it
        // reads, so a reader racing a publish fails that row.
        if (QThread::idealThreadCount() > 1) {
            qint64 processed = 0;
            const auto counting = connect(m_window->findChild<slt::BatchRun *>(), &slt::BatchRun::progress, this,
                                          [&](const slt::BatchProgress &p) { processed = p.processed; });
            QVERIFY(QTest::qWaitFor([&] { return processed >= model()->count() - 1; }, BuildTimeout));
            disconnect(counting);
        }
        // Another list while the rows are built is refused with the reason; the rows stay.
        const int rows = model()->count();
        m_window->openFolder(m_dir->path());
        m_window->openManifest(path("any.csv"));
        const QString busy = QStringLiteral("The rows are being built; open another list once the build is over or cancelled.");
        QCOMPARE(m_script->takeMessages(), QStringList({busy, busy}));
        QCOMPARE(model()->count(), rows);
        QSignalSpy finished(m_window.get(), &ObjectsWindow::buildFinished);
        control<QAbstractButton>(m_window.get(), "btnCancel")->click();
        // The progress that comes while the held row keeps its worker says no rate or time left.
        if (QThread::idealThreadCount() > 1) {
            QSignalSpy progress(m_window->findChild<slt::BatchRun *>(), &slt::BatchRun::progress);
            QVERIFY(progress.wait(BuildTimeout));
            QCOMPARE(control<QLabel>(m_window.get(), "lblProgress")->text(), QStringLiteral("Stopping..."));
        }
        m_release.release();
        QVERIFY(finished.wait(BuildTimeout));
        mw::setSourceReadProbeForTesting({});

        // No temporary is left behind: every file is a source, an old output or a row's output.
        QStringList known = before;
        for (int i = 0; i < model()->count(); ++i)
            known << QFileInfo(model()->request(i).output).fileName();
        for (const QString &file : QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden))
            QVERIFY2(known.contains(file), qPrintable(file));
        std::map<QString, QByteArray> written;
        int stopped = 0;
        for (int i = 0; i < model()->count(); ++i) {
            const slt::Request r = model()->request(i);
            const State state = model()->row(i).state;
            QVERIFY2(state == State::Written || state == State::Stopped, qPrintable(r.lod0));
            if (state == State::Stopped) {
                ++stopped;
                if (QFileInfo(r.lod0).fileName().startsWith(QLatin1String("obj")))
                    QCOMPARE(readBytes(r.output), old);
                else
                    QVERIFY(!QFileInfo::exists(r.output));
                QCOMPARE(cell(i, ObjectTableModel::Status), QStringLiteral("stopped"));
            } else {
                written[r.output] = readBytes(r.output);
            }
        }
        QVERIFY(model()->row(rowOf("obj12.slt")).state == State::Stopped);
        QCOMPARE(control<QLabel>(m_window.get(), "lblSummary")->text(),
                 QStringLiteral("%1 written, 0 refused, 0 failed, %2 stopped")
                     .arg(model()->count() - stopped)
                     .arg(stopped));
        // The bar keeps the rows done, and the line says the build stopped, not that it is done.
        const auto *bar = control<QProgressBar>(m_window.get(), "prgBuild");
        QCOMPARE(bar->value(), model()->count() - stopped);
        QVERIFY2(bar->text().startsWith(QStringLiteral("%1 of %2 row").arg(model()->count() - stopped).arg(model()->count())),
                 qPrintable(bar->text()));
        const QString said = control<QLabel>(m_window.get(), "lblProgress")->text();
        QVERIFY2(said.startsWith(QLatin1String("Stopped after ")), qPrintable(said));

        QVERIFY(buildAll());
        for (const auto &[output, bytes] : written)
            QCOMPARE(readBytes(output), bytes);
        QVERIFY(readBytes(path("obj12_final.slt")) != old);
    }

    // Columns of numbers sort as numbers, the tick column by its ticks, names ignoring case.
    void sortsNumbersAsNumbers()
    {
        QVERIFY(write("Zed.slt", lod0Text("Zed", "crate.tga")));
        QVERIFY(open());
        QCOMPARE(paths(), QStringList({"barrel.slt", "crate.slt", "rock.slt", "Zed.slt"}));
        const int crate = rowOf("crate.slt"), barrel = rowOf("barrel.slt"), rock = rowOf("rock.slt");
        QVERIFY(!model()->setValue({crate}, ObjectTableModel::Value::AutoLOD, QStringLiteral("10,2")));
        QVERIFY(!model()->setValue({barrel}, ObjectTableModel::Value::AutoLOD, QStringLiteral("9.5,2")));
        QVERIFY(QTest::qWaitFor([this] { return model()->pending() == 0; }, BuildTimeout));
        table()->sortByColumn(ObjectTableModel::AutoLOD, Qt::DescendingOrder);
        QCOMPARE(paths().mid(0, 2), QStringList({"crate.slt", "barrel.slt"}));
        table()->sortByColumn(ObjectTableModel::Levels, Qt::DescendingOrder);
        const QStringList twoLevels = paths().mid(0, 2);
        QCOMPARE(QSet<QString>(twoLevels.cbegin(), twoLevels.cend()), QSet<QString>({"crate.slt", "barrel.slt"}));
        model()->setTicked({rock}, true);
        table()->sortByColumn(ObjectTableModel::Tick, Qt::DescendingOrder);
        QCOMPARE(paths().first(), QStringLiteral("rock.slt"));
    }

    // A listing asked for replaces the rows shown: no build of them starts until it is in, so no
    // outcome lands on a row of the new listing.
    void noBuildWhileAListingComesIn()
    {
        QVERIFY(open());
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("one")));
        QVERIFY(write("one/single.slt", lod0Text("Single", "crate.tga")));
        QSignalSpy listed(m_window.get(), &ObjectsWindow::listed);
        m_window->openFolder(path(QStringLiteral("one")));
        QVERIFY(m_window->scanning());
        QVERIFY(!m_window->build());
        QVERIFY(!control<QAbstractButton>(m_window.get(), "btnBuild")->isEnabled());
        QVERIFY(listed.wait(BuildTimeout));
        QVERIFY(control<QAbstractButton>(m_window.get(), "btnBuild")->isEnabled());
        QCOMPARE(model()->count(), 1);
        QVERIFY(QTest::qWaitFor([this] { return model()->pending() == 0; }, BuildTimeout));
        QVERIFY(buildAll());
        QCOMPARE(model()->row(0).state, State::Written);
        QVERIFY(!QFileInfo::exists(path("crate_final.slt")));
    }

    // Counted texts take the plural form of the window's language, its numbers are written as it
    // writes them, and the tick column is as wide as its title there.
    void countsAndTitlesInTheWindowsLanguage()
    {
        const QStringList folders{QStringLiteral(MW_TRANSLATIONS_FOLDER)};
        struct Case {
            const char *language, *rows, *oneRow, *summary, *bar, *done;
        };
        const Case cases[] = {
            {"en", "3 rows", "1 row", "1 written, 0 refused, 0 failed, 0 stopped", "1 of 1 row", "^Done in \\d+\\.\\d s$"},
            {"de", "3 Zeilen", "1 Zeile", "1 geschrieben, 0 abgelehnt, 0 fehlgeschlagen, 0 abgebrochen", "1 von 1 Zeile",
             "^Fertig in \\d+,\\d s$"},
        };
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("one")));
        QVERIFY(write("one/single.slt", lod0Text("Single", "crate.tga")));
        for (const Case &c : cases) {
            QVERIFY(mw::installTranslations(QLatin1String(c.language), folders));
            QVERIFY(open());
            const auto *listing = control<QLabel>(m_window.get(), "lblListing");
            QCOMPARE(listing->text(), QLatin1String(c.rows));
            const QHeaderView *header = table()->horizontalHeader();
            const QString tickTitle = model()->headerData(ObjectTableModel::Tick, Qt::Horizontal).toString();
            QVERIFY2(header->sectionSize(ObjectTableModel::Tick) >= header->sectionSizeHint(ObjectTableModel::Tick)
                         && header->sectionSize(ObjectTableModel::Tick) > header->fontMetrics().horizontalAdvance(tickTitle),
                     qPrintable(tickTitle));

            QSignalSpy listed(m_window.get(), &ObjectsWindow::listed);
            m_window->openFolder(path(QStringLiteral("one")));
            QVERIFY(listed.wait(BuildTimeout));
            QVERIFY(QTest::qWaitFor([this] { return model()->pending() == 0; }, BuildTimeout));
            QCOMPARE(listing->text(), QLatin1String(c.oneRow));
            QVERIFY(buildAll());
            QCOMPARE(control<QLabel>(m_window.get(), "lblSummary")->text(), QLatin1String(c.summary));
            QCOMPARE(control<QProgressBar>(m_window.get(), "prgBuild")->text(), QLatin1String(c.bar));
            const QString done = control<QLabel>(m_window.get(), "lblProgress")->text();
            QVERIFY2(QRegularExpression(QLatin1String(c.done)).match(done).hasMatch(), qPrintable(done));
            m_window.reset();
            QVERIFY(QFile::remove(path(QStringLiteral("one/single_final.slt"))));
        }
        mw::installTranslations(QStringLiteral("en"), {});
    }

    // The whole flow from the keyboard alone, every key going where the focus is: the folder opened
    // by its access key, Tab through every control once in the order they are seen, Space ticks
    // the current row, F2 edits a cell and Escape leaves it, Delete gives the row its own value
    // again, Enter asks to open the row, Build and Cancel by their keys, Escape closes the window.
    void keyboardAloneFromFolderToSummary()
    {
        m_window = std::make_unique<ObjectsWindow>();
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));

        // No access key is given twice; each goes to its control.
        QMap<QChar, QStringList> keys;
        for (QWidget *w : m_window->findChildren<QWidget *>()) {
            QString text;
            if (auto *button = qobject_cast<QAbstractButton *>(w))
                text = button->text();
            else if (auto *label = qobject_cast<QLabel *>(w); label && label->buddy())
                text = label->text();
            else if (auto *group = qobject_cast<QGroupBox *>(w))
                text = group->title();
            const int at = QString(text).replace(QLatin1String("&&"), QLatin1String("__")).indexOf(QLatin1Char('&'));
            if (at >= 0 && at + 1 < text.size())
                keys[text.at(at + 1).toLower()] << w->objectName();
        }
        for (auto k = keys.cbegin(); k != keys.cend(); ++k)
            QVERIFY2(k.value().size() == 1, qPrintable(QStringLiteral("&%1: %2").arg(k.key(), k.value().join(", "))));
        QVERIFY(keys.size() >= 15);

        m_script->choose(m_dir->path());
        press(Qt::Key_F, Qt::AltModifier);
        QVERIFY(QTest::qWaitFor(
            [this] { return !m_window->scanning() && model()->count() == 3 && model()->pending() == 0; },
            BuildTimeout));
        press(Qt::Key_I, Qt::AltModifier);
        QCOMPARE(focused(), QStringLiteral("txtFilter"));

        // Tab: the buttons above, the filter, the table, the values for the selected rows, Build.
        const QStringList order = {
            "btnOpenFolder",   "btnOpenManifest",     "btnSaveManifest", "chkSubFolders",  "txtFilter",
            "chkProblems",     "txtLOD1Patterns",     "tblObjects",      "txtSetTexture",  "btnBrowseSetTexture",
            "btnSetTexture",   "btnOwnTexture",       "chkSetColorKey",  "txtSetColorKey", "btnEyedropper",
            "btnSetColorKey",  "btnOwnColorKey",      "txtSetAutoLOD",   "btnSetAutoLOD",  "btnOwnAutoLOD",
            "btnBrowseLOD1",   "btnNoLOD1",           "btnOwnLOD1",      "txtOutputFolder", "txtOutputPattern",
            "btnBrowseOutputFolder", "btnSetOutput",  "btnOwnOutput",    "btnBuild"};
        control<QAbstractButton>(m_window.get(), "btnOpenFolder")->setFocus(Qt::TabFocusReason);
        QStringList chain = {focused()};
        for (int i = 0; i < order.size(); ++i) {
            press(Qt::Key_Tab);
            chain << focused();
        }
        QCOMPARE(chain, order + QStringList{order.first()});
        // Nothing else takes the focus.
        for (QWidget *w : m_window->findChildren<QWidget *>())
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(m_window.get()) && w->isEnabled()
                && w->parent() != table() && !w->objectName().startsWith(QLatin1String("qt_")))
                QVERIFY2(order.contains(w->objectName()), qPrintable(w->objectName()));

        // Into the table: its first row is the current one, and Space ticks it.
        control<QWidget>(m_window.get(), "txtLOD1Patterns")->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Tab);
        QCOMPARE(focused(), QStringLiteral("tblObjects"));
        const int first = sourceRowOf(table()->currentIndex());
        QVERIFY(first >= 0);
        press(Qt::Key_Space);
        QCOMPARE(model()->tickedRows(), QList<int>({first}));
        // A screen reader hears the tick in words, as it does the other cells' text.
        QAccessibleInterface *cells = QAccessible::queryAccessibleInterface(table());
        QVERIFY(cells && cells->tableInterface());
        const auto cellText = [&](int column) {
            const QModelIndex at = table()->currentIndex();
            return cells->tableInterface()->cellAt(at.row(), column)->text(QAccessible::Name);
        };
        QCOMPARE(cellText(ObjectTableModel::Tick), QStringLiteral("ticked"));
        press(Qt::Key_Space);
        QCOMPARE(model()->tickedRows(), QList<int>());
        QCOMPARE(cellText(ObjectTableModel::Tick), QStringLiteral("not ticked"));
        // Down to the crate, along to its AutoLOD cell; F2 edits it, Escape leaves it as it was.
        while (sourceRowOf(table()->currentIndex()) != rowOf("crate.slt"))
            press(Qt::Key_Down);
        while (table()->currentIndex().column() < ObjectTableModel::AutoLOD)
            press(Qt::Key_Right);
        QCOMPARE(table()->currentIndex().column(), int(ObjectTableModel::AutoLOD));
        const int crate = rowOf("crate.slt");
        press(Qt::Key_F2);
        QVERIFY(table()->viewport()->findChild<QLineEdit *>());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("9"));
        press(Qt::Key_Escape);
        QTRY_VERIFY(!table()->viewport()->findChild<QLineEdit *>());
        QVERIFY(m_window->isVisible());
        QCOMPARE(model()->row(crate).given.autoLOD, std::nullopt);
        QCOMPARE(focused(), QStringLiteral("tblObjects"));
        press(Qt::Key_F2);
        QApplication::focusWidget()->setProperty("text", QString());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("0.5,0.25"));
        press(Qt::Key_Return);
        QTRY_COMPARE(model()->row(crate).given.autoLOD, QStringLiteral("0.5,0.25"));
        QTRY_COMPARE(focused(), QStringLiteral("tblObjects"));
        QTRY_COMPARE(model()->pending(), 0);
        // Ctrl+Space takes the row out of the selection; Delete and Space then go to the current row.
        QVERIFY(table()->selectionModel()->isRowSelected(table()->currentIndex().row(), QModelIndex()));
        press(Qt::Key_Space, Qt::ControlModifier);
        QVERIFY(!table()->selectionModel()->hasSelection());
        QCOMPARE(model()->tickedRows(), QList<int>());
        press(Qt::Key_Delete);
        QTRY_COMPARE(model()->pending(), 0);
        QCOMPARE(model()->row(crate).given.autoLOD, std::nullopt);
        press(Qt::Key_Space);
        QCOMPARE(model()->tickedRows(), QList<int>({crate}));
        // Enter asks the main window to open the current row.
        QSignalSpy opened(m_window.get(), &ObjectsWindow::openRequested);
        press(Qt::Key_Return);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.at(0).at(0).value<slt::Request>().lod0, model()->row(crate).given.lod0);
        QVERIFY(m_window->isVisible());

        // Build and Cancel by their keys, from the table; then Space on Build, whose focus goes to
        // Cancel while it runs and back when it ends.
        QSignalSpy finished(m_window.get(), &ObjectsWindow::buildFinished);
        holdRead("crate.slt");
        press(Qt::Key_U, Qt::AltModifier);
        QVERIFY(QTest::qWaitFor([this] { return m_held.tryAcquire(); }, BuildTimeout));
        press(Qt::Key_L, Qt::AltModifier);
        // An access key shows its button pressed and clicks it a moment later.
        auto *cancel = control<QAbstractButton>(m_window.get(), "btnCancel");
        QVERIFY(cancel->isDown());
        QTRY_VERIFY(!cancel->isDown());
        // The batch goes on telling its progress while the held row waits; the line says it stops.
        int told = 0;
        connect(m_window->findChild<slt::BatchRun *>(), &slt::BatchRun::progress, m_window.get(),
                [&told] { ++told; }, Qt::QueuedConnection);
        QTRY_VERIFY(told >= 2);
        QCOMPARE(control<QLabel>(m_window.get(), "lblProgress")->text(), QStringLiteral("Stopping..."));
        m_release.release();
        QVERIFY(finished.wait(BuildTimeout));
        QCOMPARE(model()->row(crate).state, State::Stopped);
        QCOMPARE(focused(), QStringLiteral("tblObjects"));
        for (int i = 0; i < order.size() && focused() != QLatin1String("btnBuild"); ++i)
            press(Qt::Key_Tab);
        holdRead("crate.slt");
        press(Qt::Key_Space);
        QVERIFY(QTest::qWaitFor([this] { return m_held.tryAcquire(); }, BuildTimeout));
        QCOMPARE(focused(), QStringLiteral("btnCancel"));
        press(Qt::Key_Space);
        m_release.release();
        QVERIFY(finished.wait(BuildTimeout));
        QCOMPARE(model()->row(crate).state, State::Stopped);
        QCOMPARE(focused(), QStringLiteral("btnBuild"));
        mw::setSourceReadProbeForTesting({});
        press(Qt::Key_Space);
        QVERIFY(finished.wait(BuildTimeout));
        QCOMPARE(model()->row(crate).state, State::Written);
        QCOMPARE(control<QLabel>(m_window.get(), "lblSummary")->text(),
                 QStringLiteral("1 written, 0 refused, 0 failed, 0 stopped"));
        QCOMPARE(focused(), QStringLiteral("btnBuild"));
        QCOMPARE(m_script->takeMessages(), QStringList());

        press(Qt::Key_Escape);
        QVERIFY(!m_window->isVisible());
    }

    // The rows in sight are checked before the others, also where the view's order or filter
    // scatters them over the listing.
    void rowsInSightAreCheckedFirst()
    {
        // One thread, held at first: the rows' batches wait in the pool's queue and run in turn.
        QThreadPool *pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        pool->setMaxThreadCount(1);
        QSemaphore go;
        pool->start([&go] { go.acquire(); });
        const auto restore = qScopeGuard([&] {
            go.release();
            pool->waitForDone();
            pool->setMaxThreadCount(threads);
        });
        ObjectTableModel objects;
        QList<int> order;
        connect(&objects, &QAbstractItemModel::dataChanged, this, [&](const QModelIndex &from, const QModelIndex &to) {
            for (int r = from.row(); r <= to.row(); ++r)
                if (objects.row(r).facts)
                    order << r;
        });
        // Rows that are refused at once: no file is there.
        std::vector<slt::FoundObject> found;
        const int rows = 4000;
        for (int i = 0; i < rows; ++i)
            found.push_back({path(QStringLiteral("none/o%1.slt").arg(i, 4, 10, QLatin1Char('0'))), QString()});
        objects.setObjects(found, QString(), QString::fromLatin1(slt::DefaultOutputPattern));
        // In sight, as a view sorted another way shows them: every tenth row near the end.
        QList<int> inSight;
        for (int k = 0; k < 8; ++k)
            inSight << rows - 1 - 10 * k;
        objects.prefer(inSight);
        go.release();
        QVERIFY(QTest::qWaitFor([&] { return objects.pending() == 0; }, BuildTimeout));
        QCOMPARE(order.size(), rows);
        // Each comes before the rows between them and before those listed ahead of them.
        for (int r : inSight) {
            QVERIFY2(order.indexOf(r) < order.indexOf(rows - 70), qPrintable(QString::number(r)));
            QVERIFY2(order.indexOf(r) < order.indexOf(rows - 200), qPrintable(QString::number(r)));
        }
    }

private:
    QString path(const QString &name) const { return QDir(m_dir->path()).filePath(name); }
    bool write(const QString &name, const QByteArray &bytes) const { return writeBytes(path(name), bytes); }

    // The window on the folder, every row checked.
    bool open()
    {
        m_window = std::make_unique<ObjectsWindow>();
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            return false;
        m_script->choose(m_dir->path());
        control<QAbstractButton>(m_window.get(), "btnOpenFolder")->click();
        return QTest::qWaitFor(
            [this] { return !m_window->scanning() && model()->count() > 0 && model()->pending() == 0; }, BuildTimeout);
    }
    bool buildAll()
    {
        QSignalSpy finished(m_window.get(), &ObjectsWindow::buildFinished);
        table()->clearSelection();
        control<QAbstractButton>(m_window.get(), "btnBuild")->click();
        return finished.wait(BuildTimeout);
    }
    // The build's read of that source waits in m_held until m_release is released.
    void holdRead(const char *name)
    {
        m_armed = true;
        const QString ending = QLatin1String(name);
        mw::setSourceReadProbeForTesting({0, [this, ending](const QString &p, qint64) {
                                              if (p.endsWith(ending) && m_armed.exchange(false)) {
                                                  m_held.release();
                                                  m_release.tryAcquire(1, BuildTimeout);
                                              }
                                          }});
    }
    // A key as the keyboard types it: to the control with the focus.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : m_window.get();
        QTest::keyClick(target, key, modifiers);
    }
    QString focused() const
    {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    }
    int sourceRowOf(const QModelIndex &viewIndex) const
    {
        return static_cast<QSortFilterProxyModel *>(table()->model())->mapToSource(viewIndex).row();
    }
    ObjectTableModel *model() const { return m_window->objects(); }
    QTableView *table() const { return m_window->table(); }
    QStringList paths() const
    {
        QStringList out;
        for (int v = 0; v < table()->model()->rowCount(); ++v)
            out << table()->model()->index(v, ObjectTableModel::Path).data().toString();
        return out;
    }
    int rowOf(const QString &name) const
    {
        for (int i = 0; i < model()->count(); ++i)
            if (QFileInfo(model()->row(i).given.lod0).fileName() == name)
                return i;
        return -1;
    }
    QString cell(int row, int column) const { return model()->index(row, column).data().toString(); }
    QModelIndex viewIndex(int row, int column) const
    {
        auto *proxy = static_cast<QSortFilterProxyModel *>(table()->model());
        return proxy->mapFromSource(model()->index(row, column));
    }
    void select(const QList<int> &rows, int column = ObjectTableModel::Path)
    {
        table()->clearSelection();
        for (int row : rows)
            table()->selectionModel()->select(viewIndex(row, column),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        table()->selectionModel()->setCurrentIndex(viewIndex(rows.first(), column), QItemSelectionModel::NoUpdate);
        table()->setFocus();
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Script> m_script;
    std::unique_ptr<ObjectsWindow> m_window;
    std::atomic<bool> m_armed{false};
    QSemaphore m_held, m_release;
};

MW_GUI_TEST_MAIN(TestObjects)
#include "tst_objects.moc"
