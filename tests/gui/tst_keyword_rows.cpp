// Every plain keyword row reaches every front end: its field in the main window (placed,
// described, in the tab order, enabled once a LOD 0 source is open, showing the model's value
// and setting it), its option in the commands' help and on their command lines, its manifest
// column, its info field as text and as JSON, and its lines in the help page and the manual page.
// A Shininess row the program does not have walks beside the program's own, so that a new row is
// seen to reach them all from its row alone.

#include "GuiTest.h"

#include "cli/Documents.h"
#include "object/Keywords.h"
#include "support/InProcessCli.h"
#include "ui/Controls.h"
#include "ui/frmMeshwright.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

using namespace guitest;
using mwui::frmMeshwright;

namespace {

const slt::PlainKeyword Shininess = {
    "Shininess", slt::MaterialSection, slt::KeyRule::InSection, slt::KeywordType::Number, "shininess",
    "shininess", "N", "the material's shininess to write.", "UpdateShininessLOD0", "ReadShininess", nullptr,
    slt::TextureMapKeyword, nullptr, nullptr,
    {"txtShininess", 1560, 2940, 1095, 360, 12, 0, "The shininess of your object", "Shininess",
     "The shininess written into the object's material", "lblShininess", "Shininess:", 360, 1740, 975, 255}};

// Made before anything reads the rows, the command descriptions included, and kept as long as
// they are: the commands describe themselves once. Where the program has a Shininess row of its
// own, that is the one walked.
const slt::ScopedExtraKeywords WithShininess({Shininess});

// What the fixture holds for each row and what is given instead.
struct Values {
    const char *name;
    QString inFile;
    QString given;
};
const Values RowValues[] = {
    {"TextureMap", QStringLiteral("old_crate.tga"), QStringLiteral("crate.tga")},
    {"Shininess", QStringLiteral("0.5"), QStringLiteral("0.7")},
};

const Values *valuesOf(const slt::PlainKeyword &row)
{
    for (const Values &v : RowValues)
        if (QByteArrayView(v.name) == QByteArrayView(row.name))
            return &v;
    return nullptr;
}

using mwtest::Ran;
using mwtest::runCli;

} // namespace

class TestKeywordRows : public QObject {
    Q_OBJECT

    // A test's data: one row a keyword.
    static void everyRow()
    {
        QTest::addColumn<QByteArray>("name");
        for (const slt::PlainKeyword &row : slt::plainKeywords())
            QTest::newRow(row.name) << QByteArray(row.name);
    }

private slots:
    // The window: made from the row, enabled with LOD 0, bound both ways.
    void window_data() { everyRow(); }
    void window()
    {
        QFETCH(QByteArray, name);
        const slt::PlainKeyword &row = *slt::plainKeyword(name);
        const Values *values = valuesOf(row);
        QVERIFY2(values, "every row has its values in this test");
        const slt::KeywordField &f = row.field;
        Workspace files;
        frmMeshwright window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        auto *field = control<QLineEdit>(&window, QLatin1String(f.objectName));
        QCOMPARE(field->parentWidget(), &window);
        QCOMPARE(field->geometry(), QRect(mwui::twips(field, f.left), mwui::twips(field, f.top),
                                          mwui::twips(field, f.width), mwui::twips(field, f.height)));
        QCOMPARE(field->toolTip(), QString::fromLatin1(f.tooltip));
        QCOMPARE(field->accessibleName(), QString::fromLatin1(f.accessibleName));
        QCOMPARE(field->accessibleDescription(), QString::fromLatin1(f.accessibleDescription));
        QVERIFY(field->focusPolicy() & Qt::TabFocus);
        QVERIFY(!field->isEnabled());
        QLabel *caption = nullptr;
        if (f.captionName) {
            caption = control<QLabel>(&window, QLatin1String(f.captionName));
            QCOMPARE(caption->text(), QString::fromLatin1(f.caption));
            QCOMPARE(caption->buddy(), field);
            QVERIFY(!caption->isEnabled());
        }
        // In the tab order at its number, after the LOD 0 path (11) and before the colour key (17).
        QWidget *w = control<QLineEdit>(&window, "txtFilePathLOD0");
        QStringList chain;
        for (int n = 0; n < 40 && w; ++n, w = w->nextInFocusChain())
            if (w->focusPolicy() & Qt::TabFocus)
                chain << w->objectName();
        QVERIFY2(chain.contains(QLatin1String(f.objectName)), qPrintable(chain.join(' ')));
        if (f.tab > 11 && f.tab < 17)
            QVERIFY(chain.indexOf(QLatin1String(f.objectName)) < chain.indexOf(QStringLiteral("mskColorKey0")));

        // Model to field: the file's value, once the LOD 0 source is open.
        window.openFile(files.copy(QStringLiteral("crate_lod0.slt")));
        QVERIFY(window.model().hasLOD0());
        QVERIFY(field->isEnabled());
        if (caption)
            QVERIFY(caption->isEnabled());
        QCOMPARE(field->text(), values->inFile);
        window.model().setPlainValue(row, values->given.toLatin1());
        QCOMPARE(field->text(), values->given);
        // Field to model: what is typed is the model's.
        field->clear();
        QTest::keyClicks(field, values->inFile);
        QCOMPARE(QString::fromLatin1(window.model().plainValue(row)), values->inFile);
    }

    // The command line: the option in the help of the commands that take it, and given, in the
    // output; the manifest's column likewise; the info field as text and JSON.
    void commandLine_data() { everyRow(); }
    void commandLine()
    {
        QFETCH(QByteArray, name);
        const slt::PlainKeyword &row = *slt::plainKeyword(name);
        const Values *values = valuesOf(row);
        QVERIFY(values);
        const QString option = QStringLiteral("--") + QLatin1String(row.option);
        const QString column = QLatin1String(row.option);
        const QByteArray written = QByteArray(row.name) + '=' + values->given.toLatin1() + "\r\n";
        const QString lod0 = m_files.copy(QStringLiteral("crate_lod0.slt"));

        for (const char *command : {"build", "check"}) {
            const QByteArray help = runCli({QStringLiteral("help"), QLatin1String(command)}).out.simplified();
            QVERIFY2(help.contains(option.toLatin1() + ' ' + row.valueName), help.constData());
        }
        const QString file = QString::fromLatin1(name);
        const QString out = m_files.path(file + QStringLiteral(".slt"));
        Ran r = runCli({QStringLiteral("build"), lod0, QStringLiteral("-o"), out, option, values->given});
        QVERIFY2(r.status == 0, r.err.constData());
        QVERIFY(readBytes(out).contains(written));

        const QByteArray batchHelp = runCli({QStringLiteral("help"), QStringLiteral("batch")}).out.simplified();
        QVERIFY2(batchHelp.contains(' ' + column.toLatin1() + ','), batchHelp.constData());
        const QString manifest = m_files.path(file + QStringLiteral(".csv"));
        const QString rowOut = m_files.path(file + QStringLiteral("-row.slt"));
        QVERIFY(writeBytes(manifest, QStringLiteral("lod0,%1,output\n\"%2\",%3,\"%4\"\n")
                                         .arg(column, lod0, values->given, rowOut)
                                         .toUtf8()));
        r = runCli({QStringLiteral("batch"), manifest, QStringLiteral("-q")});
        QVERIFY2(r.status == 0, r.err.constData());
        QVERIFY(readBytes(rowOut).contains(written));

        r = runCli({QStringLiteral("info"), lod0});
        QVERIFY2(r.out.contains(QByteArray(row.name) + ": " + values->inFile.toLatin1() + '\n'), r.out.constData());
        r = runCli({QStringLiteral("info"), lod0, QStringLiteral("--json")});
        const QJsonObject record = QJsonDocument::fromJson(r.out).object();
        QCOMPARE(record.value(QLatin1String(row.jsonField)).toString(), values->inFile);
        const QByteArray infoHelp = runCli({QStringLiteral("help"), QStringLiteral("info")}).out.simplified();
        QVERIFY2(infoHelp.contains(' ' + QByteArray(row.jsonField) + " the " + row.name + " of [" + row.section + ']'),
                 infoHelp.constData());
    }

    // The documents made from the descriptions: the help page and the manual page.
    void documents_data() { everyRow(); }
    void documents()
    {
        QFETCH(QByteArray, name);
        const slt::PlainKeyword &row = *slt::plainKeyword(name);
        const QString page = cli::helpPageSection();
        QVERIFY(page.contains(QStringLiteral("<code>--%1 %2</code>").arg(QLatin1String(row.option),
                                                                           QLatin1String(row.valueName))));
        QVERIFY(page.contains(QStringLiteral("<code>%1</code>").arg(QLatin1String(row.jsonField))));
        QVERIFY(cli::manPage().contains(QLatin1String(row.option)));
        QVERIFY(cli::bashCompletion().contains(QStringLiteral("--") + QLatin1String(row.option)));
    }

private:
    Workspace m_files;
};

MW_GUI_TEST_MAIN(TestKeywordRows)

#include "tst_keyword_rows.moc"
