// The texture view: what it draws for key texels and near misses, its counts, the eyedropper,
// the texts for a texture it cannot show, zoom keys, closing, and following the file.

#include "GuiTest.h"

#include "ui/TextureView.h"
#include "TgaWriter.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QLabel>
#include <QRegularExpression>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QWheelEvent>
#include <QWindow>
#include <cstdio>
#include <memory>

using namespace guitest;
using mwui::TextureView;
using tgatest::Rgba;
using tgatest::Texels;

namespace {

// The key as a QRgb, for comparing with pixels and passing to the drawing functions; kKeyTexel
// below is the same colour as a texel to write into a file. The two must stay equal, or the
// fixtures no longer contain the key that the tests look for.
const QRgb kKey = qRgb(255, 0, 255);
const Rgba kKeyTexel{255, 0, 255, 255};

// 4 x 2 texels against the key 255, 0, 255 at tolerance 8: three equal to it, two within 8
// (one of them exactly 8 off), one 9 off, two far.
Texels keyFixture()
{
    // The expected counts, coordinates and colours in the tests below are read off this layout, so
    // changing a texel means changing them too. The rows hold key, near, far, key, then near, far,
    // key, 9 off. Texel (1, 0) is 5 off in red and 5 off in green, and it still counts at
    // tolerance 7. A sum of 10 or a straight distance of about 7.07 would not, so the tests pin a
    // channel by channel comparison.
    Texels t(4, 2);
    t.at(0, 0) = kKeyTexel;
    t.at(1, 0) = {250, 5, 255, 255};
    t.at(2, 0) = {10, 20, 30, 255};
    t.at(3, 0) = kKeyTexel;
    t.at(0, 1) = {255, 0, 247, 255};
    t.at(1, 1) = {0, 128, 0, 255};
    t.at(2, 1) = kKeyTexel;
    t.at(3, 1) = {255, 9, 255, 255};
    return t;
}

// Encodes the texels as the bytes of a TGA file, so a test can either write them to disk or hand
// them to the decoder directly.
QByteArray tgaOf(const Texels &t, tgatest::Layout layout = tgatest::Layout::TrueColor24, bool rle = false)
{
    tgatest::TgaOptions o;
    o.layout = layout;
    o.rle = rle;
    return tgatest::writeTga(t, o);
}

// The checkerboard square a pixel of the texture at (px, py) from its top left corner falls on.
QRgb checkerAt(int px, int py)
{
    // Integer division numbers the squares across and down, and an odd sum is dark. Both offsets
    // have to be zero or more: division rounds towards zero, so the squares on either side of the
    // origin would share number 0 and break the pattern.
    return ((px / mwui::CheckerSquare + py / mwui::CheckerSquare) % 2) ? mwui::CheckerDark : mwui::CheckerLight;
}

} // namespace

// Each test function gets a new folder with crate.tga in it and a new, visible view that has not
// been given a texture yet. Tests that need the picture call showFixture(), which waits for it,
// because reading goes on after setTexture() returns. For the same reason results are mostly
// awaited with the QTRY macros, while a plain QCOMPARE checks what must already hold. The moc
// include at the end is needed because this Q_OBJECT class is defined in a .cpp file.
class TestTextureView : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        // A path in the folder, though no crate.slt is written there. The tests pass it to
        // setTexture() for its folder, which is where the view looks for the texture.
        m_lod0 = m_folder->filePath(QStringLiteral("crate.slt"));
        QVERIFY(writeBytes(texturePath(), tgaOf(keyFixture())));
        m_view = std::make_unique<TextureView>();
        m_view->show();
        // Grabs, focus and geometry mean something only once the window is on screen. If this
        // check fails, Qt Test does not run the test function.
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }
    // The view goes first, while its folder still exists; the folder is replaced by the next
    // init(). No view is then left following a file that is being deleted.
    void cleanup() { m_view.reset(); }

    // The drawing on its own, into an image: checkerboard through the key texels, the near
    // miss colour on texels within the tolerance, the rest as they are.
    void renderingIntoAnImage()
    {
        const slt::TextureLoad load = slt::decodeTga(tgaOf(keyFixture()));
        QVERIFY(load.ok());
        const int s = 8;
        const QRgb nearMiss = mwui::nearMissColor(kKey).rgb();
        QCOMPARE(nearMiss, qRgb(0, 255, 0));
        const QImage keyed = mwui::keyedTexture(*load.image, true, kKey, 8);
        // The target is 32 x 16 pixels at (4, 4), which leaves a black border of 4 pixels all
        // round to show any painting outside it.
        QImage canvas(40, 24, QImage::Format_RGB32);
        canvas.fill(Qt::black);
        {
            // The inner scope ends the painter before the canvas is read.
            QPainter p(&canvas);
            mwui::paintKeyedTexture(p, keyed, QRectF(4, 4, 4 * s, 2 * s));
        }
        // Reads the middle pixel of a texel: texel (3, 0) is at canvas pixel (32, 8), which is
        // (28, 4) from the corner of the picture. The checkerboard is expected to start at that
        // corner and not at the corner of the canvas, hence the offsets without the 4.
        const auto at = [&](int x, int y) { return canvas.pixel(4 + x * s + s / 2, 4 + y * s + s / 2); };
        QCOMPARE(at(0, 0), checkerAt(s / 2, s / 2));
        QCOMPARE(at(3, 0), checkerAt(3 * s + s / 2, s / 2));
        QCOMPARE(at(2, 1), checkerAt(2 * s + s / 2, s + s / 2));
        QVERIFY(at(3, 0) != at(0, 0)); // both squares of the checkerboard show
        QCOMPARE(at(1, 0), nearMiss);
        QCOMPARE(at(0, 1), nearMiss);
        QCOMPARE(at(2, 0), qRgb(10, 20, 30));
        QCOMPARE(at(3, 1), qRgb(255, 9, 255));
        // Nearest neighbour: every pixel of a texel alike, up to its edges.
        QCOMPARE(canvas.pixel(4 + 2 * s, 4), qRgb(10, 20, 30));
        // Texel (2, 0) covers canvas pixels 20 to 27 across and 4 to 11 down, so these two checks
        // read its first and last pixel. Smooth scaling would mix in the neighbours' colours
        // there.
        QCOMPARE(canvas.pixel(4 + 3 * s - 1, 4 + s - 1), qRgb(10, 20, 30));
        QCOMPARE(canvas.pixel(3, 3), qRgb(0, 0, 0)); // nothing outside the target

        // Key off: every texel in its own colour.
        const QImage plain = mwui::keyedTexture(*load.image, false, kKey, 8);
        QCOMPARE(plain.pixel(0, 0), kKey);
        QCOMPARE(plain.pixel(1, 0), qRgb(250, 5, 255));
    }

    // Smaller than 1:1 each pixel stands for a block of texels: a near miss in it wins, then a
    // key texel, then the texel at its centre.
    void zoomedOutDrawingKeepsKeyAndNearMissTexels()
    {
        const slt::TextureLoad load = slt::decodeTga(tgaOf(keyFixture()));
        QVERIFY(load.ok());
        const QRgb near = mwui::nearMissColor(kKey).rgb();
        const QImage keyed = mwui::keyedTexture(*load.image, true, kKey, 8);
        QImage canvas(4, 2, QImage::Format_RGB32);
        canvas.fill(Qt::black);
        {
            QPainter p(&canvas);
            // 4 x 2 texels into 2 x 1 pixels: texels 0 and 1 of both rows, then 2 and 3.
            const QImage reduced = mwui::zoomedOutTexture(keyed, 0.5, near);
            // The left pixel covers two near misses, a key texel and a plain one, so the near miss
            // colour wins. The right one covers two key texels, a plain one and the one 9 off, so
            // it stays see-through and the checkerboard shows.
            mwui::paintKeyedTexture(p, reduced, QRectF(0, 0, 2, 1));
        }
        QCOMPARE(canvas.pixel(0, 0), near);            // a near miss beside key texels
        QCOMPARE(canvas.pixel(1, 0), checkerAt(1, 0)); // key texels beside plain ones
        QCOMPARE(canvas.pixel(2, 0), qRgb(0, 0, 0));   // nothing outside the target

        // Without near misses to show, a block of plain texels shows its centre texel.
        const QImage plain = mwui::zoomedOutTexture(mwui::keyedTexture(*load.image, false, kKey, 8), 0.5, std::nullopt);
        QCOMPARE(plain.size(), QSize(2, 1));
        QCOMPARE(plain.pixel(0, 0), qRgb(0, 128, 0));    // texel (1, 1)
        QCOMPARE(plain.pixel(1, 0), qRgb(255, 9, 255));  // texel (3, 1)
    }

    // A large texture at Fit: each scattered near miss and key texel shows in the picture.
    void zoomedOutViewShowsIsolatedTexels()
    {
        const int side = 2048;
        const Rgba ground{90, 110, 130, 255};
        Texels t(side, side, ground);
        std::vector<QPoint> nearMisses, keys;
        // A fixed seed gives the same number sequence on each run, so a failure can be repeated.
        // The unsigned arithmetic wraps by definition, and the shift drops the low bits, which
        // vary least in a generator of this kind.
        quint32 seed = 12345;
        const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
        // A grid of 10 x 10 cells, 204 texels apart, gets 100 near misses and, in every fifth
        // cell, 20 key texels. Near misses lie 10 to 89 texels into their cell and keys 120 to
        // 179, so the two kinds are at least 31 apart. That keeps them out of one another's pixel
        // when reduced, where a near miss would hide a key, and rules out duplicates that would
        // spoil the counts.
        for (int cell = 0; cell < 100; ++cell) {
            const int cx = (cell % 10) * (side / 10), cy = (cell / 10) * (side / 10);
            nearMisses.emplace_back(cx + 10 + int(next() % 80), cy + 10 + int(next() % 80));
            if (cell % 5 == 0)
                keys.emplace_back(cx + 120 + int(next() % 60), cy + 120 + int(next() % 60));
        }
        for (const QPoint &p : nearMisses)
            t.at(p.x(), p.y()) = Rgba{250, 3, 252, 255};
        for (const QPoint &p : keys)
            t.at(p.x(), p.y()) = kKeyTexel;
        // Run-length encoding keeps this file small, as nearly all of its 4,194,304 texels are the
        // ground colour.
        QVERIFY(writeBytes(texturePath(), tgaOf(t, tgatest::Layout::TrueColor24, true)));
        m_view->setColorKey(true, 255, 0, 255);
        m_view->setTexture("crate.tga", m_lod0, QString());
        // Writing, reading and counting this many texels can take longer than the default wait,
        // hence 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(m_view->hasTexture(), 20000);
        QCOMPARE(m_view->counts()->exact, qint64(keys.size()));
        QCOMPARE(m_view->counts()->nearMisses, qint64(nearMisses.size()));
        QVERIFY(m_view->isFitting());
        // Makes sure the picture really is reduced to less than half size; otherwise the checks
        // below would not test the merging of texels.
        QVERIFY(m_view->zoomFactor() < 0.5);

        const QImage shot = canvasViewport()->grab().toImage();
        const QPoint origin = m_view->viewportPointOfTexel(0, 0);
        // Setting the alpha bits makes the pixel comparable with qRgb(), which yields full alpha,
        // whatever the grabbed image holds there.
        const auto at = [&](const QPoint &texel) {
            return shot.pixel(m_view->viewportPointOfTexel(texel.x(), texel.y())) | 0xff000000;
        };
        int nearShown = 0, keysShown = 0;
        for (const QPoint &p : nearMisses)
            nearShown += at(p) == qRgb(0, 255, 0);
        for (const QPoint &p : keys) {
            // The checkerboard starts at the picture's corner, so the expected square depends on
            // the distance from the pixel of texel (0, 0).
            const QPoint px = m_view->viewportPointOfTexel(p.x(), p.y()) - origin;
            keysShown += at(p) == checkerAt(px.x(), px.y());
        }
        QCOMPARE(nearShown, int(nearMisses.size()));
        QCOMPARE(keysShown, int(keys.size()));
        // Texel (2028, 2028) is over 100 texels from the nearest marked one, whose coordinates end
        // at 1925, so the ground must show unchanged.
        QCOMPARE(at(QPoint(side - 20, side - 20)), qRgb(90, 110, 130));
    }

    void nearMissColorIsFarFromTheKey_data()
    {
        // The names are those the legend shows to the user. The rows cover keys at the corners of
        // the colour cube, where the highlight has to differ strongly from the key in some
        // channel.
        QTest::addColumn<QRgb>("key");
        QTest::addColumn<QString>("name");
        QTest::newRow("magenta key") << qRgb(255, 0, 255) << "lime green";
        QTest::newRow("lime key") << qRgb(0, 255, 0) << "magenta";
        QTest::newRow("black key") << qRgb(0, 0, 0) << "magenta";
        QTest::newRow("white key") << qRgb(255, 255, 255) << "lime green";
        QTest::newRow("blue key") << qRgb(0, 0, 255) << "yellow";
    }
    void nearMissColorIsFarFromTheKey()
    {
        QFETCH(QRgb, key);
        QTEST(mwui::nearMissColorName(key), "name");
    }

    void keyTexelsShowTheCheckerboardAndNearMissesAreHighlighted()
    {
        showFixture();
        m_view->setZoom(8);
        const QImage shot = canvasViewport()->grab().toImage();
        // viewportPointOfTexel() gives the middle of a texel, which at 8:1 is 4 pixels in from its
        // corner. Taking off (4, 4) yields the corner of the picture, where the checkerboard
        // starts.
        const QPoint origin = m_view->viewportPointOfTexel(0, 0) - QPoint(4, 4);
        const auto at = [&](int x, int y) { return shot.pixel(m_view->viewportPointOfTexel(x, y)) | 0xff000000; };
        const auto checker = [&](int x, int y) {
            const QPoint p = m_view->viewportPointOfTexel(x, y) - origin;
            return checkerAt(p.x(), p.y());
        };
        QCOMPARE(at(0, 0), checker(0, 0));
        QCOMPARE(at(3, 0), checker(3, 0));
        QCOMPARE(at(2, 1), checker(2, 1));
        QCOMPARE(at(1, 0), qRgb(0, 255, 0));
        QCOMPARE(at(0, 1), qRgb(0, 255, 0));
        QCOMPARE(at(3, 1), qRgb(255, 9, 255));
        QCOMPARE(at(1, 1), qRgb(0, 128, 0));
        QCOMPARE(counts()->text(), QStringLiteral("3 texels are the colour key; 2 are within 8 of it"));
        QVERIFY(m_view->findChild<QLabel *>(QStringLiteral("lblNearMissLegend"))->text().contains("lime green"));
    }

    void toleranceChangesTheCounts()
    {
        showFixture();
        auto *tolerance = m_view->findChild<QSpinBox *>(QStringLiteral("spnTolerance"));
        QVERIFY(tolerance);
        QCOMPARE(tolerance->value(), 8);
        QCOMPARE(tolerance->minimum(), 0);
        QCOMPARE(tolerance->maximum(), 255);
        // At 7 the texel (0, 1), exactly 8 off in blue, drops out and (1, 0) remains. The text
        // also has to change from "are" to "is" for a count of one.
        tolerance->setValue(7);
        QTRY_COMPARE(counts()->text(), QStringLiteral("3 texels are the colour key; 1 is within 7 of it"));
        tolerance->setFocus();
        // With the old 7 selected the typed 9 replaces it; without the selection the digit would
        // be added to the number already there.
        tolerance->selectAll();
        QTest::keyClicks(tolerance, QStringLiteral("9"));
        QTRY_COMPARE(counts()->text(), QStringLiteral("3 texels are the colour key; 3 are within 9 of it"));
        // The two near misses of the fixture plus texel (3, 1), which is 9 off in green. Texels
        // equal to the key are counted apart and not again as near misses.
        QCOMPARE(m_view->counts()->nearMisses, 3);
        tolerance->setValue(0);
        QTRY_COMPARE(counts()->text(), QStringLiteral("3 texels are the colour key; 0 are within 0 of it"));
        // The texel 9 off is near at 9 and drawn so; at 0 it is itself again.
        m_view->setZoom(8);
        QCOMPARE(canvasViewport()->grab().toImage().pixel(m_view->viewportPointOfTexel(3, 1)) | 0xff000000,
                 qRgb(255, 9, 255));
    }

    void colorKeyFollowed()
    {
        showFixture();
        m_view->setColorKey(false, 255, 0, 255);
        QTRY_COMPARE(counts()->text(), QStringLiteral("Colour key off"));
        // With the key off there are no counts at all, which is not the same as counts of zero.
        QVERIFY(!m_view->counts());
        m_view->setZoom(8);
        QCOMPARE(canvasViewport()->grab().toImage().pixel(m_view->viewportPointOfTexel(0, 0)) | 0xff000000,
                 kKey);
        // Texel (1, 1) has exactly this colour, and no other texel comes within 8 of it.
        m_view->setColorKey(true, 0, 128, 0);
        QTRY_COMPARE(counts()->text(), QStringLiteral("1 texel is the colour key; 0 are within 8 of it"));
        // Out of range channels are clamped, not wrapped.
        m_view->setColorKey(true, 300, -4, 300);
        QTRY_COMPARE(counts()->text(), QStringLiteral("3 texels are the colour key; 2 are within 8 of it"));
    }

    void clickPicksTheTexelAndHoverShowsIt()
    {
        showFixture();
        m_view->setZoom(8);
        QSignalSpy picked(m_view.get(), &TextureView::texelPicked);
        QWidget *viewport = canvasViewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, m_view->viewportPointOfTexel(1, 0));
        QCOMPARE(picked.count(), 1);
        QCOMPARE(picked.at(0), (QList<QVariant>{250, 5, 255}));
        QTest::mouseClick(viewport, Qt::LeftButton, {}, m_view->viewportPointOfTexel(3, 1));
        QCOMPARE(picked.at(1), (QList<QVariant>{255, 9, 255}));
        // Off the texture nothing is picked.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, m_view->viewportPointOfTexel(0, 0) - QPoint(6, 6));
        QCOMPARE(picked.count(), 2);

        // Hovering: sent straight to the viewport, since QTest::mouseMove goes through the
        // cursor position, which a busy machine delivers late.
        auto *info = m_view->findChild<QLabel *>(QStringLiteral("lblTexelInfo"));
        // sendEvent() returns after the event has been handled, so the label can be compared at
        // once without waiting.
        const auto hover = [&](const QPoint &at) {
            QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
        };
        hover(m_view->viewportPointOfTexel(2, 1));
        QCOMPARE(info->text(), QStringLiteral("x 2, y 1: 255, 0, 255"));
        hover(m_view->viewportPointOfTexel(1, 0));
        QCOMPARE(info->text(), QStringLiteral("x 1, y 0: 250, 5, 255"));
        hover(m_view->viewportPointOfTexel(0, 0) - QPoint(6, 6));
        QCOMPARE(info->text(), QString());
    }

    // The readout below the picture has its room from the start: the picture stays where it
    // is while the pointer comes, moves and goes, at the size it opens with and at the
    // smallest it is made beside the main window.
    void pictureStaysWhileTheReadoutChanges_data()
    {
        QTest::addColumn<QSize>("size");
        // A default QSize is not valid, which the test takes as leaving the view at the size it
        // opened with.
        QTest::newRow("as opened") << QSize();
        QTest::newRow("smallest beside the window") << TextureView::smallestBeside();
    }
    void pictureStaysWhileTheReadoutChanges()
    {
        QFETCH(QSize, size);
        // Large enough for long readout texts, so that the room they need shows.
        QVERIFY(writeBytes(texturePath(), tgaOf(Texels(1000, 1000, Rgba{255, 255, 255}))));
        if (size.isValid())
            m_view->resize(size);
        m_view->setColorKey(true, 255, 0, 255);
        m_view->setTexture("crate.tga", m_lod0, QString());
        QTRY_VERIFY(m_view->hasTexture());
        // Runs the layout requests still queued, so that the size hint and the rectangle taken as
        // the reference are the settled ones.
        QCoreApplication::sendPostedEvents();
        // Neither the room kept for the readout nor the controls keep the view too wide to stand
        // beside the main window.
        QVERIFY2(m_view->minimumSizeHint().width() <= TextureView::smallestBeside().width(),
                 qPrintable(QString::number(m_view->minimumSizeHint().width())));
        QWidget *viewport = canvasViewport();
        // The viewport's place and size within the view. Comparing this catches a layout that
        // moves or shrinks the picture, while the point of texel (0, 0) also catches a picture
        // that shifts inside an unchanged viewport.
        const auto picture = [&] {
            QCoreApplication::sendPostedEvents(); // the layout's pending requests
            return QRect(viewport->mapTo(m_view.get(), QPoint()), viewport->size());
        };
        const auto hover = [&](const QPoint &at) {
            QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
        };
        const QRect before = picture();
        const QPoint texel = m_view->viewportPointOfTexel(0, 0);
        auto *info = m_view->findChild<QLabel *>(QStringLiteral("lblTexelInfo"));
        hover(m_view->viewportPointOfTexel(999, 999));
        // A long readout: a pixel of a small picture stands for several texels, so any of them.
        QVERIFY2(QRegularExpression(QStringLiteral("^x \\d{3}, y \\d{3}: 255, 255, 255$")).match(info->text()).hasMatch(),
                 qPrintable(info->text()));
        QCOMPARE(picture(), before);
        QCOMPARE(m_view->viewportPointOfTexel(0, 0), texel);
        hover(m_view->viewportPointOfTexel(0, 0));
        QCOMPARE(picture(), before);
        // A position outside the viewport stands for the pointer leaving: the readout empties, and
        // its room must still be kept.
        hover(QPoint(-50, -50));
        QCOMPARE(info->text(), QString());
        QCOMPARE(picture(), before);
        QCOMPARE(m_view->viewportPointOfTexel(0, 0), texel);
    }

    void missingTextureSaysWhereItLooked()
    {
        QTemporaryDir picked;
        m_view->setTexture("textures\\gone.tga", m_lod0, picked.path());
        // The message names the file without the folder written in the source, then both folders
        // searched: the one of the path given second and the browsed one.
        const QString text = QStringLiteral("gone.tga was not found in %1 or %2")
                                 .arg(QDir::toNativeSeparators(m_folder->path()), QDir::toNativeSeparators(picked.path()));
        QTRY_COMPARE(message()->text(), text);
        QVERIFY(message()->isVisible());
        QVERIFY(!m_view->hasTexture());
        QCOMPARE(counts()->text(), QString());
    }

    void undecodableTextureSaysWhy()
    {
        QVERIFY(writeBytes(m_folder->filePath(QStringLiteral("notes.tga")), "these are notes, not a texture"));
        m_view->setTexture("notes.tga", m_lod0, QString());
        QTRY_COMPARE(message()->text(),
                     QDir::toNativeSeparators(m_folder->filePath(QStringLiteral("notes.tga")))
                         + QStringLiteral(" cannot be decoded: it is not a TGA image"));
        QVERIFY(message()->isVisible());
    }

    // Read as entry 0 (the key here) these texels would be drawn see-through and counted.
    void indexPastTheColourMapRefusedInTheView()
    {
        // Starting with a picture on show proves that the refusal also clears the earlier texture
        // and its counts.
        showFixture();
        const Rgba entry0 = tgatest::mapEntry(0);
        m_view->setColorKey(true, entry0.r, entry0.g, entry0.b);
        const QString path = m_folder->filePath(QStringLiteral("mapped.tga"));
        // Four texels in one row with a colour map of 2 entries, so 0 and 1 are valid and 7 and
        // 200 are not. The message has to name the first bad one, index 7 at column 2.
        QVERIFY(writeBytes(path, tgatest::writeIndexedTga(4, 1, 2, {0, 1, 7, 200}, {8, true})));
        m_view->setTexture("mapped.tga", m_lod0, QString());
        QTRY_COMPARE(message()->text(),
                     QDir::toNativeSeparators(path)
                         + QStringLiteral(" cannot be decoded: texel index 7 at column 2, row 0 is past the end of "
                                          "the 2-entry colour map"));
        QVERIFY(message()->isVisible());
        QVERIFY(!m_view->hasTexture());
        QCOMPARE(counts()->text(), QString());
    }

    void foundInTheBrowsedFolderIgnoringCase()
    {
        QTemporaryDir picked;
        Texels small(2, 1, kKeyTexel);
        QVERIFY(writeBytes(QDir(picked.path()).filePath(QStringLiteral("CRATE2.TGA")), tgaOf(small, tgatest::Layout::ColorMapped, true)));
        m_view->setColorKey(true, 255, 0, 255);
        // The folder of m_lod0 has no such file, so the browsed folder must supply it. The "art"
        // part is not needed for the match, and texturePath() must give the name as spelled on
        // disk and not as asked for.
        m_view->setTexture("art\\crate2.tga", m_lod0, picked.path());
        QTRY_COMPARE(counts()->text(), QStringLiteral("2 texels are the colour key; 0 are within 8 of it"));
        QCOMPARE(m_view->texturePath(), QDir::toNativeSeparators(QDir(picked.path()).filePath(QStringLiteral("CRATE2.TGA"))));
    }

#ifdef Q_OS_UNIX
    // POSIX only: the source's byte 0xe9 names a file named with that byte, which QFile cannot
    // name; the view finds it, reads it and shows its name as "café.tga".
    void nameOutsideAsciiFoundByItsBytes()
    {
        // The hex escape ends at the dot, which is not a hex digit, so the name holds the single
        // byte 0xe9. The path is built as bytes because that byte alone is not valid UTF-8.
        const QByteArray path = QFile::encodeName(m_folder->path()) + "/caf\xe9.tga";
        const QByteArray tga = tgaOf(Texels(3, 1, kKeyTexel));
        std::FILE *f = std::fopen(path.constData(), "wb");
        QVERIFY(f);
        QCOMPARE(std::fwrite(tga.constData(), 1, size_t(tga.size()), f), size_t(tga.size()));
        QCOMPARE(std::fclose(f), 0);
        m_view->setColorKey(true, 255, 0, 255);
        m_view->setTexture("caf\xe9.tga", m_lod0, QString());
        // The outcome is kept and checked after the file is removed. A failing QVERIFY returns
        // from the function at once, and the file would be left behind.
        const bool shown = QTest::qWaitFor([&] { return m_view->hasTexture(); });
        std::remove(path.constData()); // QTemporaryDir cannot remove it
        QVERIFY2(shown, qPrintable(message()->text()));
        QTRY_COMPARE(counts()->text(), QStringLiteral("3 texels are the colour key; 0 are within 8 of it"));
        const QString label = m_view->findChild<QLabel *>(QStringLiteral("lblTextureFile"))->text();
        QVERIFY2(label.startsWith(QDir::toNativeSeparators(m_folder->filePath(QString::fromUtf8("caf\u00e9.tga")))),
                 qPrintable(label));
    }
#endif

    void decodesAgainOnlyWhenTheFileChanged()
    {
        showFixture();
        m_view->setTexture("crate.tga", m_lod0, QString());
        // Checked directly, without waiting: a repeated request for an unchanged file must not
        // start a read at all.
        QVERIFY(!m_view->isReading());
        m_view->setTexture("CRATE.TGA", m_lod0, QString()); // resolves to the same file
        QVERIFY(!m_view->isReading());

        // Six texels in place of eight, so the new count can come only from reading the file
        // again.
        Texels bigger(6, 1, kKeyTexel);
        QVERIFY(writeBytes(texturePath(), tgaOf(bigger)));
        m_view->setTexture("crate.tga", m_lod0, QString());
        QTRY_COMPARE(counts()->text(), QStringLiteral("6 texels are the colour key; 0 are within 8 of it"));
    }

    void changeOnDiskIsPickedUp()
    {
        showFixture();
        // No setTexture() follows the write, so the view has to notice the change by itself. Each
        // texel is 5 off in red: near misses and no exact match, unlike the fixture.
        Texels other(5, 1, Rgba{250, 0, 255, 255});
        QVERIFY(writeBytes(texturePath(), tgaOf(other, tgatest::Layout::TrueColor32, true)));
        QTRY_COMPARE(counts()->text(), QStringLiteral("0 texels are the colour key; 5 are within 8 of it"));
    }

    // A texture asked for and replaced before it was shown never shows.
    void onlyTheNewestTextureShows()
    {
        m_view->setColorKey(true, 255, 0, 255);
        Texels other(7, 1, kKeyTexel);
        QVERIFY(writeBytes(m_folder->filePath(QStringLiteral("other.tga")), tgaOf(other)));
        // Created after setColorKey(), so that it records just what the two requests lead to.
        QSignalSpy updated(m_view.get(), &TextureView::updated);
        // Both requests are made before the event loop runs again, so the second replaces the
        // first while that is still pending. A single updated() signal shows that crate.tga was
        // not shown in between.
        m_view->setTexture("crate.tga", m_lod0, QString());
        m_view->setTexture("other.tga", m_lod0, QString());
        QTRY_COMPARE(counts()->text(), QStringLiteral("7 texels are the colour key; 0 are within 8 of it"));
        QCOMPARE(updated.count(), 1);
        QVERIFY(m_view->texturePath().endsWith(QStringLiteral("other.tga")));
    }

    void hiddenViewWaitsUntilShown()
    {
        m_view->hide();
        m_view->setColorKey(true, 255, 0, 255);
        m_view->setTexture("crate.tga", m_lod0, QString());
        // A hidden view keeps the request without starting to read; show() alone must then be
        // enough to bring up the picture and the counts.
        QVERIFY(!m_view->isReading());
        QVERIFY(!m_view->hasTexture());
        m_view->show();
        QTRY_COMPARE(counts()->text(), QStringLiteral("3 texels are the colour key; 2 are within 8 of it"));
    }

    void zoomKeysAndWheel()
    {
        showFixture();
        auto *zoom = m_view->findChild<QComboBox *>(QStringLiteral("cboZoom"));
        QVERIFY(m_view->isFitting());
        QCOMPARE(zoom->currentText(), QStringLiteral("Fit"));
        // The steps double: 1:1, then 2:1 with Ctrl+Plus and 4:1 with Ctrl+Equal, which is the
        // plus key without Shift on many keyboards. Ctrl+Minus goes back to 2:1 and Ctrl+0 returns
        // to Fit.
        QTest::keyClick(m_view.get(), Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(zoom->currentText(), QStringLiteral("1:1"));
        QTest::keyClick(m_view.get(), Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(zoom->currentText(), QStringLiteral("2:1"));
        QTest::keyClick(m_view.get(), Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(zoom->currentText(), QStringLiteral("4:1"));
        QTest::keyClick(m_view.get(), Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(m_view->zoomFactor(), 2.0);
        QTest::keyClick(m_view.get(), Qt::Key_0, Qt::ControlModifier);
        QVERIFY(m_view->isFitting());

        QWidget *viewport = canvasViewport();
        const QPoint at = m_view->viewportPointOfTexel(1, 1);
        const double fitted = m_view->zoomFactor();
        // One wheel notch down. From Fit it has to go to a smaller zoom and also leave the fitting
        // mode, or the next resize would undo it.
        QWheelEvent down(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -QWheelEvent::DefaultDeltasPerStep),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &down);
        QVERIFY(m_view->zoomFactor() < fitted);
        QVERIFY(!m_view->isFitting());
        // Zooming in at a texel keeps that texel under the pointer.
        m_view->setZoom(8);
        const QPoint under = m_view->viewportPointOfTexel(1, 1);
        QWheelEvent up(under, viewport->mapToGlobal(under), QPoint(), QPoint(0, QWheelEvent::DefaultDeltasPerStep),
                       Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &up);
        QCOMPARE(m_view->zoomFactor(), 16.0);
        // One notch up doubles 8 to 16. The 8 pixels allowed are half a texel at 16:1, enough for
        // rounding and scroll steps.
        QVERIFY((m_view->viewportPointOfTexel(1, 1) - under).manhattanLength() <= 8);
    }

    void escapeAndCtrlWClose()
    {
        // Created after init() has shown the view, so it sees three changes: hidden by Escape,
        // shown again, hidden by Ctrl+W.
        QSignalSpy visibility(m_view.get(), &TextureView::visibilityChanged);
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QVERIFY(!m_view->isVisible());
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        m_view->findChild<QSpinBox *>(QStringLiteral("spnTolerance"))->setFocus();
        // Sent to the focused control to show that the shortcut works from inside the spin box
        // too. focusWidget() is null when the application has no active window, and the key then
        // goes to the view.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : m_view.get(), Qt::Key_W,
                        Qt::ControlModifier);
        QVERIFY(!m_view->isVisible());
        QCOMPARE(visibility.count(), 3);
    }

    void placedBesideTheMainWindow_data()
    {
        QTest::addColumn<bool>("nearRightEdge");
        QTest::newRow("room on the right") << false;
        QTest::newRow("room only on the left") << true;
    }
    void placedBesideTheMainWindow()
    {
        QFETCH(bool, nearRightEdge);
        const QRect screen = m_view->screen()->availableGeometry();
        m_view->resize(300, 200);
        // The view may be wider than asked for (its controls in the platform's style).
        const int width = m_view->frameGeometry().width();
        QWidget owner;
        // Near the right edge the owner ends 50 pixels short of it, too little for the view;
        // otherwise it starts 20 pixels from the left edge, with the rest of the screen free on
        // its right.
        owner.setGeometry(nearRightEdge ? screen.right() + 1 - 250 : screen.left() + 20, screen.top() + 50, 200, 150);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        const QRect around = owner.frameGeometry();
        // Checks that the screen and the window frames really give the case named by the row.
        // QRect::right() is the last column inside the rectangle, so a window beside it covers
        // right() + 1 to right() + width.
        QVERIFY(nearRightEdge ? around.right() + width > screen.right() : around.right() + width <= screen.right());
        QVERIFY(!nearRightEdge || around.left() - width >= screen.left());
        m_view->placeBeside(&owner);
        const QRect placed = m_view->frameGeometry();
        const QRect by = owner.frameGeometry();
        if (nearRightEdge)
            QCOMPARE(placed.right() + 1, by.left());
        else
            QCOMPARE(placed.left(), by.right() + 1);
        QCOMPARE(placed.top(), by.top());
    }

    // A window of its own, not a tool window: nothing keeps it above the main window.
    void belongsToTheMainWindowWithoutStayingAbove()
    {
        QWidget owner;
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        // Declared after its parent so that it is destroyed first. The other way round, the
        // parent's destructor would delete a child that lives on the stack.
        TextureView view(&owner);
        QCOMPARE(view.windowType(), Qt::Window);
        QCOMPARE(view.parentWidget(), &owner);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(view.windowHandle());
        // The window handle exists once the view has been shown. A transient parent would make
        // window managers keep the view above the main window, even without the stay on top flag.
        QCOMPARE(view.windowHandle()->transientParent(), nullptr);
        QVERIFY(!(view.windowFlags() & Qt::WindowStaysOnTopHint));
        view.hide();
        view.show(); // and so again when shown again
        QCOMPARE(view.windowHandle()->transientParent(), nullptr);
        owner.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&owner));
    }

    // The picture comes after the view took the focus: it takes the focus then, so the arrow
    // keys move over the picture, unless the user has gone to a control meanwhile.
    void pictureTakesTheFocusWhenItAppears_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("nothing") << QString();
        QTest::newRow("typed in the tolerance") << QStringLiteral("key");
        QTest::newRow("clicked the tolerance") << QStringLiteral("click");
    }
    void pictureTakesTheFocusWhenItAppears()
    {
        QFETCH(QString, meanwhile);
        auto *tolerance = m_view->findChild<QSpinBox *>(QStringLiteral("spnTolerance"));
        auto *canvas = m_view->findChild<QWidget *>(QStringLiteral("texCanvas"));
        m_view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
        QTRY_COMPARE(QApplication::focusWidget(), tolerance); // no picture yet to take it
        if (meanwhile == QLatin1String("key")) {
            // Up and then Down counts as use of the control but leaves the value at 8, which
            // showFixture() needs for the text it waits for.
            QTest::keyClick(tolerance, Qt::Key_Up);
            QTest::keyClick(tolerance, Qt::Key_Down);
        }
        else if (meanwhile == QLatin1String("click"))
            QTest::mouseClick(tolerance, Qt::LeftButton, {}, QPoint(4, tolerance->height() / 2));
        const int before = tolerance->value();
        showFixture();
        if (meanwhile.isEmpty()) {
            QCOMPARE(QApplication::focusWidget(), canvas);
            // Three Down keys would lower the tolerance from 8 to 5 if the spin box still had the
            // focus, so the unchanged value shows where the keys went.
            for (int i = 0; i < 3; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QCOMPARE(tolerance->value(), 8);
        } else {
            QCOMPARE(QApplication::focusWidget(), tolerance);
            QCOMPARE(tolerance->value(), before);
        }
    }

    void looks()
    {
        QCOMPARE(m_view->objectName(), QStringLiteral("frmTextureView"));
        QCOMPARE(m_view->windowTitle(), QStringLiteral("Texture"));
        QVERIFY(m_view->windowFlags() & Qt::Tool);
        const QList<QWidget *> controls = m_view->findChildren<QWidget *>();
        for (QWidget *w : controls) {
            // Chosen by the prefix of the object name, because findChildren() also returns widgets
            // that Qt creates inside its controls, such as a spin box's line edit, and these need
            // no tooltip of their own.
            if (w->objectName().startsWith(QLatin1String("lbl")) || w->objectName().startsWith(QLatin1String("spn"))
                || w->objectName().startsWith(QLatin1String("cbo")) || w->objectName().startsWith(QLatin1String("btn"))
                || w->objectName() == QLatin1String("texCanvas"))
                QVERIFY2(!w->toolTip().isEmpty(), qPrintable(w->objectName()));
        }
    }

private:
    QString texturePath() const { return m_folder->filePath(QStringLiteral("crate.tga")); }
    // The canvas's viewport, where the texture is painted and clicked.
    QWidget *canvasViewport() const { return control<QAbstractScrollArea>(m_view, "texCanvas")->viewport(); }
    // The label with the text, not to be confused with m_view->counts(), which returns the numbers
    // and is empty while the key is off.
    QLabel *counts() const { return m_view->findChild<QLabel *>(QStringLiteral("lblTextureCounts")); }
    QLabel *message() const { return m_view->findChild<QLabel *>(QStringLiteral("lblTextureMessage")); }

    // Sets the key before the texture and returns once the counts text is there, so callers can
    // grab, click or measure straight away. It relies on the tolerance being 8, the value the view
    // opens with.
    void showFixture()
    {
        m_view->setColorKey(true, 255, 0, 255);
        m_view->setTexture("crate.tga", m_lod0, QString());
        QTRY_COMPARE(counts()->text(), QStringLiteral("3 texels are the colour key; 2 are within 8 of it"));
        QVERIFY(m_view->hasTexture());
    }

    // Declared before m_view, so that at destruction the view goes before the folder it reads
    // from.
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_lod0;
    std::unique_ptr<TextureView> m_view;
};

MW_GUI_TEST_MAIN(TestTextureView)
#include "tst_textureview.moc"
