// The colour key editor of the main window: per channel a digit field, a spin bar and a
// slider kept in step, and the swatch painted from the spin bars.
//
// Every chain ends by itself: after the first handler has spread a new value, each further
// setting meets the value already there and raises nothing.

#include "Controls.h"
#include "NumberRules.h"
#include "TextCodec.h"
#include "frmMeshwright.h"

#include <QLabel>
#include <QSlider>

namespace mwui {

void frmMeshwright::chkAddColorKey_Click() { setColorKeyRowEnabled(checkValue(chkAddColorKey) != 0); }

void frmMeshwright::setColorKeyRowEnabled(bool enabled)
{
    // Nothing is reset: the values show again when the row comes back.
    for (QWidget *control : std::initializer_list<QWidget *>{
             lblColorKey, lblR, lblG, lblB, mskColorKey[0], mskColorKey[1], mskColorKey[2],
             vscrlColorKey[0], vscrlColorKey[1], vscrlColorKey[2], sldColorKey[0], sldColorKey[1],
             sldColorKey[2], lblShowColor})
        control->setEnabled(enabled);
}

void frmMeshwright::mskColorKey_Change(int channel)
{
    DigitField *field = mskColorKey[channel];
    if (mw::leadingNumber(mw::bytesFromText(field->text())).value > 255)
        field->setFieldText("255"); // runs this handler once more, which finds 255
    if (field->text().isEmpty())
        return; // an empty field keeps the channel's last value everywhere else
    const qint32 value = mw::wholeNumberOf(mw::bytesFromText(field->text()));
    vscrlColorKey[channel]->setSpinValue(value);
    setSliderValue(channel, value);
    paintColorKeySwatch();
}

void frmMeshwright::vscrlColorKey_Change(int channel)
{
    const int value = vscrlColorKey[channel]->spinValue();
    mskColorKey[channel]->setFieldText(QByteArray::number(value));
    setSliderValue(channel, value);
    paintColorKeySwatch();
}

void frmMeshwright::sldColorKey_Scroll(int channel)
{
    const int value = sldColorKey[channel]->value();
    mskColorKey[channel]->setFieldText(QByteArray::number(value));
    vscrlColorKey[channel]->setSpinValue(value);
    paintColorKeySwatch();
}

void frmMeshwright::setSliderValue(int channel, int value)
{
    ++m_programSetsSlider;
    sldColorKey[channel]->setValue(value);
    --m_programSetsSlider;
}

void frmMeshwright::paintColorKeySwatch()
{
    const QColor colour(vscrlColorKey[0]->spinValue(), vscrlColorKey[1]->spinValue(),
                        vscrlColorKey[2]->spinValue());
    QPalette palette = lblShowColor->palette();
    // Every colour group, so the swatch keeps its colour while disabled.
    palette.setColor(QPalette::Window, colour);
    lblShowColor->setPalette(palette);
}

} // namespace mwui
