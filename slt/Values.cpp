/*
 * Reads the values to be shown or edited from a source file by INI section and key. Each function
 * looks its key up afresh, so nothing is kept between calls. The functions given a message sink
 * report a missing value as a notice and still return a result.
 */
#include "Values.h"

#include "FString.h"
#include "Messages.h"
#include "NumberRules.h"
#include "ProfileLookup.h"
#include "SourceFiles.h"

namespace slt {

QByteArray ReadTextureMap(const QString &path)
{
    return mw::GetINIString(MaterialSection, "TextureMap", path);
}

ColorKeyReading ReadColorKeyINI(const QString &path)
{
    ColorKeyReading out;
    const QByteArray value = mw::GetINIString(MaterialSection, "ColorKey", path);
    if (value.isEmpty())
        return out;
    // Set for a non-empty value even if it holds fewer than three elements.
    out.present = true;
    for (int i = 0; i < 3; ++i)
        out.elements[i] = mw::GetElement(QByteArrayView(value), QByteArrayView(","), i);
    return out;
}

std::optional<qint32> ReadNumberOfLOD(const QString &path, mw::MessageSink &sink)
{
    std::optional<qint32> n;
    mw::trapErrors(sink, "ReadNumberOfLOD", [&] {
        const QByteArray value = mw::GetINIString(LODInfoSection, "NumberOfLOD", path, &sink);
        // The notice does not end the read: the empty value is still converted. If the conversion
        // raises, n stays without a value.
        if (value.isEmpty())
            sink.showMessage(QString::fromLatin1(msg::NumberOfLODMissing), mw::MessageKind::Notice);
        n = mw::wholeNumberOf(value);
    });
    return n;
}

QByteArray ReadAutoLODValue(const QString &path, int which, mw::MessageSink &sink)
{
    // 0 selects the first transition point, any other number the second.
    const QByteArray key = which == 0 ? QByteArrayLiteral("AutoLOD#0") : QByteArrayLiteral("AutoLOD#1");
    const QByteArray value = mw::GetINIString(LODInfoSection, key, path, &sink);
    if (value.isEmpty()) {
        sink.showMessage(QString::fromLatin1(which == 0 ? msg::AutoLOD0NotFound : msg::AutoLOD1NotFound),
                         mw::MessageKind::Notice);
        return which == 0 ? QByteArray(DefaultAutoLOD0) : QByteArray(DefaultAutoLOD1);
    }
    // A number too large to hold reads as no number at all.
    return mw::threeDecimalFormOf(value).value_or(QByteArrayLiteral("0.000"));
}

} // namespace slt
