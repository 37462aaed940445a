// The shipped catalogues: every entry translated and in use, its placeholders, accelerators and
// outer blanks kept, no accelerator twice in one window, and the compiled catalogue saying what
// the catalogue says. The language choice: the stored one, else the system's, else English.

#include "desktop/Translations.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTranslator>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <vector>

namespace {

struct Entry {
    QString context;
    QString source;
    QString comment;
    QString translation;
    QStringList forms; // a counted text's plural forms; otherwise only translation
    QString type; // "unfinished", "vanished", "obsolete" or ""

    // What the text becomes: each plural form, or the one translation.
    QStringList translations() const { return forms.isEmpty() ? QStringList{translation} : forms; }
};

// The catalogue to read: the shipped one, or the one MW_CATALOGUE_TS names (the shipped one
// brought up to date with the sources, by the test that checks it is).
QString cataloguePath()
{
    const QString given = qEnvironmentVariable("MW_CATALOGUE_TS");
    return given.isEmpty() ? QStringLiteral(MW_GERMAN_TS) : given;
}

std::vector<Entry> readCatalogue(const QString &path, QString *error)
{
    std::vector<Entry> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return entries;
    }
    QXmlStreamReader xml(&file);
    QString context;
    Entry entry;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            entry = Entry{context, {}, {}, {}, {}, {}};
        } else if (xml.name() == QLatin1String("source")) {
            entry.source = xml.readElementText();
        } else if (xml.name() == QLatin1String("comment")) {
            entry.comment = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            entry.type = xml.attributes().value(QLatin1String("type")).toString();
            // Plural forms, one element each; or the text itself.
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isCharacters())
                    entry.translation += xml.text();
                else if (xml.isStartElement() && xml.name() == QLatin1String("numerusform"))
                    entry.forms << xml.readElementText();
                else if (xml.isEndElement() && xml.name() == QLatin1String("translation"))
                    break;
            }
            if (!entry.forms.isEmpty())
                entry.translation = entry.forms.first();
            entries.push_back(entry);
        }
    }
    if (xml.hasError())
        *error = xml.errorString();
    return entries;
}

QStringList placeholders(const QString &text)
{
    static const QRegularExpression marker(QStringLiteral("%L?(?:[1-9]|n)"));
    QStringList out;
    for (auto it = marker.globalMatch(text); it.hasNext();)
        out << it.next().captured();
    out.sort();
    return out;
}

// The letter after the one "&" that marks the accelerator; null when none.
QChar accelerator(const QString &text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text[i + 1].toLower();
    }
    return {};
}

QString leadingBlanks(const QString &t) { return t.left(t.size() - QString(t).remove(QRegularExpression(QStringLiteral("^\\s+"))).size()); }
QString trailingBlanks(const QString &t) { return t.mid(QString(t).remove(QRegularExpression(QStringLiteral("\\s+$"))).size()); }

class Catalogue : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        entries = readCatalogue(cataloguePath(), &error);
        ASSERT_TRUE(error.isEmpty()) << qPrintable(cataloguePath()) << ": " << qPrintable(error);
        ASSERT_GT(entries.size(), 100u) << qPrintable(cataloguePath());
    }
    std::vector<Entry> entries;
};

} // namespace

TEST_F(Catalogue, EveryEntryIsTranslatedAndInUse)
{
    for (const Entry &e : entries) {
        const std::string where = (e.context + QStringLiteral(": ") + e.source).toStdString();
        EXPECT_TRUE(e.type.isEmpty()) << where << " is " << e.type.toStdString();
        for (const QString &t : e.translations())
            EXPECT_FALSE(t.isEmpty()) << where;
    }
}

TEST_F(Catalogue, TranslationsKeepPlaceholdersAcceleratorsAndBlanks)
{
    for (const Entry &e : entries) {
        const std::string where = (e.context + QStringLiteral(": ") + e.source).toStdString();
        for (const QString &t : e.translations()) {
            EXPECT_EQ(placeholders(e.source), placeholders(t)) << where;
            EXPECT_EQ(accelerator(e.source).isNull(), accelerator(t).isNull()) << where;
            EXPECT_EQ(e.source.count(QLatin1Char('\n')), t.count(QLatin1Char('\n'))) << where;
            EXPECT_EQ(leadingBlanks(e.source), leadingBlanks(t)) << where;
            EXPECT_EQ(trailingBlanks(e.source), trailingBlanks(t)) << where;
        }
        // A file dialog's filter keeps its patterns.
        if (e.source.contains(QLatin1Char('|'))) {
            const QStringList s = e.source.split(QLatin1Char('|')), t = e.translation.split(QLatin1Char('|'));
            ASSERT_EQ(s.size(), t.size()) << where;
            for (qsizetype i = 1; i < s.size(); i += 2)
                EXPECT_EQ(s[i], t[i]) << where;
        }
    }
}

// Within one window (its controls, and its context menu) no letter is the accelerator twice.
TEST_F(Catalogue, AcceleratorsAreUniquePerWindow)
{
    for (const char *window :
         {"mwui::frmMeshwright", "mwui::frmAdvancedSettings", "mwui::TextureView", "mwui::ObjectsWindow"}) {
        QSet<QChar> sourceKeys, keys;
        for (const Entry &e : entries) {
            if (e.context != QLatin1String(window) || accelerator(e.source).isNull())
                continue;
            // Texts that stand for one control, with and without its accelerator, count once.
            if (sourceKeys.contains(accelerator(e.source)))
                continue;
            sourceKeys.insert(accelerator(e.source));
            EXPECT_FALSE(keys.contains(accelerator(e.translation)))
                << window << ": " << e.translation.toStdString() << " takes a letter another control has";
            keys.insert(accelerator(e.translation));
        }
    }
}

TEST_F(Catalogue, TheCompiledCatalogueSaysTheSame)
{
    int argc = 1;
    char name[] = "test_catalogue";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QTranslator translator;
    ASSERT_TRUE(translator.load(QStringLiteral(MW_GERMAN_QM)));
    for (const Entry &e : entries) {
        const QByteArray context = e.context.toUtf8(), source = e.source.toUtf8(), comment = e.comment.toUtf8();
        const char *disambiguation = e.comment.isEmpty() ? nullptr : comment.constData();
        if (e.forms.isEmpty()) {
            EXPECT_EQ(translator.translate(context.constData(), source.constData(), disambiguation), e.translation)
                << e.source.toStdString();
            continue;
        }
        // German: the first form for one, the second for any other count.
        for (const int n : {0, 1, 2, 1000})
            EXPECT_EQ(translator.translate(context.constData(), source.constData(), disambiguation, n),
                      e.forms.value(n == 1 ? 0 : 1))
                << e.source.toStdString() << " for " << n;
    }
    // Installed as the program installs it.
    const QFileInfo qm(QStringLiteral(MW_GERMAN_QM));
    ASSERT_TRUE(mw::installTranslations(QStringLiteral("de"), {QStringLiteral("/nonexistent"), qm.absolutePath()}));
    EXPECT_EQ(QCoreApplication::translate("mwui::frmMeshwright", "&Browse"), QStringLiteral("&Auswählen"));
    EXPECT_EQ(QCoreApplication::translate("Errors", "Disk full"), QStringLiteral("Datenträger voll"));
    EXPECT_EQ(QCoreApplication::translate("mwui::ObjectsWindow", "%Ln row(s)", nullptr, 1234), QStringLiteral("1.234 Zeilen"));
    ASSERT_TRUE(mw::installTranslations(QStringLiteral("en"), {qm.absolutePath()}));
    EXPECT_EQ(QCoreApplication::translate("mwui::frmMeshwright", "&Browse"), QStringLiteral("&Browse"));
    // English has the plural forms of its counted texts.
    EXPECT_EQ(QCoreApplication::translate("mwui::ObjectsWindow", "%Ln row(s)", nullptr, 1), QStringLiteral("1 row"));
    EXPECT_EQ(QCoreApplication::translate("mwui::ObjectsWindow", "%Ln row(s)", nullptr, 1234), QStringLiteral("1,234 rows"));
    EXPECT_FALSE(mw::installTranslations(QStringLiteral("de"), {QStringLiteral("/nonexistent")}));
}

// English, the sources' language, has a catalogue of the counted texts only: every one the
// German catalogue has (which holds every text of the sources), with a form for one and one for more.
TEST_F(Catalogue, EnglishHasEveryPluralForm)
{
    QString error;
    const std::vector<Entry> english = readCatalogue(QStringLiteral(MW_ENGLISH_TS), &error);
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    QSet<QString> counted, given;
    for (const Entry &e : entries)
        if (!e.forms.isEmpty())
            counted << e.context + QLatin1Char('|') + e.source;
    for (const Entry &e : english) {
        const std::string where = (e.context + QStringLiteral(": ") + e.source).toStdString();
        EXPECT_TRUE(e.type.isEmpty()) << where << " is " << e.type.toStdString();
        ASSERT_EQ(e.forms.size(), 2) << where;
        for (const QString &form : e.forms)
            EXPECT_EQ(placeholders(e.source), placeholders(form)) << where;
        given << e.context + QLatin1Char('|') + e.source;
    }
    EXPECT_FALSE(counted.isEmpty());
    EXPECT_EQ(given, counted);
}

TEST(Language, StoredChoiceThenSystemThenEnglish)
{
    struct Case {
        const char *stored;
        QStringList system;
        const char *expected;
    };
    const std::vector<Case> cases = {
        {"", {QStringLiteral("de-DE"), QStringLiteral("en-US")}, "de"},
        {"", {QStringLiteral("de_AT")}, "de"},
        {"", {QStringLiteral("fr-FR"), QStringLiteral("de-CH")}, "de"},
        {"", {QStringLiteral("fr-FR"), QStringLiteral("en-GB"), QStringLiteral("de-DE")}, "en"},
        {"", {QStringLiteral("fr-FR")}, "en"},
        {"", {}, "en"},
        {"en", {QStringLiteral("de-DE")}, "en"},
        {"de", {QStringLiteral("en-US")}, "de"},
        {"xx", {QStringLiteral("de-DE")}, "de"}, // a stored language no longer shipped
    };
    for (const Case &c : cases)
        EXPECT_EQ(mw::resolveLanguage(QString::fromLatin1(c.stored), c.system), QString::fromLatin1(c.expected))
            << c.stored << " " << c.system.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(mw::shippedLanguages().contains(QStringLiteral("de")));
}
