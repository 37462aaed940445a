// Keyword rows the program does not have, of each value type and rewrite rule, tried beside its
// own: a manifest takes their values by type, a given value is checked by type, and a save
// rewrites each key's line by its rule.

#include "jobs/Manifest.h"
#include "object/Keywords.h"
#include "object/ObjectModel.h"
#include "TestSupport.h"

namespace {

using slt::KeyRule;
using slt::KeywordType;
using slt::Manifest;

slt::PlainKeyword row(const char *name, KeyRule rule, KeywordType type, const char *option, const char *insertAfter)
{
    return {name,    slt::MaterialSection, rule,    type,    option,      option,  "VALUE", "a value to write.",
            "Update", "Read",              nullptr, insertAfter, nullptr, nullptr, {}};
}

// Shininess and Tint stand only in their section under their own key; Label is found as the
// material keys are, on the first line anywhere that holds "LABEL=".
const std::vector<slt::PlainKeyword> ScratchRows = {
    row("Shininess", KeyRule::InSection, KeywordType::Number, "shininess", slt::TextureMapKeyword),
    row("Tint", KeyRule::InSection, KeywordType::Colour, "tint", nullptr),
    row("Label", KeyRule::FirstAnywhere, KeywordType::Text, "label", nullptr),
};

slt::ManifestRow jsonRow(const QByteArray &fields)
{
    Manifest m;
    const mw::Report report = slt::parseManifest("{\"lod0\": \"a.slt\", \"output\": \"o.slt\", " + fields + "}\n",
                                                 QStringLiteral("/m"), Manifest::Format::JsonLines, m);
    EXPECT_TRUE(report.isEmpty()) << mwtest::joined(report);
    return m.rows.empty() ? slt::ManifestRow() : m.rows.front();
}

// A value is taken as its row's type has it or its row fails, with the words of that type.
TEST(KeywordRows, ManifestValuesByType)
{
    const slt::ScopedExtraKeywords extra(ScratchRows);
    const struct {
        const char *name;
        QByteArray fields;
        const char *key;
        QString taken;   // the value the request holds
        QString problem; // why the row or its request fails; "": it runs
    } cases[] = {
        {"JSON number", R"("shininess": 0.7)", "Shininess", QStringLiteral("0.7"), QString()},
        {"small JSON number, no exponent", R"("shininess": 1e-7)", "Shininess", QStringLiteral("0.0000001"), QString()},
        {"number in a string", R"("shininess": "-2.5")", "Shininess", QStringLiteral("-2.5"), QString()},
        {"no number in a string", R"("shininess": "0,7")", "Shininess", QStringLiteral("0,7"),
         QStringLiteral("the shininess column takes a plain decimal number such as 0.5 (not \"0,7\")")},
        {"true for a number", R"("shininess": true)", "Shininess", QString(),
         QStringLiteral("the value of \"shininess\" must be a number such as 0.5 or a string that holds one")},
        {"colour as an array", R"("tint": [255, 0, 128])", "Tint", QStringLiteral("255,0,128"), QString()},
        {"colour as a string", R"("tint": "1,2,3")", "Tint", QStringLiteral("1,2,3"), QString()},
        {"colour of two channels", R"("tint": "1,2")", "Tint", QStringLiteral("1,2"),
         QStringLiteral("the tint column takes three channels of one to three digits, as R,G,B (not \"1,2\")")},
        {"colour with a fraction", R"("tint": [1.5, 0, 0])", "Tint", QString(),
         QStringLiteral("the value of \"tint\" must be whole numbers (not 1.5)")},
        {"colour as a number", R"("tint": 7)", "Tint", QString(),
         QStringLiteral("the value of \"tint\" must be a string such as \"255,0,255\" or an array of three numbers")},
        {"text", R"("label": "a b")", "Label", QStringLiteral("a b"), QString()},
        {"number for text", R"("label": 5)", "Label", QString(), QStringLiteral("the value of \"label\" must be a string")},
        {"line break in text", R"("label": "a\nb")", "Label", QStringLiteral("a\nb"),
         QStringLiteral("the label column holds a line break, which no line of the file can hold")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const slt::ManifestRow r = jsonRow(c.fields);
        EXPECT_EQ(r.request.plain.value(c.key), c.taken);
        const QString problem = r.problem.isEmpty() ? slt::requestProblem(r.request).value_or(QString()) : r.problem;
        EXPECT_EQ(problem.toStdString(), c.problem.toStdString());
    }
}

// A save rewrites each key's line by its row's rule: Shininess and Tint only in [Material - 0]
// under their whole key, Label on the first line that holds "LABEL=", wherever it stands.
TEST(KeywordRows, SaveRewritesByRule)
{
    const slt::ScopedExtraKeywords extra(ScratchRows);
    const mwtest::TempFolder dir;
    const QString lod0 = dir.write(QStringLiteral("a.slt"),
                                   mwtest::crlf({"[Object]", "SpecularShininess=3", "PreviewLabel=p", "[Other]",
                                                 "Shininess=5", "Tint=9,9,9", "[Material - 0]", "TextureMap=a.tga",
                                                 "Label=old", " tint = 1,1,1", "[LOD Information]", "NumberOfLOD=1",
                                                 "[LOD 0]", "NumberOfSurfaces=1"}));
    slt::ManifestRow r = jsonRow(R"("shininess": 0.7, "tint": [255, 0, 128])");
    ASSERT_TRUE(r.problem.isEmpty()) << r.problem.toStdString();
    r.request.lod0 = lod0;
    slt::ObjectModel model;
    const mw::Report report = model.apply(r.request);
    EXPECT_TRUE(report.isEmpty()) << mwtest::joined(report);
    // Label keeps the file's value and, as TextureMap would, rewrites the line of a longer key.
    EXPECT_EQ(model.lod0Lines().lines().toList(),
              (mwtest::Lines{"[Object]", "SpecularShininess=3", "Label=old", "[Other]", "Shininess=5", "Tint=9,9,9",
                             "[Material - 0]", "TextureMap=a.tga", "Shininess=0.7", "Label=old", "Tint=255,0,128",
                             "[LOD Information]", "NumberOfLOD=1", "[LOD 0]", "NumberOfSurfaces=1"}));
}

} // namespace
