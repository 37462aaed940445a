// How the program's own controls draw: the greyed tick, the spin bar's focus mark and the
// group boxes' top line, read from the pixels of the rendered widgets.

#include "GuiTest.h"

#include "ui/Controls.h"
#include "ui/frmMeshwright.h"

#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

using namespace guitest;

namespace {

QImage render(QWidget *widget) { return widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }

bool differ(QRgb a, QRgb b, int by = 24)
{
    return qAbs(qRed(a) - qRed(b)) > by || qAbs(qGreen(a) - qGreen(b)) > by || qAbs(qBlue(a) - qBlue(b)) > by;
}

// The pixels where two renderings of the same widget differ.
QList<QPoint> changed(const QImage &from, const QImage &to)
{
    QList<QPoint> points;
    for (int y = 0; y < qMin(from.height(), to.height()); ++y)
        for (int x = 0; x < qMin(from.width(), to.width()); ++x)
            if (differ(from.pixel(x, y), to.pixel(x, y)))
                points << QPoint(x, y);
    return points;
}

int lightness(const QImage &image, const QList<QPoint> &points)
{
    qint64 sum = 0;
    for (const QPoint &p : points)
        sum += qGray(image.pixel(p));
    return points.isEmpty() ? 0 : int(sum / points.size());
}

} // namespace

class TestControls : public QObject {
    Q_OBJECT

private slots:
    void greyedTick_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("disabled, as the program shows it") << false;
        QTest::newRow("enabled") << true;
    }
    // Greyed reads as a greyed tick: the tick's own shape, lighter than a tick the user set,
    // not the style's filled "partly" square.
    void greyedTick()
    {
        QFETCH(bool, enabled);
        mwui::TwoWayCheckBox box(QStringLiteral("Add LOD 1?"));
        box.setEnabled(enabled);
        box.resize(box.sizeHint());
        const auto look = [&](int value) {
            mwui::setCheckValue(&box, value);
            return render(&box);
        };
        const QImage unticked = look(0), ticked = look(1), greyed = look(2);
        const QList<QPoint> tick = changed(unticked, ticked), grey = changed(unticked, greyed);
        QVERIFY(!tick.isEmpty());
        QVERIFY(!grey.isEmpty());
        int shared = 0;
        for (const QPoint &p : grey)
            shared += tick.contains(p);
        // Nearly the same pixels: the edges of an antialiased tick may fall either way.
        QVERIFY2(shared * 10 >= grey.size() * 8 && shared * 10 >= tick.size() * 8,
                 qPrintable(QStringLiteral("tick %1, greyed %2, both %3").arg(tick.size()).arg(grey.size()).arg(shared)));
        if (enabled)
            QVERIFY(lightness(greyed, tick) > lightness(ticked, tick));
        QCOMPARE(mwui::checkValue(&box), 2);
    }

    void spinBarShowsItsFocus()
    {
        QWidget window;
        auto *other = new QLineEdit(&window);
        auto *spin = new mwui::SpinBar(&window);
        mwui::placeTwips(spin, 600, 0, 255, 375);
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        other->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(other->hasFocus());
        const QImage without = render(spin);
        spin->setFocus(Qt::MouseFocusReason); // a click shows it as well as a Tab
        QTRY_VERIFY(spin->hasFocus());
        QVERIFY(!changed(without, render(spin)).isEmpty());
    }

    // The controls the layout puts just below a group box's caption sit inside its frame: the
    // top line runs above them, through the caption.
    void groupBoxLineAboveItsFirstControls()
    {
        auto window = std::make_unique<mwui::frmMeshwright>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QGroupBox *frame = control<QGroupBox>(window, "Frame2");
        const QImage picture = render(frame);
        // The frame's right edge, faint in some styles and far from the caption: the first of
        // the rightmost columns that turns from the background to a line; its top is where the
        // line starts.
        const QRgb background = picture.pixel(picture.width() - 1, 0);
        int top = -1;
        for (int x = picture.width() - 1; x >= picture.width() - 4 && top < 0; --x)
            for (int y = 0; y < picture.height() / 2; ++y)
                if (differ(picture.pixel(x, y), background, 8) && differ(picture.pixel(x, y + 4), background, 8)) {
                    top = y;
                    break;
                }
        QVERIFY(top >= 0);
        const int browseTop = control<QPushButton>(window, "btnBrowseTextureMap")->y();
        const int fieldTop =
            control<QLineEdit>(window, "txtTextureMap")->mapTo(window.get(), QPoint()).y() - frame->y();
        QVERIFY2(top < browseTop && top < fieldTop,
                 qPrintable(QStringLiteral("line at %1, Browse at %2, field at %3").arg(top).arg(browseTop).arg(fieldTop)));
        // Through the caption, not below it.
        QVERIFY(top < frame->fontMetrics().height());
    }
};

MW_GUI_TEST_MAIN(TestControls)
#include "tst_controls.moc"
