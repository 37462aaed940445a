/*
 * Keeps a channel's text and number in step: setting either one updates the other, and the
 * equality test in each setter ends the mutual calls. takeFileColorKey runs three file elements
 * through such channels and reports the first one refused.
 */
#include "object/ColorKeyChannel.h"

#include "base/Outcome.h"
#include "base/NumberRules.h"

namespace slt {

const char *channelName(int channel)
{
    static const char *const names[] = {"red", "green", "blue"};
    return names[channel];
}

ColorKeyChannel::ColorKeyChannel(QObject *parent) : QObject(parent), m_field("128"), m_spin(128) {}

void ColorKeyChannel::setFieldText(QByteArrayView text)
{
    const QByteArray kept = mw::fieldDigits(text);
    if (kept == m_field)
        return;
    m_field = kept;
    emit fieldTextChanged(m_field);
    if (mw::leadingNumber(m_field).value > 255)
        setFieldText("255"); // spreads 255 itself
    // An empty field leaves the number at its last value.
    if (m_field.isEmpty())
        return;
    setValue(mw::wholeNumberOf(m_field));
}

void ColorKeyChannel::setValue(qint64 value)
{
    if (value < 0 || value > 255)
        mw::raise(mw::err::InvalidPropertyValue);
    if (value == m_spin)
        return;
    m_spin = int(value);
    emit valueChanged(m_spin);
    setFieldText(QByteArray::number(m_spin));
}

ColorKeyTake takeFileColorKey(const QByteArray (&elements)[3], ColorKeyChannel (&channels)[3])
{
    ColorKeyTake out;
    // Stays -1 through the first loop, so an error there is not blamed on a channel.
    int channel = -1;
    out.report = mw::trapErrors("ReadColorKeyINI", [&](mw::Report &) {
        for (int i = 0; i < 3; ++i)
            channels[i].setFieldText(elements[i]);
        // Takes the raw elements, because the fields are already capped: "300" shows as 255 but
        // raises here, and the index stays on that channel for the report.
        for (channel = 0; channel < 3; ++channel)
            channels[channel].setValue(mw::wholeNumberOf(elements[channel]));
    });
    if (out.report.failed() && channel >= 0 && channel < 3) {
        out.report.because(QStringLiteral("ColorKey %1 channel %2 is outside 0 to 255")
                               .arg(QLatin1String(channelName(channel)), QString::fromLatin1(elements[channel].trimmed())));
    }
    out.ok = out.report.ok();
    for (int i = 0; i < 3; ++i)
        out.fieldTexts[i] = channels[i].fieldText();
    return out;
}

} // namespace slt
