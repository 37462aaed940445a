// Requests written as a manifest: readManifest of the text gives the same requests back, in CSV
// and in JSON lines, whatever the paths and values hold.

#include "jobs/Manifest.h"
#include "format/SourceFiles.h"
#include "object/Keywords.h"
#include "TestSupport.h"

namespace {

using slt::Manifest;
using slt::Request;

// Fields left alone here keep the defaults of Request, and the tests read such a field as "not
// given": the manifest has to leave it out or empty, and reading has to give the default back.
Request request(const QString &lod0, const QString &output)
{
    Request r;
    r.lod0 = lod0;
    r.output = output;
    // expectSame demands Columns of whatever was read, so the requests built here carry the
    // wording that a manifest's reader sets.
    r.wording = Request::Wording::Columns;
    return r;
}

// Uses EXPECT rather than ASSERT throughout, so one run reports every field that differs; the
// trace adds the row's name to each failure. A field added to Request needs a line here, or its
// loss in a round trip goes unnoticed.
void expectSame(const Request &got, const Request &want, const std::string &where)
{
    SCOPED_TRACE(where);
    EXPECT_EQ(got.lod0, want.lod0);
    EXPECT_EQ(got.lod1, want.lod1);
    EXPECT_EQ(got.plain, want.plain);
    EXPECT_EQ(got.colorKey, want.colorKey);
    EXPECT_EQ(got.noColorKey, want.noColorKey);
    EXPECT_EQ(got.autoLOD, want.autoLOD);
    EXPECT_EQ(got.output, want.output);
    EXPECT_EQ(got.wording, Request::Wording::Columns);
}

// Written into a real file and read as `meshwright-cli batch` reads it.
Manifest readBack(const mwtest::TempFolder &dir, const char *name, const QByteArray &text)
{
    Manifest m;
    const mw::Report report = slt::readManifest(dir.write(QString::fromLatin1(name), text), m);
    EXPECT_TRUE(report.isEmpty()) << mwtest::joined(report);
    return m;
}

// The paths need not exist: the tests write the manifest alone, and its rows must still read back
// without a problem. Each row strains something else: quoting, line breaks and non-ASCII text, a
// bare "-", a source outside the folder.
std::vector<Request> awkwardRows(const QString &folder)
{
    std::vector<Request> rows;
    Request a = request(folder + QStringLiteral("/a, b \"c\".slt"), folder + QStringLiteral("/out/a_final.slt"));
    a.lod1 = folder + QStringLiteral("/sub dir/a_low.slt");
    // The spaces at both ends belong to the value, so neither format may trim it; the comma and
    // quotes force CSV to quote and double.
    a.plain.insert(slt::TextureMapKeyword, QStringLiteral(" my \"best\", tex.tga "));
    a.colorKey = QStringLiteral("255,0,255");
    a.autoLOD = QStringLiteral("0.250,0.000");
    rows.push_back(a);
    // Beside the folder, not below it: absolute (with its drive on Windows).
    const QString beside = QDir::cleanPath(folder + QStringLiteral("/.."));
    Request b = request(folder + QStringLiteral("/Kiste \u00e4\u00f6\u00fc \u6728\u7bb1.slt"),
                        beside + QStringLiteral("/elsewhere/b_final.slt"));
    b.noColorKey = true;
    b.autoLOD = QStringLiteral("0.5,0.1");
    // Holds a bare LF and a CRLF in one value: a reader that splits on line ends before it looks
    // at quotes, or turns one line end into the other, fails here.
    b.plain.insert(slt::TextureMapKeyword, QStringLiteral("two\nlines\r\nand \u00e9"));
    rows.push_back(b);
    // Only what is given: every other value is the file's own.
    rows.push_back(request(folder + QStringLiteral("/-"), folder + QStringLiteral("/c.slt")));
    rows.push_back(request(beside + QStringLiteral("/outside/d.slt"), folder + QStringLiteral("/d_final.slt")));
    return rows;
}

TEST(ManifestText, ReadsBackAsTheSameRequests)
{
    const mwtest::TempFolder dir;
    // Paths are compared as text later on, so the folder is brought to its clean form before any
    // row is built from it.
    const QString folder = QDir::cleanPath(dir.path(QString()));
    const std::vector<Request> rows = awkwardRows(folder);
    for (const auto &[format, name] : {std::pair{Manifest::Format::Csv, "rows.csv"},
                                      std::pair{Manifest::Format::JsonLines, "rows.jsonl"}}) {
        // The folder given here is the one readBack writes the file into, so the relative paths in
        // the text resolve to where they started.
        const QByteArray text = slt::manifestText(rows, format, folder);
        const Manifest m = readBack(dir, name, text);
        // Has to stop the test, not just report: the loop below indexes m.rows by the size of
        // rows.
        ASSERT_EQ(m.rows.size(), rows.size()) << text.constData();
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_TRUE(m.rows[i].problem.isEmpty()) << name << ": " << m.rows[i].problem.toStdString();
            expectSame(m.rows[i].request, rows[i], std::string(name) + " row " + std::to_string(i + 1));
        }
        // Below the folder relative, elsewhere absolute; a file named "-" is never standard input.
        EXPECT_TRUE(text.contains("sub dir/a_low.slt")) << text.constData();
        EXPECT_FALSE(text.contains(folder.toUtf8() + "/sub dir")) << text.constData();
        EXPECT_TRUE(text.contains(QDir::cleanPath(folder + QStringLiteral("/../outside/d.slt")).toUtf8()));
        EXPECT_TRUE(text.contains(folder.toUtf8() + "/-"));
    }
    // What the batch runs is what manifestOf gives.
    const Manifest of = slt::manifestOf(rows, folder);
    // No text is involved here, so a difference that shows in this part too comes from manifestOf
    // rather than from writing or parsing.
    ASSERT_EQ(of.rows.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        expectSame(of.rows[i].request, rows[i], "manifestOf row " + std::to_string(i + 1));
}

TEST(ManifestText, CsvHasEveryColumnAndLeavesValuesNotGivenEmpty)
{
    std::vector<Request> rows{request(QStringLiteral("/m/a.slt"), QStringLiteral("/m/a_final.slt"))};
    rows[0].colorKey = QStringLiteral("1,2,3");
    // Empty fields hold the places of lod1, texture and autolod, and the colour key is quoted
    // because its commas would otherwise split it into three columns.
    EXPECT_EQ(slt::manifestText(rows, Manifest::Format::Csv, QStringLiteral("/m")),
              QByteArray("lod0,lod1,texture,colorkey,autolod,output\n"
                         "a.slt,,,\"1,2,3\",,a_final.slt\n"));
    // JSON lines name their values, so those not given are left out instead of written empty.
    EXPECT_EQ(slt::manifestText(rows, Manifest::Format::JsonLines, QStringLiteral("/m")),
              QByteArray("{\"lod0\":\"a.slt\",\"colorkey\":[1,2,3],\"output\":\"a_final.slt\"}\n"));
    // With no rows there is not even a line end.
    EXPECT_EQ(slt::manifestText({}, Manifest::Format::JsonLines, QStringLiteral("/m")), QByteArray());
}

// JSON lines give a value its type where the manifest reads that back as the same text, and keep
// the text where a number would read back otherwise ("0.250" would come back "0.25").
TEST(ManifestText, JsonTypedValuesOnlyWhereTheyReadBackTheSame)
{
    const slt::PlainKeyword shininess{"Shininess", slt::MaterialSection, slt::KeyRule::InSection, slt::KeywordType::Number,
                                      "shininess", "shininess", "VALUE", "a value to write.", "Update", "Read",
                                      nullptr, nullptr, nullptr, nullptr, {}};
    // Copies the number keyword, then changes only its names and type, so the two differ in
    // nothing else that could affect the writing.
    slt::PlainKeyword tint = shininess;
    tint.name = "Tint";
    tint.option = tint.jsonField = "tint";
    tint.type = slt::KeywordType::Colour;
    // Has to live through the loop below, as both writing and parsing need to know the two
    // keywords.
    const slt::ScopedExtraKeywords extra({shininess, tint});
    // A value is typed by whether it survives, not by whether it is sensible: 300 is no valid
    // channel but returns as "300", so it goes into an array, while "007" would return as "7" and
    // stays text. The number 1e-07 is spelt unlike its source, yet must read back as "0.0000001".
    const struct {
        const char *key; // the plain keyword, or the column
        QString value;
        QByteArray written;
    } cases[] = {
        {"Shininess", QStringLiteral("0.7"), "0.7"},
        {"Shininess", QStringLiteral("-2"), "-2"},
        {"Shininess", QStringLiteral("0.0000001"), "1e-07"},
        {"Shininess", QStringLiteral("0.70"), "\"0.70\""},
        {"Shininess", QStringLiteral("+.5"), "\"+.5\""},
        {"Shininess", QStringLiteral("0,7"), "\"0,7\""},
        {"Tint", QStringLiteral("255,0,128"), "[255,0,128]"},
        {"Tint", QStringLiteral("007,0,0"), "\"007,0,0\""},
        {"colorkey", QStringLiteral("300,0,0"), "[300,0,0]"},
        {"colorkey", QStringLiteral("1,2"), "\"1,2\""},
        {"colorkey", QStringLiteral("none"), "false"},
        {"autolod", QStringLiteral("0.5,0.1"), "[0.5,0.1]"},
        {"autolod", QStringLiteral("0.250,0.000"), "\"0.250,0.000\""},
        {"autolod", QStringLiteral("1e3,0"), "\"1e3,0\""},
    };
    for (const auto &c : cases) {
        const std::string name = std::string(c.key) + " " + c.value.toStdString();
        Request r = request(QStringLiteral("/m/a.slt"), QStringLiteral("/m/o.slt"));
        // A QByteArray compares by content; comparing c.key itself with a literal would compare
        // addresses.
        const QByteArray key(c.key);
        if (key == "colorkey") {
            // "none" stands for the flag in this table only; the request's colorKey stays empty
            // and JSON gets false.
            if (c.value == QLatin1String("none"))
                r.noColorKey = true;
            else
                r.colorKey = c.value;
        } else if (key == "autolod") {
            r.autoLOD = c.value;
        } else {
            // Filed under the keyword's name, such as "Tint", not under its JSON field "tint".
            r.plain.insert(key, c.value);
        }
        const QByteArray text = slt::manifestText({r}, Manifest::Format::JsonLines, QStringLiteral("/m"));
        // The closing comma or brace is part of the match, since ":0.7" alone would also be found
        // in ":0.70"; either may follow, depending on whether the value is the last in its object.
        EXPECT_TRUE(text.contains(":" + c.written + ",") || text.contains(":" + c.written + "}"))
            << name << ": " << text.constData();
        Manifest m;
        EXPECT_TRUE(slt::parseManifest(text, QStringLiteral("/m"), Manifest::Format::JsonLines, m).isEmpty());
        ASSERT_EQ(m.rows.size(), 1u) << name;
        // Compares with the text the case began with, which is what proves the typed form loses
        // nothing.
        expectSame(m.rows[0].request, r, name);
    }
}

} // namespace
