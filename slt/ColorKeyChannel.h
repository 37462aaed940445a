#pragma once
// One colour key channel as the window's field and spin bar keep it, without a window:
// the front ends that have no window take colour key texts exactly as the window would.

#include <QByteArray>
#include <QString>

namespace slt {

class ColorKeyChannel {
public:
    // The state after the window has loaded: "128" and 128.
    ColorKeyChannel();

    const QByteArray &fieldText() const { return m_field; }
    int value() const { return m_spin; }

    // A text put into the field: it keeps its digits, at most three; above 255 means 255.
    void setFieldText(QByteArrayView text);
    // A number put into the spin bar; raises "Invalid property value" outside 0 to 255.
    void setValue(int value);

private:
    void fieldChanged();
    void spinChanged();

    QByteArray m_field;
    int m_spin;
};

struct ColorKeyTake {
    QByteArray fieldTexts[3];
    bool ok = true;             // false: the window would refuse the file's colour key
    QString error;              // the error report when !ok
};

// What the colour key fields hold after a file's colour key elements were put in, starting
// from the given channels; mirrors the window's reading of a file's colour key.
ColorKeyTake takeFileColorKey(const QByteArray (&elements)[3], ColorKeyChannel (&channels)[3]);

} // namespace slt
