#include "checks/Checks.h"

#include "texture/Texture.h"

#include "platform/FileIO.h"
#include "base/FString.h"
#include "base/NumberRules.h"
#include "object/ObjectModel.h"
#include "format/ProfileLookup.h"
#include "format/SourceFiles.h"
#include "format/SourceValues.h"
#include "base/TextLines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace slt {

namespace {

QString latin1(const QByteArray &bytes) { return QString::fromLatin1(bytes); }

// How a sentence names a file: by its name, as the window shows it; the path is in Warning::file.
QString nameInText(const QString &path)
{
    if (isStandardStream(path))
        return QStringLiteral("standard input");
    const QString name = mw::GetFileName(path);
    return name.isEmpty() ? path : name;
}

QString joinedList(const QStringList &items)
{
    if (items.size() <= 1)
        return items.join(QString());
    return QStringList(items.mid(0, items.size() - 1)).join(QStringLiteral(", ")) + QStringLiteral(" and ")
           + items.last();
}


// A whole number written as plain digits; -1 otherwise.
qint64 plainCount(const QByteArray &value)
{
    bool ok = false;
    const qint64 n = value.trimmed().toLongLong(&ok);
    return ok && n >= 0 ? n : -1;
}

QString threeDecimals(const QByteArray &value)
{
    return latin1(mw::threeDecimalFormOf(value).value_or(value));
}

Warning make(const char *code, const QString &file, qsizetype line, const QString &text)
{
    return Warning{QString::fromLatin1(code), file, line, text};
}

} // namespace

bool sameTextureName(const QString &a, const QString &b)
{
    return mw::GetFileName(a).compare(mw::GetFileName(b), Qt::CaseInsensitive) == 0;
}

qsizetype keyLine(const SourceFile &source, const char *section, const char *key)
{
    return mw::INIKeyLine(section, key, source.text());
}

LODWeight lodWeight(const SourceFile &source, qint64 blockLines)
{
    LODWeight w;
    const qsizetype start = lodBlockStart(source.text());
    if (start < 0)
        return w;
    w.surfaces = plainCount(source.value("LOD 0", "NumberOfSurfaces"));
    w.bytes = source.text().size() - start;
    w.lines = blockLines >= 0 ? blockLines : LineList::fromBytes(source.read.bytes, start).count();
    return w;
}

QStringList notLighter(const LODWeight &lod0, const LODWeight &lod1)
{
    QStringList out;
    const auto against = [](const char *measure, qint64 a, qint64 b) {
        return QStringLiteral("%1 (%2 against %3)").arg(QLatin1String(measure)).arg(a).arg(b);
    };
    if (lod0.surfaces >= 0 && lod1.surfaces > lod0.surfaces)
        out << against("surfaces", lod1.surfaces, lod0.surfaces);
    if (lod0.lines >= 0 && lod1.lines >= 0 && lod1.lines >= lod0.lines)
        out << against("data lines", lod1.lines, lod0.lines);
    if (lod0.bytes >= 0 && lod1.bytes >= 0 && lod1.bytes >= lod0.bytes)
        out << against("bytes", lod1.bytes, lod0.bytes);
    return out;
}

QList<Warning> textureWarnings(const TextureFindings &t, const QString &lod0File, qsizetype textureLine,
                               const QString &textureName, const QString &colorKey)
{
    QList<Warning> out;
    if (!t.looked)
        return out;
    if (!t.found) {
        out << make(warn::TextureNotFound, lod0File, textureLine,
                    QStringLiteral("the texture file %1 named by %2 was not found: looked for %3")
                        .arg(textureName, nameInText(lod0File), t.lookedIn));
        return out;
    }
    const QString texture = nameInText(t.lookedIn);
    if (!t.decoded) {
        out << make(warn::TextureUnreadable, t.lookedIn, 0,
                    QStringLiteral("the texture file %1 %2").arg(texture, t.decodeError));
        return out;
    }
    if (colorKey.isEmpty())
        return out;
    if (t.exact == 0) {
        QString text = QStringLiteral("no texel of %1 is the colour key %2").arg(texture, colorKey);
        if (t.nearMisses > 0)
            text += QStringLiteral(" (%1 within %2)").arg(t.nearMisses).arg(t.tolerance);
        out << make(warn::ColorKeyNoTexel, t.lookedIn, 0, text);
    } else if (t.nearMisses > t.exact) {
        out << make(warn::ColorKeyNearMisses, t.lookedIn, 0,
                    QStringLiteral("%1 has more texels near the colour key %2 (%3 within %4, not exact) "
                                   "than exactly on it (%5)")
                        .arg(texture, colorKey)
                        .arg(t.nearMisses)
                        .arg(t.tolerance)
                        .arg(t.exact));
    }
    return out;
}

QList<Warning> checkObject(const ObjectModel &model, const QString &outputPath,
                           const std::optional<TextureFindings> &texture)
{
    QList<Warning> out;
    if (!model.hasLOD0())
        return out;
    const SourceFile &lod0 = model.lod0Source();
    const QString lod0File = lod0.path;
    const bool addsLOD1 = model.lod1State() == 1 && model.hasLOD1Source();

    if (addsLOD1) {
        const SourceFile &lod1 = model.lod1Source();
        // The loaded documents know their line counts; only the LOD 0 header is counted here.
        qint64 lod0Lines = -1;
        const qsizetype start0 = lodBlockStart(lod0.text());
        if (start0 >= 0 && !model.lod0Lines().loaded().isEmpty())
            lod0Lines = model.lod0Lines().loaded().count() - mw::countLineEnds(lod0.text(), 0, start0);
        const qint64 lod1Lines = model.lod1Lines().loaded().isEmpty() ? -1 : model.lod1Lines().loaded().count();
        const QStringList heavier = notLighter(lodWeight(lod0, lod0Lines), lodWeight(lod1, lod1Lines));
        if (!heavier.isEmpty())
            out << make(warn::Lod1NotLighter, lod1.path, 0,
                        QStringLiteral("%1, the LOD 1 source, is not lighter than %2 in %3")
                            .arg(nameInText(lod1.path), nameInText(lod0File), joinedList(heavier)));

        const QString name1 = latin1(ReadTextureMap(lod1));
        const QString name0 = latin1(model.textureMap());
        if (!name0.isEmpty() && !name1.isEmpty() && !sameTextureName(name0, name1))
            out << make(warn::TextureNameDiffers, lod1.path, keyLine(lod1, MaterialSection, "TextureMap"),
                        QStringLiteral("%1, the LOD 1 source, names the texture map %2; the output names %3")
                            .arg(nameInText(lod1.path), name1, name0));
    }

    if (model.lod1State() > 0) {
        const double a0 = mw::leadingNumber(model.autoLOD(0)).value;
        const double a1 = mw::leadingNumber(model.autoLOD(1)).value;
        // Where the value is written: its own line, or after NumberOfLOD where it is inserted.
        const qsizetype numberLine = keyLine(lod0, LODInfoSection, "NumberOfLOD");
        const auto lineOf = [&](const char *key) {
            const qsizetype l = keyLine(lod0, LODInfoSection, key);
            return l > 0 ? l : numberLine;
        };
        if (!(a0 > a1))
            out << make(warn::AutoLODOrder, lod0File, lineOf("AutoLOD#0"),
                        QStringLiteral("in the output of %1, AutoLOD#0 (%2) is not above AutoLOD#1 (%3)")
                            .arg(nameInText(lod0File), threeDecimals(model.autoLOD(0)),
                                 threeDecimals(model.autoLOD(1))));
        const struct {
            const char *key;
            double value;
            const QByteArray &text;
        } points[] = {{"AutoLOD#0", a0, model.autoLOD(0)}, {"AutoLOD#1", a1, model.autoLOD(1)}};
        for (const auto &p : points)
            if (p.value < 0.0 || p.value > 1.0)
                out << make(warn::AutoLODRange, lod0File, lineOf(p.key),
                            QStringLiteral("in the output of %1, %2 (%3) is outside 0 to 1")
                                .arg(nameInText(lod0File), QLatin1String(p.key), threeDecimals(p.text)));
    }

    if (!outputPath.isEmpty() && !isStandardStream(outputPath)) {
        if (const std::optional<mw::FileIdentity> target = mw::identityOf(outputPath)) {
            const struct {
                const SourceFile *source;
                const char *level;
            } sources[] = {{&lod0, "LOD 0"}, {addsLOD1 ? &model.lod1Source() : nullptr, "LOD 1"}};
            for (const auto &s : sources) {
                if (!s.source || s.source->read.inode == 0 || s.source->read.device != target->device
                    || s.source->read.inode != target->inode)
                    continue;
                out << make(warn::OutputIsSource, outputPath, 0,
                            QStringLiteral("the output file %1 is the %2 source %3 itself: allowed, the save "
                                           "replaces it only once the new file is complete")
                                .arg(nameInText(outputPath), QLatin1String(s.level), nameInText(s.source->path)));
            }
        }
    }

    if (texture) {
        QString colorKey;
        if (model.colorKeyState() > 0)
            colorKey = latin1(model.colorKeyText());
        out << textureWarnings(*texture, lod0File, keyLine(lod0, MaterialSection, "TextureMap"),
                               latin1(model.textureMap()), colorKey);
    }
    return out;
}

} // namespace slt
