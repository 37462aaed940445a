#include "object/Keywords.h"

#include "format/SourceFiles.h"
#include "format/LineRewrites.h"
#include "format/ProfileLookup.h"
#include "object/Request.h"

#include <QFile>

namespace slt {

namespace {

// The bytes of a texture map name as typed: one byte a character where every character has one,
// otherwise the file system's own spelling of the name.
QByteArray fileNameBytes(const QString &typed)
{
    for (const QChar c : typed)
        if (c.unicode() > 0xff)
            return QFile::encodeName(typed);
    return typed.toLatin1();
}

// The rows the program has.
const std::vector<PlainKeyword> &programKeywords()
{
    static const std::vector<PlainKeyword> rows = {
        {TextureMapKeyword, MaterialSection, KeyRule::FirstAnywhere, KeywordType::Text, "texture", "textureMap",
         "NAME", "the texture map file name to write.", "UpdateTextureMapLOD0", "ReadTextureMap",
         msg::TextureMapKeywordNotFound, nullptr, msg::EnterTextureMap, fileNameBytes,
         // Over the data group, in the row of its caption.
         {"txtTextureMap", 1560, 1440, 3855, 360, 12, 9.75,
          QT_TRANSLATE_NOOP("mwui::frmMeshwright", "The Texture Map file name for your object"),
          QT_TRANSLATE_NOOP("mwui::frmMeshwright", "Texture map name"),
          QT_TRANSLATE_NOOP("mwui::frmMeshwright", "The texture map file name written into the object's material"),
          "lblTextureMap", QT_TRANSLATE_NOOP("mwui::frmMeshwright", "TextureMap:"), 360, 360, 975, 255}},
    };
    return rows;
}

const std::vector<PlainKeyword> *extendedKeywords = nullptr;

// What a value of the type must look like, as words after the value's name; "" for any text.
QString typeProblem(KeywordType type, const QString &given)
{
    switch (type) {
    case KeywordType::Text:
        break;
    case KeywordType::Number:
        if (!isPlainDecimal(given))
            return QStringLiteral("takes a plain decimal number such as 0.5 (not \"%1\")").arg(given);
        break;
    case KeywordType::Colour:
        if (!isChannelTriple(given))
            return QStringLiteral("takes three channels of one to three digits, as R,G,B (not \"%1\")").arg(given);
        break;
    }
    return QString();
}

} // namespace

const std::vector<PlainKeyword> &plainKeywords()
{
    return extendedKeywords ? *extendedKeywords : programKeywords();
}

ScopedExtraKeywords::ScopedExtraKeywords(const std::vector<PlainKeyword> &extra)
    : m_rows(plainKeywords()), m_before(extendedKeywords)
{
    for (const PlainKeyword &row : extra)
        if (!plainKeyword(row.name))
            m_rows.push_back(row);
    extendedKeywords = &m_rows;
}

ScopedExtraKeywords::~ScopedExtraKeywords() { extendedKeywords = m_before; }

QByteArray keywordBytes(const PlainKeyword &keyword, const QString &typed)
{
    return keyword.bytesOf ? keyword.bytesOf(typed) : typed.toLatin1();
}

KeyPlace keyPlace(const PlainKeyword &keyword) { return {keyword.rule, keyword.section, keyword.name}; }

KeyRewrite keyRewrite(const PlainKeyword &keyword) { return {keyPlace(keyword), keyword.insertAfter}; }

std::optional<QString> keywordValueProblem(const PlainKeyword &keyword, const QString &given)
{
    if (const QString wrong = typeProblem(keyword.type, given); !wrong.isEmpty())
        return wrong;
    if (given.contains(QLatin1Char('\r')) || given.contains(QLatin1Char('\n')))
        return QStringLiteral("holds a line break, which no line of the file can hold");
    if (given.contains(QChar(0)))
        return QStringLiteral("holds a NUL character, where a reader of the file would end the value");
    const QByteArray bytes = keywordBytes(keyword, given);
    // Read back either way a name is read: one character a byte, or as the file system spells it.
    if (QString::fromLatin1(bytes) != given && QFile::decodeName(bytes) != given)
        return QStringLiteral("holds characters that the system's encoding cannot write");
    if (bytes.size() > mw::MaxProfileValue)
        return QStringLiteral("is %1 bytes long as written; a later read of the file gives back only its first %2")
            .arg(bytes.size())
            .arg(mw::MaxProfileValue);
    return std::nullopt;
}

const PlainKeyword *plainKeyword(QByteArrayView name)
{
    for (const PlainKeyword &k : plainKeywords())
        if (name == QByteArrayView(k.name))
            return &k;
    return nullptr;
}

} // namespace slt
