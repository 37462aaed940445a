// Batch manifests: CSV with quoting and JSON lines, paths from the manifest's folder, and the
// faults that refuse a manifest or only a row.

#include "jobs/Manifest.h"
#include "object/Keywords.h"
#include "TestSupport.h"

#include <QFile>

namespace {

using slt::Manifest;

// Parses a text that must be readable as a manifest and gives back its rows. A failed EXPECT in
// here does not stop the caller and the manifest comes back as it stands, perhaps without rows, so
// callers assert the number of rows before they index into them. The default folder /m is what
// relative paths are joined to.
Manifest parsed(const QByteArray &text, Manifest::Format format, const QString &folder = QStringLiteral("/m"))
{
    Manifest m;
    // The report holds only faults of the manifest itself. A row's own fault goes into its problem
    // field, so texts with refused rows also pass through here with an empty report.
    const mw::Report report = slt::parseManifest(text, folder, format, m);
    EXPECT_TRUE(report.isEmpty()) << mwtest::joined(report);
    return m;
}

// Reads one CSV text that mixes the forms a table may take: header names in other cases and with a
// blank after them, columns in another order than usual, doubled quotes, a comma and a line feed
// inside quotes, CR LF next to lone LF, and a row shorter than the header.
TEST(Manifest, CsvQuotingColumnsAndPaths)
{
    const Manifest m = parsed("Output , LOD0,lod1,texture,colorkey,autolod\r\n"
                              "out/a.slt,a.slt,/abs/a_low.slt,\"my \"\"best\"\", tex.tga\",\"1,2,3\",\"0.5,0.1\"\r\n"
                              "\r\n"
                              "b_out.slt,  b.slt  ,,\"two\nlines\",none,\n"
                              "c_out.slt,c.slt\n",
                              Manifest::Format::Csv);
    // Has to be an ASSERT: the lines below index rows 0 to 2 and take references into them.
    ASSERT_EQ(m.rows.size(), 3u);
    const slt::Request &a = m.rows[0].request;
    EXPECT_EQ(m.rows[0].number, 1);
    EXPECT_EQ(m.rows[0].line, 2);
    EXPECT_EQ(a.output, QStringLiteral("/m/out/a.slt"));
    EXPECT_EQ(a.lod0, QStringLiteral("/m/a.slt"));
    // An absolute path is kept as it is; only relative ones, the output's among them, get the
    // manifest's folder in front.
    EXPECT_EQ(a.lod1, QStringLiteral("/abs/a_low.slt"));
    // Inside quotes a doubled quote stands for one and a comma does not end the field, so "my
    // ""best"", tex.tga" comes out as my "best", tex.tga.
    EXPECT_EQ(a.plain.value(slt::TextureMapKeyword), QStringLiteral("my \"best\", tex.tga"));
    EXPECT_EQ(a.colorKey, QStringLiteral("1,2,3"));
    EXPECT_EQ(a.autoLOD, QStringLiteral("0.5,0.1"));
    EXPECT_EQ(a.wording, slt::Request::Wording::Columns);
    EXPECT_TRUE(m.rows[0].problem.isEmpty());

    const slt::Request &b = m.rows[1].request;
    EXPECT_EQ(m.rows[1].line, 4); // after the blank line
    // The blanks around the unquoted field are cut off before the folder is joined, or the path
    // would become "/m/  b.slt  ".
    EXPECT_EQ(b.lod0, QStringLiteral("/m/b.slt"));
    EXPECT_TRUE(b.lod1.isEmpty());
    // The parser takes the line feed as part of the value. That no line of an object file can hold
    // it is a matter for requestProblem, which judges the request later.
    EXPECT_EQ(b.plain.value(slt::TextureMapKeyword), QStringLiteral("two\nlines"));
    // The word none sets a flag of its own and leaves colorKey without a value, which keeps
    // "remove the colour key" apart from "not given".
    EXPECT_TRUE(b.noColorKey);
    EXPECT_FALSE(b.colorKey.has_value());
    EXPECT_FALSE(b.autoLOD.has_value());

    // The quoted line end counts; missing trailing fields are values not given.
    EXPECT_EQ(m.rows[2].line, 6);
    EXPECT_EQ(m.rows[2].number, 3);
    EXPECT_FALSE(m.rows[2].request.plain.contains(slt::TextureMapKeyword));
}

// A fault within one row is noted in that row, which keeps its place among the others, so four
// data lines give four rows though three of them cannot run.
TEST(Manifest, RowProblemsLeaveTheOtherRows)
{
    const Manifest m = parsed("lod0,output\n"
                              "a.slt,a_out.slt,extra\n"
                              "-,b_out.slt\n"
                              "c.slt,\n"
                              "d.slt,d_out.slt,\n",
                              Manifest::Format::Csv);
    ASSERT_EQ(m.rows.size(), 4u);
    EXPECT_EQ(m.rows[0].problem, QStringLiteral("the row has 3 fields, the header 2"));
    // A lone - is refused as lod0 with a message of its own and is not joined to the folder as a
    // file name.
    EXPECT_TRUE(m.rows[1].problem.contains(QLatin1String("the lod0 column is -")));
    EXPECT_EQ(m.rows[2].problem, QStringLiteral("no output file is given (the output column is empty)"));
    EXPECT_TRUE(m.rows[3].problem.isEmpty()); // an empty extra field is no fault
}

// Faults in the header or in the quoting refuse the whole text, unlike faults of a row: without a
// sound header no field has a meaning, and a quote left open could swallow the rows after it.
TEST(Manifest, CsvFaultsRefuseTheManifest)
{
    const struct {
        const char *text;
        const char *error;
    } cases[] = {
        {"", "no header row"},
        {"lod0,output,lod2\n", "line 1: unknown column \"lod2\""},
        {"lod0,output,LOD0\n", "line 1: the column LOD0 is there twice"},
        {"lod0,texture\n", "line 1: the header has no output column"},
        {"lod0,output\na.slt,\"b.slt\n", "line 2: a quoted field is not closed"},
        {"lod0,output\n\"a\"x.slt,b.slt\n", "line 2: text after the closing quote of a field"},
        {"lod0,output\na\"b.slt,c.slt\n", "line 2: a quote inside a field that does not start with one"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        Manifest m;
        const mw::Report report = slt::parseManifest(c.text, QStringLiteral("."), Manifest::Format::Csv, m);
        EXPECT_TRUE(report.failed());
        // One fault gives one outcome. The ASSERT guards the index below, and when it fails it
        // leaves the whole test, so the remaining cases do not run.
        ASSERT_EQ(report.outcomes().size(), 1) << mwtest::joined(report);
        const QString error = report.outcomes()[0].text;
        EXPECT_TRUE(error.startsWith(QStringLiteral("cannot be read as a manifest: ") + QLatin1String(c.error)))
            << error.toStdString();
    }
}

// Every line stands for itself here, so even a line that is broken off in the middle costs only
// its own row, and the line after it is read afresh.
TEST(Manifest, JsonLines)
{
    const Manifest m = parsed("{\"lod0\": \"a.slt\", \"output\": \"a_out.slt\", \"colorkey\": [255, 0, 255], "
                              "\"autolod\": [0.3, 0.05], \"lod1\": null}\n"
                              "\n"
                              "{\"lod0\": \"b.slt\", \"output\": \"b_out.slt\", \"colorkey\": false, \"texture\": \"b.tga\"}\r\n"
                              "{\"lod0\": \"c.slt\", \"output\": \"c_out.slt\", \"lod_1\": \"x.slt\"}\n"
                              "[\"c.slt\"]\n"
                              "{\"lod0\": \"e.slt\", \"output\": \n"
                              "{\"lod0\": 5, \"output\": \"f_out.slt\"}\n",
                              Manifest::Format::JsonLines, QStringLiteral("jobs"));
    ASSERT_EQ(m.rows.size(), 6u);
    const slt::Request &a = m.rows[0].request;
    EXPECT_EQ(a.lod0, QStringLiteral("jobs/a.slt"));
    EXPECT_EQ(a.colorKey, QStringLiteral("255,0,255"));
    EXPECT_EQ(a.autoLOD, QStringLiteral("0.3,0.05"));
    // A null counts as a value not given, the same as leaving the key out.
    EXPECT_TRUE(a.lod1.isEmpty());
    EXPECT_TRUE(m.rows[0].problem.isEmpty());
    EXPECT_EQ(m.rows[1].line, 3);
    EXPECT_EQ(m.rows[1].number, 2);
    // In JSON, false says what none says in a CSV field.
    EXPECT_TRUE(m.rows[1].request.noColorKey);
    EXPECT_EQ(m.rows[1].request.plain.value(slt::TextureMapKeyword), QStringLiteral("b.tga"));
    EXPECT_TRUE(m.rows[2].problem.startsWith(QLatin1String("unknown key \"lod_1\"")));
    // This line is valid JSON but an array, so the message ends here. The next row cannot be
    // parsed at all, and its message goes on after a colon with the reason, of which only the
    // start is compared.
    EXPECT_EQ(m.rows[3].problem, QStringLiteral("not a JSON object"));
    EXPECT_TRUE(m.rows[4].problem.startsWith(QLatin1String("not a JSON object: "))) << m.rows[4].problem.toStdString();
    EXPECT_EQ(m.rows[5].problem, QStringLiteral("the value of \"lod0\" must be a string"));
}

// JSON keys are exact: "LOD0" is no lod0 (CSV headers take any case). The row still counts,
// with its number and line, so its message names both.
TEST(Manifest, JsonKeysInAnotherCaseAreUnknown)
{
    const Manifest m = parsed("{\"lod0\": \"a.slt\", \"output\": \"a_out.slt\"}\n"
                              "\n"
                              "{\"LOD0\": \"b.slt\", \"output\": \"b_out.slt\"}\n"
                              "{\"lod0\": \"c.slt\", \"Output\": \"c_out.slt\"}\n"
                              "{\"lod0\": \"d.slt\", \"output\": \"d_out.slt\", \"ColorKey\": \"1,2,3\"}\n",
                              Manifest::Format::JsonLines);
    ASSERT_EQ(m.rows.size(), 4u);
    EXPECT_TRUE(m.rows[0].problem.isEmpty());
    const struct {
        int number;
        qsizetype line;
        const char *key;
    } refused[] = {{2, 3, "LOD0"}, {3, 4, "Output"}, {4, 5, "ColorKey"}};
    // A plain keyword's column each, after texture.
    QString plain;
    // The list is built from the keyword table, in its order, so a keyword added there needs no
    // change here. Each option brings its own comma and blank, which is why %2 stands directly
    // before colorkey in the message.
    for (const slt::PlainKeyword &k : slt::plainKeywords())
        plain += QLatin1String(k.option) + QStringLiteral(", ");
    EXPECT_TRUE(plain.startsWith(QLatin1String("texture, "))) << plain.toStdString();
    for (const auto &r : refused) {
        SCOPED_TRACE(r.key);
        // Row numbers start at 1 and the vector at 0. The blank second line makes the line one
        // more than the number in these three rows.
        const slt::ManifestRow &row = m.rows[size_t(r.number - 1)];
        EXPECT_EQ(row.number, r.number);
        EXPECT_EQ(row.line, r.line);
        EXPECT_EQ(row.problem,
                  QStringLiteral("unknown key \"%1\" (the keys are lod0, lod1, %2colorkey, autolod, output)")
                      .arg(QLatin1String(r.key), plain));
    }
    // The value under the wrong key is not taken either.
    EXPECT_TRUE(m.rows[1].request.lod0.isEmpty());
    EXPECT_FALSE(m.rows[3].request.colorKey.has_value());
}

// A value is taken as given or the row is refused: Qt's parser keeps the last of two equal keys
// and the colour key's numbers were rounded to whole ones.
TEST(Manifest, JsonValuesThatWouldChangeAreRefused)
{
    const Manifest m = parsed("{\"lod0\": \"a.slt\", \"output\": \"a_out.slt\", \"colorkey\": [255.5, 0, 0]}\n"
                              "{\"lod0\": \"b.slt\", \"output\": \"b_out.slt\", \"lod0\": \"c.slt\"}\n"
                              "{\"lod0\": \"d.slt\", \"output\": \"d_out.slt\", \"outp\\u0075t\": \"e.slt\"}\n"
                              "{\"lod0\": \"f.slt\", \"output\": \"f_out.slt\", \"colorkey\": [\"1,2\", 3]}\n"
                              "{\"lod0\": \"g.slt\", \"output\": \"g_out.slt\", \"colorkey\": [1, 2, 3, 4]}\n"
                              "{\"lod0\": \"h.slt\", \"output\": \"h_out.slt\", \"autolod\": [0.5]}\n"
                              // Keys inside a value and a string that looks like a key are no keys of the row.
                              "{\"lod0\": \"lod0: x.slt\", \"output\": \"i_out.slt\", \"texture\": \"\\\"lod0\\\":\", "
                              "\"colorkey\": [2.55e2, 0, 1E1]}\n",
                              Manifest::Format::JsonLines);
    ASSERT_EQ(m.rows.size(), 7u);
    // In the order of the rows, one for each of the first six; the seventh must run and is looked
    // at after the loop.
    const char *problems[] = {
        "the value of \"colorkey\" must be whole numbers (not 255.5)",
        "the key \"lod0\" is there twice (at characters 2 and 42); give it once",
        "the key \"output\" is there twice (at characters 19 and 42); give it once",
        "the value of \"colorkey\" must be an array of three numbers",
        "the value of \"colorkey\" must be an array of three numbers",
        "the value of \"autolod\" must be an array of two numbers",
    };
    for (size_t i = 0; i < std::size(problems); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m.rows[i].line, qsizetype(i + 1));
        EXPECT_EQ(m.rows[i].problem.toStdString(), problems[i]);
    }
    const slt::ManifestRow &last = m.rows[6];
    EXPECT_TRUE(last.problem.isEmpty()) << last.problem.toStdString();
    EXPECT_EQ(last.request.lod0, QStringLiteral("/m/lod0: x.slt"));
    // Whole numbers may be spelled with a fraction and an exponent: 2.55e2 is 255 and 1E1 is 10.
    // The value decides, not the spelling.
    EXPECT_EQ(last.request.colorKey, QStringLiteral("255,0,10"));
}

// A value a row gives is written as given or its row fails: the file is read line by line, a reader
// gives back at most 254 bytes of a value, and a transition point is written in three decimals.
TEST(Manifest, ValuesThatCannotBeWrittenAsGivenFailTheirRow)
{
    const QByteArray x254(254, 'x');
    // 254 characters of Latin-1, one byte each as written; the euro sign as the file system spells it.
    const QByteArray e254 = QByteArray(254, 'e').replace("e", "\\u00e9");
    // 85 signs of three bytes make 255 in UTF-8, one more than a reader gives back; 84 would make
    // 252 and fit.
    const QString euros(85, QChar(0x20ac));
    // 255 bytes in UTF-8, fewer in a code page that has the sign, none in one that lacks it.
    const QByteArray euroBytes = QFile::encodeName(euros);
    // What to expect depends on the machine's encoding. The round trip is tried first, since the
    // length means nothing when the characters themselves are lost; a code page with one byte per
    // sign needs 85 bytes, and then the row runs.
    const QString euroProblem =
        QFile::decodeName(euroBytes) != euros
            ? QStringLiteral("the texture column holds characters that the system's encoding cannot write")
        : euroBytes.size() > 254 ? QStringLiteral("the texture column is %1 bytes long as written; a later read of the "
                                                  "file gives back only its first 254")
                                       .arg(euroBytes.size())
                                 : QString();
    const struct {
        const char *name;
        QByteArray fields;
        QString problem; // "": the row runs
    } cases[] = {
        {"NUL from an escape", R"("texture": "a\u0000b.tga")",
         QStringLiteral("the texture column holds a NUL character, where a reader of the file would end the value")},
        {"line feed", R"("texture": "a\nb.tga")",
         QStringLiteral("the texture column holds a line break, which no line of the file can hold")},
        {"carriage return", R"("texture": "a\rb.tga")",
         QStringLiteral("the texture column holds a line break, which no line of the file can hold")},
        {"lone surrogate", R"("texture": "a\ud800b.tga")",
         QStringLiteral("the texture column holds characters that the system's encoding cannot write")},
        {"254 bytes", "\"texture\": \"" + x254 + "\"", QString()},
        {"255 bytes", "\"texture\": \"" + x254 + "x\"",
         QStringLiteral("the texture column is 255 bytes long as written; a later read of the file gives back only "
                        "its first 254")},
        {"254 Latin-1 characters", "\"texture\": \"" + e254 + "\"", QString()},
        {"characters beyond Latin-1", "\"texture\": \"" + euros.toUtf8() + "\"", euroProblem},
        {"twelve digits", R"("autolod": "999999999999.999,-999999999999.999")", QString()},
        {"small JSON numbers", R"("autolod": [0.00001, -0.0000005])", QString()},
        {"large JSON number", R"("autolod": [123456789012, 0])", QString()},
        {"JSON number beyond twelve digits", R"("autolod": [1e20, 0])",
         QStringLiteral("the autolod column takes transition points of at most 12 digits before the point, which "
                        "three decimals keep exactly (100000000000000000000 would be written as "
                        "100000000000000000000.000)")},
        {"thirteen digits", R"("autolod": "1000000000000,0")",
         QStringLiteral("the autolod column takes transition points of at most 12 digits before the point, which "
                        "three decimals keep exactly (1000000000000 would be written as 1000000000000.000)")},
        {"rounded to thirteen digits", R"("autolod": "0,-999999999999.9996")",
         QStringLiteral("the autolod column takes transition points of at most 12 digits before the point, which "
                        "three decimals keep exactly (-999999999999.9996 would be written as -1000000000000.000)")},
        {"beyond a double's digits", R"("autolod": "99999999999999999999,0")",
         QStringLiteral("the autolod column takes transition points of at most 12 digits before the point, which "
                        "three decimals keep exactly (99999999999999999999 would be written as "
                        "100000000000000000000.000)")},
        {"beyond a double", "\"autolod\": \"0," + QByteArray(400, '9') + "\"",
         QStringLiteral("the autolod column takes transition points of at most 12 digits before the point, which "
                        "three decimals keep exactly (%1 is too large for a number)")
             .arg(QString(400, QLatin1Char('9')))},
    };
    // The twelve-digit limit applies to the value after rounding: -999999999999.9996 has twelve
    // digits before the point, but three decimals turn it into -1000000000000.000 with thirteen,
    // so it fails. 999999999999.999 stays as it is, since doubles below that size lie closer
    // together than a thousandth.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Manifest m = parsed("{\"lod0\": \"a.slt\", \"output\": \"o.slt\", " + c.fields + "}\n", Manifest::Format::JsonLines);
        ASSERT_EQ(m.rows.size(), 1u);
        // The parser must accept these rows, so that the message compared below can come only from
        // requestProblem.
        ASSERT_TRUE(m.rows[0].problem.isEmpty()) << m.rows[0].problem.toStdString();
        EXPECT_EQ(slt::requestProblem(m.rows[0].request).value_or(QString()).toStdString(), c.problem.toStdString());
    }
}

// The ending of the name decides first, in upper or lower case: rows.jsonl is JSON lines though
// its text looks like a CSV header. With an ending that says nothing, the first character after
// blanks and line ends decides, and { means JSON lines. With neither to go by, as for - with an
// empty text, it is CSV.
TEST(Manifest, FormatByNameOrFirstCharacter)
{
    EXPECT_EQ(slt::manifestFormat(QStringLiteral("rows.jsonl"), "lod0,output"), Manifest::Format::JsonLines);
    EXPECT_EQ(slt::manifestFormat(QStringLiteral("rows.NDJSON"), ""), Manifest::Format::JsonLines);
    EXPECT_EQ(slt::manifestFormat(QStringLiteral("rows.txt"), " \r\n {\"lod0\": 1}"), Manifest::Format::JsonLines);
    EXPECT_EQ(slt::manifestFormat(QStringLiteral("rows.csv"), "lod0,output"), Manifest::Format::Csv);
    EXPECT_EQ(slt::manifestFormat(QStringLiteral("-"), ""), Manifest::Format::Csv);
}

} // namespace
