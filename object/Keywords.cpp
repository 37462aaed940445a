#include "object/Keywords.h"

#include "format/SourceFiles.h"
#include "format/LineRewrites.h"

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

} // namespace

const std::vector<PlainKeyword> &plainKeywords()
{
    static const std::vector<PlainKeyword> rows = {
        {TextureMapKeyword, MaterialSection, "texture", "textureMap", "NAME", "the texture map file name to write.",
         "UpdateTextureMapLOD0", msg::TextureMapKeywordNotFound, nullptr,
         msg::EnterTextureMap, fileNameBytes},
    };
    return rows;
}

QByteArray keywordBytes(const PlainKeyword &keyword, const QString &typed)
{
    return keyword.bytesOf ? keyword.bytesOf(typed) : typed.toLatin1();
}

const PlainKeyword *plainKeyword(QByteArrayView name)
{
    for (const PlainKeyword &k : plainKeywords())
        if (name == QByteArrayView(k.name))
            return &k;
    return nullptr;
}

} // namespace slt
