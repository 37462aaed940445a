#pragma once
// One colour key channel: the rules of its digit field and its spin bar, kept in step. The
// window binds its field, spin bar and slider to a channel; the command line types into one.

#include "base/Outcome.h"

#include <QByteArray>
#include <QObject>
#include <QString>

namespace slt {

// "red", "green" or "blue", as messages name channel 0, 1 or 2.
const char *channelName(int channel);

class ColorKeyChannel : public QObject {
    Q_OBJECT
public:
    // The state after the window has loaded: "128" and 128.
    explicit ColorKeyChannel(QObject *parent = nullptr);

    const QByteArray &fieldText() const { return m_field; }
    int value() const { return m_spin; }

    // A text put into the field: it keeps its digits, at most three; above 255 means 255. An
    // empty field keeps the last value.
    void setFieldText(QByteArrayView text);
    // A number put into the spin bar; raises "Invalid property value" outside 0 to 255.
    void setValue(qint64 value);

signals:
    // Each is emitted before the change spreads to the other side, as the window's own change
    // handlers run nested.
    void fieldTextChanged(const QByteArray &text);
    void valueChanged(int value);

private:
    QByteArray m_field;
    int m_spin;
};

struct ColorKeyTake {
    QByteArray fieldTexts[3];
    bool ok = true;    // false: the file's colour key was refused, as report says
    mw::Report report;
};

// A file's colour key elements put into the channels: the texts first, then the values, so a
// channel out of range is refused at its spin bar with its text already in place.
ColorKeyTake takeFileColorKey(const QByteArray (&elements)[3], ColorKeyChannel (&channels)[3]);

} // namespace slt
