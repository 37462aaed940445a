#include "Controls.h"

#include "MwError.h"
#include "TextCodec.h"
#include "NumberRules.h"

#include <QFocusEvent>
#include <QRegularExpressionValidator>
#include <cmath>

namespace mwui {

namespace {
constexpr int ChannelTop = 255;
}

int twips(const QWidget *reference, int value)
{
    const double dpi = reference ? reference->logicalDpiX() : 96.0;
    return int(std::lround(value * dpi / 1440.0));
}

void placeTwips(QWidget *control, int left, int top, int width, int height)
{
    control->setGeometry(twips(control, left), twips(control, top), twips(control, width),
                         twips(control, height));
}

void useLayoutFont(QWidget *window)
{
    QFont font = window->font();
    font.setPointSizeF(8);
    window->setFont(font);
}

void fitCaption(QWidget *control, CaptionGrowth growth)
{
    const int wanted = control->sizeHint().width();
    if (wanted <= control->width())
        return;
    QRect place = control->geometry();
    if (growth == CaptionGrowth::Leftwards)
        place.setLeft(place.right() + 1 - wanted);
    else
        place.setWidth(wanted);
    // A caption never runs past its container's edge.
    if (const QWidget *container = control->parentWidget(); container && place.right() >= container->width())
        place.moveRight(container->width() - 1);
    control->setGeometry(place);
}

int checkValue(const QCheckBox *box)
{
    switch (box->checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    case Qt::Unchecked:
        break;
    }
    return 0;
}

void setCheckValue(QCheckBox *box, int value)
{
    if (value < 0 || value > 2)
        mw::raise(mw::err::InvalidPropertyValue);
    box->setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

void TwoWayCheckBox::nextCheckState()
{
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

SpinBar::SpinBar(QWidget *parent) : QScrollBar(Qt::Vertical, parent)
{
    // Qt's scroll bar grows downwards; the bar's own position is the distance from the top.
    setRange(0, ChannelTop);
    setSingleStep(1);
    setPageStep(1);
    setValue(ChannelTop);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QScrollBar::valueChanged, this,
            [this](int position) { emit spinValueChanged(ChannelTop - position); });
}

int SpinBar::spinValue() const { return ChannelTop - value(); }

void SpinBar::setSpinValue(qint64 value)
{
    if (value < 0 || value > ChannelTop)
        mw::raise(mw::err::InvalidPropertyValue);
    setValue(ChannelTop - int(value));
}

DigitField::DigitField(QWidget *parent) : QLineEdit(parent)
{
    setMaxLength(3);
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), this));
}

void DigitField::setFieldText(QByteArrayView text)
{
    const QString kept = mw::textFromBytes(mw::fieldDigits(text));
    if (kept != this->text())
        setText(kept);
}

AutoLODField::AutoLODField(QWidget *parent) : QLineEdit(parent)
{
    // No maxLength: it would cut a longer text set by the program. The user's edits are held
    // to the limit instead; shortening is always allowed.
    connect(this, &QLineEdit::textEdited, this, [this](const QString &edited) {
        if (edited.size() > TypedLimit && edited.size() > m_lastText.size()) {
            const int caret = qMin(cursorPosition(), int(m_lastText.size()));
            setText(m_lastText);
            setCursorPosition(caret);
        }
    });
    // The field's own text, not the signal's: a refused edit is still announced after the
    // text was put back.
    connect(this, &QLineEdit::textChanged, this, [this] { m_lastText = text(); });
}

void AutoLODField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Switching to another program or opening a menu keeps the focus in the field.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        emit lostFocus();
}

} // namespace mwui
