// The colour key editor of the main window: per channel a digit field, a spin bar and a
// slider, bound to the model's channel, which keeps them in step; the swatch painted from the
// spin bars.
//
// Every chain ends by itself: after a channel has spread a new value, each further setting
// meets the value already there and raises nothing.

#include "ui/Controls.h"
#include "base/NumberRules.h"
#include "base/TextCodec.h"
#include "ui/frmMeshwright.h"

#include <QLabel>
#include <QSlider>

namespace mwui {

void frmMeshwright::bindColorKeyChannels()
{
    for (int n = 0; n < 3; ++n) {
        slt::ColorKeyChannel &channel = m_model.channel[n];
        connect(&channel, &slt::ColorKeyChannel::fieldTextChanged, this,
                [this, n](const QByteArray &text) { mskColorKey[n]->setFieldText(text); });
        connect(&channel, &slt::ColorKeyChannel::valueChanged, this, [this, n](int value) {
            guarded("vscrlColorKey_Change", [&] { vscrlColorKey[n]->setSpinValue(value); });
            setSliderValue(n, value);
            paintColorKeySwatch();
        });
        connect(mskColorKey[n], &QLineEdit::textChanged, this,
                [this, n] { guarded("mskColorKey_Change", [&] { mskColorKey_Change(n); }); });
        connect(vscrlColorKey[n], &SpinBar::spinValueChanged, this,
                [this, n] { guarded("vscrlColorKey_Change", [&] { vscrlColorKey_Change(n); }); });
        connect(sldColorKey[n], &QSlider::valueChanged, this, [this, n] {
            if (m_programSetsSlider == 0)
                guarded("sldColorKey_Scroll", [&] { sldColorKey_Scroll(n); });
        });
    }
}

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
    m_model.channel[channel].setFieldText(mw::bytesFromText(mskColorKey[channel]->text()));
}

void frmMeshwright::vscrlColorKey_Change(int channel)
{
    m_model.channel[channel].setValue(vscrlColorKey[channel]->spinValue());
}

void frmMeshwright::sldColorKey_Scroll(int channel)
{
    m_model.channel[channel].setValue(sldColorKey[channel]->value());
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
