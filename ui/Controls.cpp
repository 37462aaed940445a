#include "ui/Controls.h"

#include <QKeyEvent>

#include "base/MwError.h"
#include "base/TextCodec.h"
#include "base/NumberRules.h"

#include <QChildEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QStyleOption>
#include <QStylePainter>
#include <QTimer>
#include <cmath>

namespace mwui {

namespace {

constexpr int ChannelTop = 255;

// Where a group box's caption starts, from the box's left edge, and the gap the top line
// leaves on either side of it.
constexpr int CaptionIndentTwips = 120;
constexpr int CaptionGap = 2;

QRect captionRect(const QGroupBox *box)
{
    if (box->title().isEmpty())
        return {};
    const QFontMetrics metrics = box->fontMetrics();
    const QString shown = QString(box->title()).remove(QLatin1Char('&'));
    return QRect(twips(box, CaptionIndentTwips), 0, metrics.horizontalAdvance(shown) + 2 * CaptionGap,
                 metrics.height());
}

// Draws the layout's group boxes in place of the style's, which may put the top line below
// the caption, where the layout has its first controls.
class GroupFrameLook : public QObject {
public:
    static constexpr char Name[] = "mwGroupFrameLook";
    explicit GroupFrameLook(QObject *parent) : QObject(parent) { setObjectName(QLatin1String(Name)); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ChildPolished) {
            auto *box = qobject_cast<QGroupBox *>(static_cast<QChildEvent *>(event)->child());
            if (box && !box->isCheckable() && !box->property(Marker).toBool()) {
                box->setProperty(Marker, true);
                box->installEventFilter(this); // its own group boxes too
                box->update();
            }
        } else if (event->type() == QEvent::Paint) {
            auto *box = qobject_cast<QGroupBox *>(watched);
            if (box && !box->isCheckable()) {
                paint(box);
                return true;
            }
        }
        return false;
    }

private:
    static constexpr const char *Marker = "mwLayoutFrame";

    // How far below the top of its rectangle the style draws a group box's line (some leave
    // room for a caption there), found by drawing one.
    static int styleFrameOffset(QStyle *style, const QStyleOptionFrame &frame)
    {
        const int height = 4 * frame.fontMetrics.height() + 32;
        QImage probe(32, height, QImage::Format_ARGB32_Premultiplied);
        probe.fill(Qt::transparent);
        QStyleOptionFrame sample = frame;
        sample.rect = probe.rect();
        {
            QPainter painter(&probe);
            style->drawPrimitive(QStyle::PE_FrameGroupBox, &sample, &painter, nullptr);
        }
        for (int y = 0; y < height / 2; ++y)
            for (int x = 0; x < probe.width(); ++x)
                if (qAlpha(probe.pixel(x, y)) > 0)
                    return y;
        return 0;
    }

    static void paint(QGroupBox *box)
    {
        QPainter painter(box);
        QStyle *style = box->style();
        const QRect caption = captionRect(box);

        QStyleOptionFrame frame;
        frame.initFrom(box);
        frame.rect = box->rect();
        frame.lineWidth = 1;
        frame.midLineWidth = 0;
        frame.features = box->isFlat() ? QStyleOptionFrame::Flat : QStyleOptionFrame::None;
        frame.rect.setTop(groupFrameTop(box) - styleFrameOffset(style, frame));
        painter.save();
        if (caption.isValid())
            painter.setClipRegion(QRegion(box->rect()).subtracted(caption));
        style->drawPrimitive(QStyle::PE_FrameGroupBox, &frame, &painter, nullptr);
        painter.restore();

        if (caption.isValid())
            style->drawItemText(&painter, caption.adjusted(CaptionGap, 0, -CaptionGap, 0),
                                Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, box->palette(),
                                box->isEnabled(), box->title(), QPalette::WindowText);
    }
};

} // namespace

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
    if (!window->findChild<QObject *>(QLatin1String(GroupFrameLook::Name), Qt::FindDirectChildrenOnly))
        window->installEventFilter(new GroupFrameLook(window));
}

int groupFrameTop(const QWidget *box) { return box->fontMetrics().height() / 2; }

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

void TwoWayCheckBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    if (checkState() == Qt::PartiallyChecked) {
        option.state &= ~QStyle::State_NoChange;
        option.state |= QStyle::State_On;
        // The tick in the colour of disabled text, whether the box is enabled or not.
        const QColor grey = option.palette.color(QPalette::Disabled, QPalette::Text);
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            option.palette.setColor(group, QPalette::Text, grey);
    }
    painter.drawControl(QStyle::CE_CheckBox, option);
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

void SpinBar::paintEvent(QPaintEvent *)
{
    // Two arrow buttons and nothing between them: at this height a style's own scroll bar
    // squeezes its handle and the buttons' edges into a double line between the arrows.
    QPainter painter(this);
    QStyleOptionSlider bar;
    initStyleOption(&bar);
    QStyle *style = this->style();
    QRect upper = style->subControlRect(QStyle::CC_ScrollBar, &bar, QStyle::SC_ScrollBarSubLine, this);
    QRect lower = style->subControlRect(QStyle::CC_ScrollBar, &bar, QStyle::SC_ScrollBarAddLine, this);
    if (upper.isEmpty() || lower.isEmpty() || upper.bottom() >= lower.top()) {
        upper = QRect(0, 0, width(), height() / 2);
        lower = QRect(0, upper.bottom() + 1, width(), height() - upper.height());
    } else {
        // The sliver between the arrows steps the same way as the arrow next to it.
        const int middle = (upper.bottom() + lower.top()) / 2;
        upper.setBottom(middle);
        lower.setTop(middle + 1);
    }

    const struct {
        QRect place;
        QStyle::SubControl part;
        QStyle::PrimitiveElement arrow;
    } buttons[] = {{upper, QStyle::SC_ScrollBarSubLine, QStyle::PE_IndicatorArrowUp},
                   {lower, QStyle::SC_ScrollBarAddLine, QStyle::PE_IndicatorArrowDown}};
    for (const auto &button : buttons) {
        QStyleOption option;
        option.initFrom(this);
        option.rect = button.place;
        option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
        const bool active = bar.activeSubControls & button.part;
        if (active && (bar.state & QStyle::State_Sunken))
            option.state |= QStyle::State_Sunken;
        else
            option.state |= QStyle::State_Raised;
        if (active && (bar.state & QStyle::State_MouseOver))
            option.state |= QStyle::State_MouseOver;
        style->drawPrimitive(QStyle::PE_PanelButtonBevel, &option, &painter, this);
        const int inset = qMax(2, button.place.height() / 5);
        option.rect = button.place.adjusted(inset, inset, -inset, -inset);
        style->drawPrimitive(button.arrow, &option, &painter, this);
    }

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // Shown however the focus came, as a field shows its caret; styles that draw a mark
        // only after a Tab would show none for a click.
        focus.state |= QStyle::State_KeyboardFocusChange;
        focus.backgroundColor = palette().color(QPalette::Button);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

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

void DigitField::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() == Qt::NoModifier && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        emit stepped(event->key() == Qt::Key_Up ? 1 : -1);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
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

StatusLine::StatusLine(QWidget *parent) : QLabel(parent), m_timer(new QTimer(this))
{
    setTextFormat(Qt::PlainText);
    m_timer->setObjectName(QStringLiteral("tmrStatusLine"));
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &StatusLine::clear);
    hide(); // covers nothing while it has nothing to say
}

void StatusLine::showFor(const QString &text, int ms)
{
    m_full = text;
    QLabel::setText(fontMetrics().elidedText(text, Qt::ElideMiddle, contentsRect().width()));
    setToolTip(text);
    show();
    m_timer->start(ms);
}

void StatusLine::clear()
{
    m_timer->stop();
    m_full.clear();
    QLabel::clear();
    setToolTip(QString());
    hide();
}

} // namespace mwui
