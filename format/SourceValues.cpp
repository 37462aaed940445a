/*
 * Turns a loaded source's raw text values into what the window shows. The readers look values up
 * in the SourceFile they are given, so they share the bytes of one read and can be called in any
 * order. An empty value counts as missing: the two LOD readers add a notice for it and still
 * return a usable value.
 */
#include "format/SourceValues.h"

#include "base/FString.h"
#include "base/Outcome.h"
#include "base/NumberRules.h"
#include "format/SourceFiles.h"

namespace slt {

QByteArray autoLODFieldText(QByteArrayView text)
{
    return mw::threeDecimalFormOf(text).value_or(QByteArrayLiteral("0.000"));
}

QByteArray colorKeyValue(const QByteArray (&channels)[3])
{
    return channels[0] + ',' + channels[1] + ',' + channels[2];
}

QByteArray ReadTextureMap(const SourceFile &source) { return source.value(MaterialSection, "TextureMap"); }

ColorKeyReading ReadColorKeyINI(const SourceFile &source)
{
    ColorKeyReading out;
    const QByteArray value = source.value(MaterialSection, "ColorKey");
    // A ColorKey line with nothing after it is treated like no line at all, so present stays
    // false.
    if (value.isEmpty())
        return out;
    out.present = true;
    for (int i = 0; i < 3; ++i)
        out.elements[i] = mw::GetElement(QByteArrayView(value), QByteArrayView(","), i);
    return out;
}

mw::Result<qint32> ReadNumberOfLOD(const SourceFile &source)
{
    const QString file = sourceDisplayName(source.path);
    mw::Result<qint32> out;
    // The lambda must add to the report it is handed: out.report is replaced when trapErrors
    // returns. An error thrown before the last line leaves out.value unset.
    out.report = mw::trapErrors(
        "ReadNumberOfLOD",
        [&](mw::Report &report) {
            const QByteArray value = source.value(LODInfoSection, "NumberOfLOD", &report);
            // No early return: the empty text still goes through wholeNumberOf, so the notice
            // comes with a value.
            if (value.isEmpty())
                report.add(mw::Outcome::notice(file, QString::fromLatin1(msg::NumberOfLODMissing))
                               .because(QStringLiteral("no NumberOfLOD in [%1]").arg(QLatin1String(LODInfoSection))));
            out.value = mw::wholeNumberOf(value);
        },
        file);
    out.report.about(file);
    return out;
}

mw::Result<QByteArray> ReadAutoLODValue(const SourceFile &source, int which)
{
    const QString file = sourceDisplayName(source.path);
    mw::Result<QByteArray> out;
    // Any which other than 0 is taken as 1.
    const QByteArray key = which == 0 ? QByteArrayLiteral("AutoLOD#0") : QByteArrayLiteral("AutoLOD#1");
    const QByteArray value = source.value(LODInfoSection, key, &out.report);
    if (value.isEmpty()) {
        // Set before the reason is built, which reads *out.value; for which 0 it ends "0.250 is
        // taken".
        out.value = which == 0 ? QByteArray(DefaultAutoLOD0) : QByteArray(DefaultAutoLOD1);
        const QString reason = QStringLiteral("no %1 in [%2]; %3 is taken")
                                   .arg(QString::fromLatin1(key), QLatin1String(LODInfoSection),
                                        QString::fromLatin1(*out.value));
        out.report.add(
            mw::Outcome::notice(file, QString::fromLatin1(which == 0 ? msg::AutoLOD0NotFound : msg::AutoLOD1NotFound))
                .because(reason));
    } else {
        // A number too large gives "0.000" here, not the default, even for AutoLOD#0.
        out.value = autoLODFieldText(value);
    }
    out.report.about(file);
    return out;
}

} // namespace slt
