/*
 * Reads material and LOD values from a source and announces missing LOD values through a message
 * sink while it runs. The results carry no report, so a caller can't tell from the returned text
 * that a default was taken. The path overloads load the source first and, where there is a sink,
 * hand it on.
 */
#include "format/Values.h"

#include "base/FString.h"
#include "base/Messages.h"
#include "base/NumberRules.h"
#include "format/SourceFiles.h"

namespace slt {

QByteArray autoLODFieldText(QByteArrayView text)
{
    return mw::threeDecimalFormOf(text).value_or(QByteArrayLiteral("0.000"));
}

QByteArray ReadTextureMap(const SourceFile &source) { return source.value(MaterialSection, "TextureMap"); }

ColorKeyReading ReadColorKeyINI(const SourceFile &source)
{
    ColorKeyReading out;
    const QByteArray value = source.value(MaterialSection, "ColorKey");
    if (value.isEmpty())
        return out;
    out.present = true;
    // The elements are asked for from index 0, in the order red, green, blue, and kept as text
    // without a number check.
    for (int i = 0; i < 3; ++i)
        out.elements[i] = mw::GetElement(QByteArrayView(value), QByteArrayView(","), i);
    return out;
}

std::optional<qint32> ReadNumberOfLOD(const SourceFile &source, mw::MessageSink &sink)
{
    std::optional<qint32> n;
    mw::trapErrors(sink, "ReadNumberOfLOD", [&] {
        const QByteArray value = source.value(LODInfoSection, "NumberOfLOD", &sink);
        if (value.isEmpty())
            sink.showMessage(QString::fromLatin1(msg::NumberOfLODMissing), mw::MessageKind::Notice);
        // The last step, so n stays empty when an error is trapped before it. A missing key still
        // gets here with empty text after its notice.
        n = mw::wholeNumberOf(value);
    });
    return n;
}

QByteArray ReadAutoLODValue(const SourceFile &source, int which, mw::MessageSink &sink)
{
    // Any which other than 0 means AutoLOD#1, for the key, the notice and the default alike.
    const QByteArray key = which == 0 ? QByteArrayLiteral("AutoLOD#0") : QByteArrayLiteral("AutoLOD#1");
    const QByteArray value = source.value(LODInfoSection, key, &sink);
    if (value.isEmpty()) {
        sink.showMessage(QString::fromLatin1(which == 0 ? msg::AutoLOD0NotFound : msg::AutoLOD1NotFound),
                         mw::MessageKind::Notice);
        // The defaults skip autoLODFieldText because they are already written with three decimals.
        return which == 0 ? QByteArray(DefaultAutoLOD0) : QByteArray(DefaultAutoLOD1);
    }
    return autoLODFieldText(value);
}

} // namespace slt

namespace slt {

QByteArray ReadTextureMap(const QString &path) { return ReadTextureMap(SourceFile::load(path)); }
ColorKeyReading ReadColorKeyINI(const QString &path) { return ReadColorKeyINI(SourceFile::load(path)); }
std::optional<qint32> ReadNumberOfLOD(const QString &path, mw::MessageSink &sink)
{
    return ReadNumberOfLOD(SourceFile::load(path), sink);
}
QByteArray ReadAutoLODValue(const QString &path, int which, mw::MessageSink &sink)
{
    return ReadAutoLODValue(SourceFile::load(path), which, sink);
}

} // namespace slt
