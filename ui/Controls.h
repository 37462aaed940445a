#pragma once
// The few control kinds Qt lacks, made from Qt's own: a spin bar with its highest value at the
// top, digit fields, a six-character field, and check boxes read as 0, 1 or 2.

#include <QByteArray>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QtGlobal>

class QTimer;
class QWidget;

namespace mwui {

// Twips to pixels at the widget's logical dpi (15 twips to a pixel at 96 dpi).
int twips(const QWidget *reference, int value);
// Places a control from twip positions, relative to its container.
void placeTwips(QWidget *control, int left, int top, int width, int height);
// The toolkit's font at the small size the twip layout was drawn for, and group boxes drawn as
// that layout expects: the top line through the middle of the caption, so controls placed just
// below the caption sit inside the box whatever the style.
void useLayoutFont(QWidget *window);
// The group box's top line, from the box's top: half the caption's height.
int groupFrameTop(const QWidget *box);
// Widens a caption that the desktop's font makes longer than its place, so none is cut:
// to the right, or to the left where something stands close at its right.
enum class CaptionGrowth { Rightwards, Leftwards };
void fitCaption(QWidget *control, CaptionGrowth growth = CaptionGrowth::Rightwards);

// 0 unticked, 1 ticked, 2 greyed.
int checkValue(const QCheckBox *box);
// Changing the value emits stateChanged, so the box's handler runs before this returns.
void setCheckValue(QCheckBox *box, int value);

// A check box the user switches between unticked and ticked only; the program may grey it.
// Greyed shows a greyed tick (ticked, but not the user's to change), not the style's
// "partly" mark.
class TwoWayCheckBox : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;

protected:
    void nextCheckState() override;
    void paintEvent(QPaintEvent *event) override;
};

// A vertical scroll bar used as up and down arrows: 255 at the top, 0 at the bottom, so the
// upper arrow (and the Up key) raises the value by one. Only the two arrows are drawn, with a
// focus mark when it has the focus.
class SpinBar : public QScrollBar {
    Q_OBJECT
public:
    explicit SpinBar(QWidget *parent = nullptr);

    int spinValue() const;
    // Raises "Invalid property value" for a number outside 0 to 255 and keeps its value;
    // a different value emits spinValueChanged before this returns, the same value nothing.
    void setSpinValue(qint64 value);

signals:
    void spinValueChanged(int value);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A field of up to three digits. The user can type only digits; a text set by the program
// keeps only its digits, at most three.
class DigitField : public QLineEdit {
    Q_OBJECT
public:
    explicit DigitField(QWidget *parent = nullptr);

    // Setting the text it already shows changes nothing, not even the caret.
    void setFieldText(QByteArrayView text);

signals:
    // Up (+1) or Down (-1) was pressed in the field: the value steps as its spin arrows step it.
    void stepped(int delta);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// A free-text field that takes at most six characters from the user, while a longer text set
// by the program is shown whole. Reports when it loses the focus to another control.
class AutoLODField : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int TypedLimit = 6;
    explicit AutoLODField(QWidget *parent = nullptr);

signals:
    void lostFocus();

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    QString m_lastText;
};

// A one-line note that goes away by itself: shown in its place, cut in the middle with "..."
// where it is too long (whole in the tooltip), hidden again after a few seconds or by clear().
class StatusLine : public QLabel {
    Q_OBJECT
public:
    static constexpr int ShownMs = 6000;
    explicit StatusLine(QWidget *parent = nullptr);
    void showFor(const QString &text, int ms = ShownMs);
    void clear();
    // The note whole, as shown in the tooltip; "" when none is shown.
    QString fullText() const { return m_full; }

private:
    QString m_full;
    QTimer *m_timer = nullptr;
};

} // namespace mwui
