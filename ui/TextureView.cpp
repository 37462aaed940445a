/*
 * Shows a texture with the colour key applied and reports the texel the user clicks. Work runs in
 * two background steps: refresh finds and stamps the file, a decode loads it, then a keying pass
 * makes the drawn picture and the counts, which keyFinished hands to the canvas. A change of key
 * or tolerance enters at requestKey, so the file is not read again for it. While the window is
 * hidden, requests set m_stale or m_keyStale, and showEvent catches up. What is being prepared
 * (m_stamp, m_decoded) is kept apart from what is on screen (m_shown and its companions), so texts
 * and readouts match the picture drawn.
 */
#include "ui/TextureView.h"

#include "ui/Accessibility.h"

#include "platform/FileIO.h"

#include <QCoreApplication>
#include <QAbstractScrollArea>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace mwui {

// --- Rendering --------------------------------------------------------------------------------------

namespace {

// The name is stored untranslated and looked up when asked for, so the table can be a compile time
// constant.
struct NamedColor {
    QRgb rgb;
    const char *name;
};

// The names are only marked for translation here; the context has to stay the one
// nearMissColorName passes to translate, or the lookup falls back to English. The colours are
// opaque, like the texels keyedTexture writes.
constexpr NamedColor kNearMissColors[] = {
    {0xff00ff00, QT_TRANSLATE_NOOP("mwui::TextureView", "lime green")}, {0xffff00ff, QT_TRANSLATE_NOOP("mwui::TextureView", "magenta")}, {0xff00ffff, QT_TRANSLATE_NOOP("mwui::TextureView", "cyan")},
    {0xffffff00, QT_TRANSLATE_NOOP("mwui::TextureView", "yellow")},     {0xffff0000, QT_TRANSLATE_NOOP("mwui::TextureView", "red")},     {0xff0000ff, QT_TRANSLATE_NOOP("mwui::TextureView", "blue")},
};

// Picks the table colour farthest from the key by squared RGB distance, so near misses stand out
// from it. For a magenta key (255, 0, 255) that is lime green, at 3 * 255 * 255 = 195075. On a tie
// the earlier entry stays: for black, magenta, cyan and yellow are all at 130050 and magenta is
// taken.
const NamedColor &nearMissEntry(QRgb key)
{
    const NamedColor *best = &kNearMissColors[0];
    // Below any real distance, so the first entry is taken whatever the key.
    int bestDistance = -1;
    for (const NamedColor &c : kNearMissColors) {
        const int dr = qRed(c.rgb) - qRed(key);
        const int dg = qGreen(c.rgb) - qGreen(key);
        const int db = qBlue(c.rgb) - qBlue(key);
        const int distance = dr * dr + dg * dg + db * db;
        if (distance > bestDistance) {
            bestDistance = distance;
            best = &c;
        }
    }
    return *best;
}

const QBrush &checkerBrush()
{
    // Built on the first call and kept. The tile is two squares by two, the smallest piece that
    // repeats without a seam.
    static const QBrush brush = [] {
        QImage tile(2 * CheckerSquare, 2 * CheckerSquare, QImage::Format_RGB32);
        for (int y = 0; y < tile.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(tile.scanLine(y));
            for (int x = 0; x < tile.width(); ++x)
                line[x] = ((x / CheckerSquare + y / CheckerSquare) % 2) ? CheckerDark : CheckerLight;
        }
        return QBrush(tile);
    }();
    return brush;
}

} // namespace

QColor nearMissColor(QRgb key) { return QColor::fromRgb(nearMissEntry(key).rgb); }

QString nearMissColorName(QRgb key) { return QCoreApplication::translate("mwui::TextureView", nearMissEntry(key).name); }

// Returns the texture as it is drawn: texels equal to the key fully transparent, near misses in
// the contrasting colour, the rest opaque in their own colour. With key (255, 0, 255) and
// tolerance 8, (255, 0, 255) becomes 0, (250, 3, 255) is 5 away and turns lime green, and (240, 0,
// 255) is 15 away and stays. The result is null for an empty image or when memory runs out;
// keyFinished tells the user about a null one.
QImage keyedTexture(const slt::TextureImage &image, bool keyOn, QRgb key, int tolerance)
{
    if (!image.bits() || image.width <= 0 || image.height <= 0)
        return QImage();
    QImage out(image.width, image.height, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return out; // no memory for it
    const int kr = qRed(key);
    const int kg = qGreen(key);
    const int kb = qBlue(key);
    const QRgb nearMiss = nearMissEntry(key).rgb;
    // With the key off the limit is -1, which no distance can meet, so the loop needs no separate
    // path for that case.
    const int within = keyOn ? std::clamp(tolerance, 0, 255) : -1;
    const int width = image.width; // locals: the stores below could alias the image's fields
    const unsigned char *src = image.bits();
    for (int y = 0; y < image.height; ++y) {
        auto *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        // Selects rather than branches: on a noisy texture the branches would be guessed wrong
        // half the time.
        for (int x = 0; x < width; ++x, src += 4) {
            // The fourth byte of each texel is skipped and alpha set to 255. Together with the
            // plain 0 for key texels, this keeps each value valid in the premultiplied format
            // without any multiplying.
            const QRgb own = 0xff000000u | (QRgb(src[0]) << 16) | (QRgb(src[1]) << 8) | QRgb(src[2]);
            // The distance is the largest difference on a single channel, not a sum: 5, 3 and 0
            // give 5. The tolerance is therefore a limit per channel.
            const int d = std::max(std::abs(src[0] - kr), std::max(std::abs(src[1] - kg), std::abs(src[2] - kb)));
            const QRgb shown = d <= within ? nearMiss : own;
            dst[x] = (keyOn && d == 0) ? 0u : shown;
        }
    }
    return out;
}

// Reduces the keyed texture for scales under 1 so that single key texels and near misses are not
// lost. A first pass samples one texel per pixel; a second lets key texels and near misses
// overwrite the sample. At a scale of 1 or more, or one that is not a positive number, the picture
// comes back unchanged.
QImage zoomedOutTexture(const QImage &keyed, double scale, std::optional<QRgb> nearMiss)
{
    if (keyed.isNull() || !(scale > 0) || scale >= 1)
        return keyed;
    // Both passes read the lines as 32 bit pixels and compare them with the near miss colour, so
    // the format has to be this one.
    const QImage source = keyed.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = source.width();
    const int height = source.height();
    // Rounded up, so a last partly covered pixel is kept: 10 texels at 0.25 give 3 pixels, not 2.
    // At least one pixel remains however small the scale.
    const int outWidth = std::max(1, int(std::ceil(width * scale)));
    const int outHeight = std::max(1, int(std::ceil(height * scale)));
    QImage out(outWidth, outHeight, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return out; // no memory for it

    // The pixel each texel's centre falls in, as the canvas maps the pointer; and the texel
    // at each pixel's centre, which is one of its own.
    const auto pixelOf = [scale](int texel, int last) { return std::min(last, int(std::floor((texel + 0.5) * scale))); };
    // The limit matters at the rounded up edge: for 10 texels at 0.25, pixel 2 has its centre at
    // 2.5 / 0.25 = 10, one past the end, and takes texel 9.
    const auto centreOf = [scale](int pixel, int last) { return std::min(last, int(std::floor((pixel + 0.5) / scale))); };
    // The target column of each texel is the same in every row, so it is worked out once.
    std::vector<int> column(size_t(width), 0);
    for (int x = 0; x < width; ++x)
        column[size_t(x)] = pixelOf(x, outWidth - 1);
    for (int j = 0; j < outHeight; ++j) {
        const auto *src = reinterpret_cast<const QRgb *>(source.constScanLine(centreOf(j, height - 1)));
        auto *dst = reinterpret_cast<QRgb *>(out.scanLine(j));
        for (int i = 0; i < outWidth; ++i)
            dst[i] = src[centreOf(i, width - 1)];
    }

    // Then every key texel and near miss claims its pixel, a near miss over a key texel.
    enum : unsigned char { Plain, Key, Near };
    // The order of the enum is the priority: a texel replaces the pixel only when its kind is
    // higher than the one there. Plain texels therefore leave the sample from the first pass
    // alone.
    std::vector<unsigned char> claimed(size_t(outWidth) * size_t(outHeight), Plain);
    const bool anyNear = nearMiss.has_value();
    const QRgb nearColour = nearMiss.value_or(0);
    for (int y = 0; y < height; ++y) {
        const int j = pixelOf(y, outHeight - 1);
        const auto *src = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        auto *dst = reinterpret_cast<QRgb *>(out.scanLine(j));
        unsigned char *rank = claimed.data() + size_t(j) * size_t(outWidth);
        for (int x = 0; x < width; ++x) {
            const QRgb texel = src[x];
            // The near miss is tested first; with none given, the 0 standing in nearColour is not
            // looked at, and transparent texels count as Key.
            const unsigned char kind = (anyNear && texel == nearColour) ? Near : qAlpha(texel) == 0 ? Key : Plain;
            const int i = column[size_t(x)];
            // Strictly greater, so the first texel of a kind keeps the pixel. If 16 texels share a
            // pixel and one is a near miss, the pixel shows the near miss, even when the other 15
            // are key texels.
            if (kind > rank[i]) {
                rank[i] = kind;
                dst[i] = texel;
            }
        }
    }
    return out;
}

// Draws the checkerboard and the texture over it, so transparent key texels let the squares
// through. The target is where the whole texture would lie, in the painter's coordinates, and may
// reach far outside the exposed part; a null exposed rectangle means all of it.
void paintKeyedTexture(QPainter &painter, const QImage &keyed, const QRectF &target, const QRect &exposed)
{
    if (keyed.isNull() || target.isEmpty())
        return;
    const QRectF visible = exposed.isNull() ? target : target.intersected(QRectF(exposed));
    if (visible.isEmpty())
        return;
    painter.save();
    // Ties the squares to the texture's corner, so they move with the picture when it scrolls
    // instead of standing still behind it.
    painter.setBrushOrigin(target.topLeft());
    painter.fillRect(visible, checkerBrush());

    // Only the texels that reach into the visible part, so a large zoom stays cheap.
    const double sx = target.width() / keyed.width();
    const double sy = target.height() / keyed.height();
    // Left and top are rounded down and right and bottom up, so texels cut by the edge are
    // included. With 4 pixels per texel, the target starting at -10 and 0 to 100 visible, the
    // range is floor(10 / 4) = 2 to ceil(110 / 4) = 28.
    const int x0 = std::clamp(int(std::floor((visible.left() - target.left()) / sx)), 0, keyed.width());
    const int y0 = std::clamp(int(std::floor((visible.top() - target.top()) / sy)), 0, keyed.height());
    const int x1 = std::clamp(int(std::ceil((visible.right() - target.left()) / sx)), x0, keyed.width());
    const int y1 = std::clamp(int(std::ceil((visible.bottom() - target.top()) / sy)), y0, keyed.height());
    if (x1 > x0 && y1 > y0) {
        const QRectF source(x0, y0, x1 - x0, y1 - y0);
        // The place of those whole texels, which may stick out of the visible part: in the same
        // example from -10 + 2 * 4 = -2 to 102. The clip below cuts off the excess.
        const QRectF drawn(target.left() + x0 * sx, target.top() + y0 * sy, (x1 - x0) * sx, (y1 - y0) * sy);
        // Smoothing would blend neighbouring texels and show colours the texture does not have,
        // along the edges of key areas above all.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.setClipRect(visible, Qt::IntersectClip);
        painter.drawImage(drawn, keyed, source);
    }
    painter.restore();
}

// --- The canvas -------------------------------------------------------------------------------------

// The keyed texture at a scale, centred while smaller than the viewport, with scroll bars while
// larger. Reports the texel under the pointer and clicks on texels.
class TextureCanvas : public QAbstractScrollArea {
public:
    explicit TextureCanvas(QWidget *parent) : QAbstractScrollArea(parent)
    {
        setObjectName(QStringLiteral("texCanvas"));
        // Without tracking, moves would be reported only while a button is held, and the texel
        // readout would stay empty on a plain hover.
        viewport()->setMouseTracking(true);
        viewport()->setCursor(Qt::CrossCursor);
        setFocusPolicy(Qt::StrongFocus);
        setFrameShape(QFrame::StyledPanel);
        setBackgroundRole(QPalette::Dark);
        viewport()->setBackgroundRole(QPalette::Dark);
        viewport()->setAutoFillBackground(true);
    }

    // The four callbacks are the canvas's whole link to its window. Each may be empty and is
    // tested before a call, which the window's destructor relies on when it clears them.
    std::function<void(const QPoint &texel)> onHover; // (-1, -1) off the texture
    std::function<void(const QPoint &texel)> onClick;
    // Positive steps zoom in, negative ones out; the point is in viewport pixels and serves as the
    // anchor that stays in place.
    std::function<void(int steps, const QPoint &at)> onWheel;
    std::function<void()> onResize;

    const QImage &image() const { return m_image; }
    double scale() const { return m_scale; }

    // The keyed texture and the colour its near misses are drawn in (none with the key off).
    void setImage(const QImage &keyed, std::optional<QRgb> nearMiss = std::nullopt)
    {
        // The bars depend on the picture's size and not its colours, so a new key or tolerance
        // leaves the scroll position as it was. The reduced copy is dropped in any case, since it
        // was made from the old picture.
        const bool resized = keyed.size() != m_image.size();
        m_image = keyed;
        m_nearMiss = nearMiss;
        m_reduced = QImage();
        if (resized)
            updateBars();
        viewport()->update();
    }

    void setFitting(bool fitting)
    {
        // While fitting, the scale follows from the viewport's size. A scroll bar that appeared
        // would shrink the viewport and so change the very scale that made it appear.
        const Qt::ScrollBarPolicy policy = fitting ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
        setHorizontalScrollBarPolicy(policy);
        setVerticalScrollBarPolicy(policy);
    }

    // Changes the scale keeping the texture point under anchor (viewport pixels) in place.
    void setScale(double scale, const QPoint &anchor)
    {
        // Has to be taken before the scale changes, since origin uses the old one. With scale 2,
        // scrolled to 100 and the anchor at 50, the point is (50 + 100) / 2 = 75 texels in; at
        // scale 4 the bar then goes to 75 * 4 - 50 = 250.
        const QPointF texelPoint = (QPointF(anchor) - origin()) / m_scale;
        m_scale = scale;
        // The ranges come before the values: a scroll bar limits a value to its present range, so
        // after zooming in the old range could cut the new position short.
        updateBars();
        horizontalScrollBar()->setValue(int(std::lround(texelPoint.x() * m_scale - anchor.x())));
        verticalScrollBar()->setValue(int(std::lround(texelPoint.y() * m_scale - anchor.y())));
        viewport()->update();
    }

    QSize contentSize() const
    {
        // Rounded up as in zoomedOutTexture, so that the scroll range covers a partly filled last
        // pixel.
        return QSize(int(std::ceil(m_image.width() * m_scale)), int(std::ceil(m_image.height() * m_scale)));
    }

    // The texture's top left corner in viewport pixels.
    QPointF origin() const
    {
        const QSize content = contentSize();
        const QSize view = viewport()->size();
        // The halving is done in whole numbers, so a centred picture starts on a whole pixel and
        // its texels are not drawn half a pixel off.
        const double x = content.width() < view.width() ? (view.width() - content.width()) / 2
                                                         : -horizontalScrollBar()->value();
        const double y = content.height() < view.height() ? (view.height() - content.height()) / 2
                                                            : -verticalScrollBar()->value();
        return QPointF(x, y);
    }

    // Gives the texel under a viewport point, or (-1, -1) off the picture. Rounding down rather
    // than cutting off the fraction matters at the left and top edges: -0.3 becomes -1 and is
    // outside, where a plain conversion would give texel 0.
    QPoint texelAt(const QPointF &pos) const
    {
        if (m_image.isNull())
            return QPoint(-1, -1);
        const QPointF t = (pos - origin()) / m_scale;
        const int x = int(std::floor(t.x()));
        const int y = int(std::floor(t.y()));
        if (x < 0 || y < 0 || x >= m_image.width() || y >= m_image.height())
            return QPoint(-1, -1);
        return QPoint(x, y);
    }

    // The reverse of texelAt, aimed at the texel's middle: with the origin at 10 and scale 4,
    // texel 3 gives 10 + 3.5 * 4 = 24. Coordinates are not checked against the picture or the
    // viewport, so the point may lie outside what is visible.
    QPoint viewportPointOfTexel(int x, int y) const
    {
        const QPointF p = origin() + QPointF((x + 0.5) * m_scale, (y + 0.5) * m_scale);
        return QPoint(int(std::floor(p.x())), int(std::floor(p.y())));
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(viewport());
        if (m_scale < 1 && !m_image.isNull()) {
            // Zoomed out: reduced once for the scale, then drawn pixel for pixel.
            if (m_reduced.isNull() || m_reducedScale != m_scale) {
                // Kept until the scale or the picture changes, so scrolling and repainting do not
                // go through the whole texture again.
                m_reduced = zoomedOutTexture(m_image, m_scale, m_nearMiss);
                m_reducedScale = m_scale;
            }
            // The target has the reduced picture's own size, so one of its pixels lands on one
            // pixel of the screen and none is resampled away.
            paintKeyedTexture(painter, m_reduced, QRectF(origin(), QSizeF(m_reduced.size())), event->rect());
            return;
        }
        paintKeyedTexture(painter, m_image, QRectF(origin(), QSizeF(m_image.width() * m_scale, m_image.height() * m_scale)),
                          event->rect());
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QAbstractScrollArea::resizeEvent(event);
        // The fit is recomputed first, as it may change the scale; the bars are then set from the
        // final scale, which also covers a fixed zoom, where the callback leaves the scale alone.
        if (onResize)
            onResize();
        updateBars();
    }
    // Nothing is shifted on screen: origin reads the scroll bars at each paint, so a repaint is
    // enough.
    void scrollContentsBy(int, int) override { viewport()->update(); }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (onHover)
            onHover(texelAt(event->position()));
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton) {
            QAbstractScrollArea::mousePressEvent(event);
            return;
        }
        const QPoint texel = texelAt(event->position());
        if (texel.x() >= 0 && onClick)
            onClick(texel);
    }
    void wheelEvent(QWheelEvent *event) override
    {
        // Fine wheels and touchpads send less than a full step at a time, so the rest is carried
        // over. Three turns of 50 add up to 150: one step of 120 is reported and 30 kept. Division
        // rounds toward zero, so turning the other way works alike.
        m_wheel += event->angleDelta().y();
        const int steps = m_wheel / QWheelEvent::DefaultDeltasPerStep;
        m_wheel -= steps * QWheelEvent::DefaultDeltasPerStep;
        if (steps != 0 && onWheel)
            onWheel(steps, event->position().toPoint());
        event->accept();
    }
    bool viewportEvent(QEvent *event) override
    {
        // The pointer leaving gives no last move event, so the hover is ended here and the readout
        // does not keep a texel that is no longer pointed at.
        if (event->type() == QEvent::Leave && onHover)
            onHover(QPoint(-1, -1));
        return QAbstractScrollArea::viewportEvent(event);
    }

private:
    // Sets the ranges from the present picture, scale and viewport, so it has to run after a
    // change of any of them. A content 1024 wide in a view of 400 gives 0 to 624; one that fits
    // gives an empty range. An arrow key moves by one texel, or 16 pixels when texels are smaller
    // than that.
    void updateBars()
    {
        const QSize content = contentSize();
        const QSize view = viewport()->size();
        const int step = std::max(16, int(m_scale));
        horizontalScrollBar()->setRange(0, std::max(0, content.width() - view.width()));
        horizontalScrollBar()->setPageStep(view.width());
        horizontalScrollBar()->setSingleStep(step);
        verticalScrollBar()->setRange(0, std::max(0, content.height() - view.height()));
        verticalScrollBar()->setPageStep(view.height());
        verticalScrollBar()->setSingleStep(step);
    }

    QImage m_image;
    std::optional<QRgb> m_nearMiss;
    QImage m_reduced; // m_image at m_reducedScale, while zoomed out
    double m_reducedScale = 0;
    double m_scale = 1.0;
    // Wheel movement not yet amounting to a whole step, with its sign.
    int m_wheel = 0;
};

// --- The window -------------------------------------------------------------------------------------

namespace {

// Must stay in ascending order, since the zoom steps search for the next larger or smaller entry,
// and in step with kZoomNames. The zoom box has Fit before them, so entry k is item k + 1.
constexpr double kZoomFactors[] = {0.125, 0.25, 0.5, 1, 2, 4, 8, 16, 32};
constexpr const char *kZoomNames[] = {"1:8", "1:4", "1:2", "1:1", "2:1", "4:1", "8:1", "16:1", "32:1"};
constexpr int kZoomCount = int(sizeof kZoomFactors / sizeof kZoomFactors[0]);

// The action belongs to the window and goes with it. Adding it to the window is what makes the
// keys work, as it sits in no menu; they apply while the window is the active one.
QAction *addShortcut(QWidget *window, const QString &text, const QList<QKeySequence> &keys,
                     const std::function<void()> &run)
{
    auto *action = new QAction(text, window);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(action, &QAction::triggered, window, run);
    window->addAction(action);
    return action;
}

} // namespace

// A label whose room comes from what it may show, not from what it shows now: the layout around
// it, and the picture above, stay where they are as its text comes and goes. Where the window is
// narrower than that, the text is cut rather than the window kept wide.
class ReadoutLabel : public QLabel {
public:
    using QLabel::QLabel;
    void setRoom(int width)
    {
        // The size hint is built from this width, so the layout has to be told that it changed.
        m_width = width;
        updateGeometry();
    }
    QSize sizeHint() const override { return {m_width, fontMetrics().height()}; }
    QSize minimumSizeHint() const override { return {0, fontMetrics().height()}; }

private:
    int m_width = 0;
};

// The controls come first, because showMessage and the event filters further down need them. The
// watchers belong to the window, so their finished signals arrive on its thread and the handlers
// may touch widgets.
TextureView::TextureView(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmTextureView"));
    setWindowTitle(tr("Texture"));
    buildControls();

    m_decodeWatcher = new QFutureWatcher<slt::TextureLoad>(this);
    connect(m_decodeWatcher, &QFutureWatcherBase::finished, this, &TextureView::decodeFinished);
    m_keyWatcher = new QFutureWatcher<KeyResult>(this);
    connect(m_keyWatcher, &QFutureWatcherBase::finished, this, &TextureView::keyFinished);

    // A paint program saving the texture, or the file being copied beside the source, shows at
    // once. The pause lets a writer finish before the file is read.
    m_fileWatcher = new QFileSystemWatcher(this);
    // Each further change restarts the 150 ms, so a burst ends in one refresh: changes at 0, 60
    // and 120 ms lead to one at 270 ms.
    m_changedOnDisk = new QTimer(this);
    m_changedOnDisk->setSingleShot(true);
    m_changedOnDisk->setInterval(150);
    connect(m_changedOnDisk, &QTimer::timeout, this, [this] {
        if (isVisible())
            refresh();
        else
            m_stale = true;
    });
    connect(m_fileWatcher, &QFileSystemWatcher::fileChanged, m_changedOnDisk, qOverload<>(&QTimer::start));
    connect(m_fileWatcher, &QFileSystemWatcher::directoryChanged, m_changedOnDisk, qOverload<>(&QTimer::start));

    showMessage(tr("Open a LOD 0 source to see its texture"));
    resize(560, 520);
    // Runs after all controls are made, as it reaches just those that exist now. A control added
    // later would need the filter too for its use to count in m_userFocus.
    for (QWidget *control : findChildren<QWidget *>())
        control->installEventFilter(this);
}

TextureView::~TextureView()
{
    // The canvas outlives this part of the window by a moment; it must not call back into it.
    m_canvas->onHover = nullptr;
    m_canvas->onClick = nullptr;
    m_canvas->onWheel = nullptr;
    m_canvas->onResize = nullptr;
}

void TextureView::buildControls()
{
    auto *layout = new QVBoxLayout(this);

    m_fileLabel = new QLabel(this);
    m_fileLabel->setObjectName(QStringLiteral("lblTextureFile"));
    m_fileLabel->setToolTip(tr("The texture file shown and how it stores its texels"));
    m_fileLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_fileLabel->setWordWrap(true);
    // A long path must not widen the window.
    m_fileLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(m_fileLabel);

    m_stack = new QStackedWidget(this);
    m_canvas = new TextureCanvas(m_stack);
    m_canvas->setToolTip(tr("Click a texel to take its colour as the colour key. The mouse wheel zooms, "
                                        "the arrow keys scroll, F5 reads the file again, Escape closes."));
    m_canvas->onHover = [this](const QPoint &texel) { pointerAt(texel); };
    m_canvas->onClick = [this](const QPoint &texel) { picked(texel); };
    // Moves one entry of the zoom table per wheel step, keeping the texel under the pointer in
    // place. m_zoomIndex is set within the loop so that the next round starts from the new factor.
    // From a fit of 3, one step up goes to 4 and one down to 2; past either end of the table the
    // loop stops.
    m_canvas->onWheel = [this](int steps, const QPoint &at) {
        for (int i = 0; i < std::abs(steps); ++i) {
            const double before = zoomFactor();
            int index = -1;
            if (steps > 0) {
                for (int k = 0; k < kZoomCount && index < 0; ++k)
                    if (kZoomFactors[k] > before + 1e-9)
                        index = k;
            } else {
                for (int k = kZoomCount - 1; k >= 0 && index < 0; --k)
                    if (kZoomFactors[k] < before - 1e-9)
                        index = k;
            }
            if (index < 0)
                break;
            m_zoomIndex = index;
            m_canvas->setFitting(false);
            m_canvas->setScale(kZoomFactors[index], at);
        }
        zoomControlsChanged();
    };
    // A fixed zoom keeps its scale when the window is resized; a fitted one follows the new
    // viewport.
    m_canvas->onResize = [this] {
        if (isFitting())
            m_canvas->setScale(zoomFactor(), QPoint());
    };
    m_canvas->setFitting(true);
    m_stack->addWidget(m_canvas);

    m_messageLabel = new QLabel(m_stack);
    m_messageLabel->setObjectName(QStringLiteral("lblTextureMessage"));
    m_messageLabel->setToolTip(tr("Why no texture is shown"));
    m_messageLabel->setAlignment(Qt::AlignCenter);
    m_messageLabel->setWordWrap(true);
    m_messageLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_messageLabel->setMargin(16);
    m_messageLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_stack->addWidget(m_messageLabel);
    layout->addWidget(m_stack, 1);

    auto *controls = new QHBoxLayout;
    auto *zoomCaption = new QLabel(tr("&Zoom:"), this);
    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName(QStringLiteral("cboZoom"));
    m_zoomBox->addItem(tr("Fit"));
    for (const char *name : kZoomNames)
        m_zoomBox->addItem(QString::fromLatin1(name));
    m_zoomBox->setToolTip(tr("Zoom: Fit shows the whole texture; 2:1 draws each texel as 2 by 2 pixels "
                                         "(Ctrl++ and Ctrl+- step, Ctrl+0 fits, Ctrl+1 shows 1:1)"));
    zoomCaption->setBuddy(m_zoomBox);
    zoomCaption->setToolTip(m_zoomBox->toolTip());
    // The activated signal comes from the user's choice alone, so zoomControlsChanged can set the
    // box's index without starting another zoom.
    connect(m_zoomBox, qOverload<int>(&QComboBox::activated), this, [this](int item) {
        setZoom(item == 0 ? Fit : kZoomFactors[item - 1]);
    });
    m_zoomOutButton = new QToolButton(this);
    m_zoomOutButton->setObjectName(QStringLiteral("btnZoomOut"));
    m_zoomOutButton->setText(QStringLiteral("\u2212"));
    m_zoomOutButton->setToolTip(tr("Zoom out (Ctrl+-)"));
    connect(m_zoomOutButton, &QToolButton::clicked, this, &TextureView::zoomOut);
    m_zoomInButton = new QToolButton(this);
    m_zoomInButton->setObjectName(QStringLiteral("btnZoomIn"));
    m_zoomInButton->setText(QStringLiteral("+"));
    m_zoomInButton->setToolTip(tr("Zoom in (Ctrl++)"));
    connect(m_zoomInButton, &QToolButton::clicked, this, &TextureView::zoomIn);

    auto *toleranceCaption = new QLabel(tr("&Tolerance:"), this);
    m_toleranceBox = new QSpinBox(this);
    m_toleranceBox->setObjectName(QStringLiteral("spnTolerance"));
    m_toleranceBox->setRange(0, 255);
    // Set before the signal is connected, so the starting value does not ask for keying while the
    // window is still being built.
    m_toleranceBox->setValue(slt::DefaultColorKeyTolerance);
    m_toleranceBox->setToolTip(tr("Texels this close to the colour key on every channel, but not equal "
                                              "to it, are near misses: the colour key will not make them "
                                              "transparent. They are counted and highlighted."));
    toleranceCaption->setBuddy(m_toleranceBox);
    toleranceCaption->setToolTip(m_toleranceBox->toolTip());
    connect(m_toleranceBox, qOverload<int>(&QSpinBox::valueChanged), this, [this] { requestKey(); });

    m_legend = new QLabel(this);
    m_legend->setObjectName(QStringLiteral("lblNearMissLegend"));
    m_legend->setToolTip(tr("Near misses are drawn in this colour, chosen far from the colour key; "
                                        "texels equal to the key show the checkerboard"));
    // Texts that wrap, so that the view can be made narrow enough to stand beside the main window.
    m_legend->setWordWrap(true);

    // Zoom on one line, the tolerance and its legend on the next: side by side they would keep the
    // view wider than the room beside the main window.
    controls->addWidget(zoomCaption);
    controls->addWidget(m_zoomBox);
    controls->addWidget(m_zoomOutButton);
    controls->addWidget(m_zoomInButton);
    controls->addStretch(1);
    layout->addLayout(controls);
    auto *tolerance = new QHBoxLayout;
    tolerance->addWidget(toleranceCaption);
    tolerance->addWidget(m_toleranceBox);
    tolerance->addSpacing(8);
    tolerance->addWidget(m_legend, 1);
    layout->addLayout(tolerance);

    auto *status = new QHBoxLayout;
    m_countsLabel = new QLabel(this);
    m_countsLabel->setObjectName(QStringLiteral("lblTextureCounts"));
    m_countsLabel->setToolTip(tr("How many texels the colour key makes transparent, and how many come "
                                             "within the tolerance without being equal to it"));
    m_countsLabel->setWordWrap(true);
    m_texelLabel = new ReadoutLabel(this);
    m_texelLabel->setObjectName(QStringLiteral("lblTexelInfo"));
    m_texelLabel->setToolTip(tr("The texel under the pointer: its column and row from the top left, "
                                            "and its red, green and blue"));
    m_texelLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A line each, text or none, so the picture above never moves as the texts come and go.
    m_countsLabel->setMinimumHeight(m_countsLabel->fontMetrics().height());
    status->addWidget(m_countsLabel, 1);
    status->addWidget(m_texelLabel);
    layout->addLayout(status);

    addShortcut(this, tr("Zoom In"),
                {QKeySequence(QKeySequence::ZoomIn), QKeySequence(Qt::CTRL | Qt::Key_Equal)}, [this] { zoomIn(); });
    addShortcut(this, tr("Zoom Out"), {QKeySequence(QKeySequence::ZoomOut)}, [this] { zoomOut(); });
    addShortcut(this, tr("Fit"), {QKeySequence(Qt::CTRL | Qt::Key_0)}, [this] { setZoom(Fit); });
    addShortcut(this, tr("Actual Size"), {QKeySequence(Qt::CTRL | Qt::Key_1)}, [this] { setZoom(1); });
    addShortcut(this, tr("Reload"), {QKeySequence(Qt::Key_F5)}, [this] {
        // An empty stamp differs from that of any file found, so refresh reads the file again even
        // though its size and time are the same.
        m_stamp = FileStamp();
        refresh();
    });
    addShortcut(this, tr("Close"), {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)},
                [this] { close(); });

    describeControls(*this, {
        {"texCanvas", tr("Texture picture"),
         tr("The texture with the colour key applied; clicking a texel takes its colour as the colour key")},
        {"cboZoom", tr("Zoom"), tr("How large the texels are drawn; Fit shows the whole texture")},
        {"btnZoomOut", tr("Zoom out"), tr("Draws the texels smaller (Ctrl+-)")},
        {"btnZoomIn", tr("Zoom in"), tr("Draws the texels larger (Ctrl++)")},
        {"spnTolerance", tr("Near miss tolerance"),
         tr("How close to the colour key a texel counts as a near miss, per channel")},
    });
    addContextMenuKey(*this);

    zoomControlsChanged();
    updateLegend();
}

// --- Following the main window ------------------------------------------------------------------------

void TextureView::setTexture(const QByteArray &textureMapName, const QString &lod0SourcePath,
                             const QString &browsedFolder)
{
    m_textureMap = textureMapName;
    m_lod0Path = lod0SourcePath;
    m_browsedFolder = browsedFolder;
    if (!isVisible()) {
        m_stale = true;
        return;
    }
    refresh();
}

void TextureView::setColorKey(bool enabled, int r, int g, int b)
{
    // Clamped so that out of range values compare and display like the nearest valid key. An
    // unchanged key ends here, before any work is started.
    const QRgb key = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
    if (enabled == m_keyOn && key == m_key)
        return;
    m_keyOn = enabled;
    m_key = key;
    requestKey();
}

int TextureView::tolerance() const { return m_toleranceBox->value(); }

// Goes through the spin box, which limits the value to 0 to 255 and asks for keying when the value
// changes.
void TextureView::setTolerance(int tolerance) { m_toleranceBox->setValue(tolerance); }

void TextureView::placeBeside(const QWidget *window)
{
    if (window)
        m_placement.place(*this, *window, smallestBeside());
}

void TextureView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return; // brought back from the task bar: nothing was hidden from the program
    // Qt makes a window with a parent transient for it, which window systems keep above the
    // parent; the main window must be able to come to the front over the view.
    if (QWindow *window = windowHandle())
        window->setTransientParent(nullptr);
    // Each showing starts afresh: the picture may take the focus when it arrives, unless the user
    // has picked a control by then.
    m_userFocus = false;
    if (m_stale)
        refresh();
    // Needed besides the refresh above: that one stops early when the file is unchanged, while the
    // key or tolerance may have changed, or a decode may have ended, while the window was hidden.
    if (m_keyStale)
        requestKey();
    emit visibilityChanged(true);
}

void TextureView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Minimising is a spontaneous hide and is not reported, to match showEvent, which does not
    // report the return from it.
    if (!event->spontaneous())
        emit visibilityChanged(false);
}

// Only watches and passes each event on. Once the user has clicked, typed or moved the focus,
// m_userFocus stops keyFinished from taking the focus away. Focus that arrives for another reason,
// such as the window being activated, does not count.
bool TextureView::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        switch (static_cast<QFocusEvent *>(event)->reason()) {
        case Qt::MouseFocusReason:
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
            m_userFocus = true;
            break;
        default:
            break;
        }
        break;
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
        m_userFocus = true;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// --- Finding and decoding ---------------------------------------------------------------------------

void TextureView::refresh()
{
    m_stale = false;
    if (m_textureMap.isEmpty() && m_lod0Path.isEmpty()) {
        watch(slt::TextureLookup());
        m_stamp = FileStamp();
        showMessage(tr("Open a LOD 0 source to see its texture"));
        return;
    }
    const slt::TextureLookup lookup = slt::findTexture(m_textureMap, m_lod0Path, m_browsedFolder);
    watch(lookup);
    if (!lookup.found()) {
        // Forgets the last file, so that if it comes back with the same size and time it is read
        // again and not taken for the one shown.
        m_stamp = FileStamp();
        showMessage(slt::textureNotFoundText(lookup));
        return;
    }
    const QFileInfo info(lookup.path);
    FileStamp stamp{lookup.path, info.size(), info.lastModified()};
    if (stamp == m_stamp)
        return; // the file shown, or the one being read
    // Stored before the request, because startDecode takes its path from the stamp.
    m_stamp = stamp;
    requestDecode();
    updateTexts();
}

// Watches the searched folders as well as the file found, so a texture added to one of them is
// noticed too.
void TextureView::watch(const slt::TextureLookup &lookup)
{
    QStringList wanted;
    for (const QString &folder : lookup.searched)
        wanted << QDir::fromNativeSeparators(folder);
    if (lookup.found())
        wanted << QDir::fromNativeSeparators(lookup.path);
    // A folder that does not exist cannot be watched; it is looked in again on the next edit.
    wanted.erase(std::remove_if(wanted.begin(), wanted.end(), [](const QString &p) { return !QFileInfo::exists(p); }),
                 wanted.end());
    // Compared with what the watcher still holds, not with the last request: it lets go of a file
    // that is deleted or renamed, as happens when a program saves by replacing it. The lists then
    // differ and the new file is added.
    QStringList current = m_fileWatcher->files() + m_fileWatcher->directories();
    QStringList sortedWanted = wanted;
    current.sort();
    sortedWanted.sort();
    if (current == sortedWanted)
        return;
    if (!current.isEmpty())
        m_fileWatcher->removePaths(current);
    if (!wanted.isEmpty())
        m_fileWatcher->addPaths(wanted);
}

void TextureView::showMessage(const QString &text)
{
    // Whatever is still being worked on is for what this replaces.
    m_decode.drop();
    m_keying.drop();
    // The decoded image goes too; otherwise a later change of the key would find it in requestKey
    // and bring the replaced picture back over the message.
    m_decoded.reset();
    m_decodedPath.clear();
    m_shown.reset();
    m_shownPath.clear();
    m_counts.reset();
    m_message = text;
    m_messageLabel->setText(text);
    m_canvas->setImage(QImage());
    m_stack->setCurrentWidget(m_messageLabel);
    m_texelLabel->clear();
    updateTexts();
    zoomControlsChanged();
    emit updated();
}

// Starts a decode at once or leaves it to decodeFinished, which starts the next one when the
// running one has ended and another is wanted. One watcher thus follows one decode at a time.
void TextureView::requestDecode()
{
    if (m_decode.request())
        startDecode();
}

void TextureView::startDecode()
{
    m_decode.started();
    // Read when the decode starts, so one that had to wait takes the latest file. The worker gets
    // its own copy and touches no member of the window.
    const QString path = m_stamp.path;
    m_decodeWatcher->setFuture(QtConcurrent::run([path] { return slt::loadTexture(path); }));
}

void TextureView::decodeFinished()
{
    bool again = false;
    const bool current = m_decode.ended(again);
    // Has to be fetched before a new decode is started, since startDecode gives the watcher
    // another future.
    slt::TextureLoad load = m_decodeWatcher->result();
    if (again)
        startDecode();
    // A result overtaken by a newer request, or dropped by showMessage, is left unused. For a
    // current one m_stamp still names the file it was read from, which the lines below rely on.
    if (!current)
        return;
    if (!load.ok()) {
        showMessage(load.error);
        return;
    }
    m_decoded = std::move(load.image);
    m_decodedPath = m_stamp.path;
    requestKey();
}

// --- Keying and counting ----------------------------------------------------------------------------

void TextureView::requestKey()
{
    if (!isVisible()) {
        m_keyStale = true;
        return;
    }
    m_keyStale = false;
    if (!m_decoded) {
        updateTexts();
        return;
    }
    if (m_keying.request())
        startKey();
}

void TextureView::startKey()
{
    m_keying.started();
    // The worker gets copies of all it needs and hands them back in its result. The user can go on
    // changing key and tolerance meanwhile, and keyFinished still knows which values the picture
    // was made with.
    const slt::TextureImage image = *m_decoded;
    const bool keyOn = m_keyOn;
    const QRgb key = m_key;
    const int tolerance = m_toleranceBox->value();
    m_keyWatcher->setFuture(QtConcurrent::run([image, keyOn, key, tolerance] {
        KeyResult result;
        result.image = image;
        result.keyed = keyedTexture(image, keyOn, key, tolerance);
        result.keyOn = keyOn;
        result.key = key;
        result.tolerance = tolerance;
        // With the key off the counts stay unset, which updateTexts shows as the key being off.
        if (keyOn)
            result.counts = slt::countColorKey(image, qRed(key), qGreen(key), qBlue(key), tolerance);
        return result;
    }));
}

void TextureView::keyFinished()
{
    bool again = false;
    const bool current = m_keying.ended(again);
    KeyResult result = m_keyWatcher->result();
    // showMessage may have cleared the image since this pass began, and startKey reads it without
    // a check.
    if (again && m_decoded)
        startKey();
    if (!current)
        return;
    if (result.keyed.isNull()) {
        showMessage(tr("%1 is too large to show: not enough memory").arg(mw::shownPath(m_decodedPath)));
        return;
    }
    // The image, key and tolerance come from the result and not from the present settings, so the
    // readout, counts and legend describe the picture on screen even if the settings have moved
    // on.
    m_shown = result.image;
    m_shownPath = m_decodedPath;
    m_shownKeyOn = result.keyOn;
    m_shownKey = result.key;
    m_counts = result.counts;
    m_countsTolerance = result.tolerance;
    m_message.clear();
    // Noted before the stack switches, so the focus moves when a picture replaces a message and
    // not at each new key.
    const bool appears = m_stack->currentWidget() != m_canvas;
    m_canvas->setImage(result.keyed, result.keyOn ? std::optional<QRgb>(nearMissColor(result.key).rgb()) : std::nullopt);
    // Comes after setImage, because the fit is computed from the canvas's picture, whose size may
    // be new.
    if (isFitting())
        m_canvas->setScale(zoomFactor(), QPoint());
    m_stack->setCurrentWidget(m_canvas);
    // Until the picture is there the focus goes elsewhere (the tolerance), where the arrow keys
    // meant for the picture would change values; the picture takes it unless the user chose.
    if (appears && !m_userFocus)
        m_canvas->setFocus(Qt::OtherFocusReason);
    updateTexts();
    zoomControlsChanged();
    emit updated();
}

// --- Texts --------------------------------------------------------------------------------------------

void TextureView::updateTexts()
{
    // While a file is being read its name takes the first line, though the previous picture may
    // still be up; the counts and the legend go on describing that picture.
    if (isReading() && !m_stamp.path.isEmpty())
        m_fileLabel->setText(tr("Reading %1\u2026").arg(mw::shownPath(m_stamp.path)));
    else if (m_shown)
        m_fileLabel->setText(tr("%1\n%2 x %3 texels, %4")
                                 .arg(mw::shownPath(m_shownPath))
                                 .arg(m_shown->width)
                                 .arg(m_shown->height)
                                 .arg(m_shown->format.description()));
    else
        m_fileLabel->clear();

    reserveTexelReadout();
    if (!m_shown)
        m_countsLabel->clear();
    else if (!m_shownKeyOn || !m_counts)
        m_countsLabel->setText(tr("Colour key off"));
    else
        m_countsLabel->setText(slt::colorKeyCountsText(*m_counts, m_countsTolerance));
    updateLegend();
}

void TextureView::updateLegend()
{
    if (!m_shown || !m_shownKeyOn) {
        m_legend->clear();
        return;
    }
    m_legend->setText(tr("<span style=\"color:%1\">\u25a0</span> near misses (%2)")
                          .arg(nearMissColor(m_shownKey).name(), nearMissColorName(m_shownKey)));
}

void TextureView::reserveTexelReadout()
{
    // As wide as the longest readout this texture can give, in the widest digit: the counts
    // beside it then wrap the same way whether the pointer is over the picture or not.
    int reserved = 0;
    if (m_shown) {
        const QFontMetrics metrics = m_texelLabel->fontMetrics();
        const auto digits = [](int n) { return int(QString::number(std::max(n, 0)).size()); };
        for (char d = '0'; d <= '9'; ++d) {
            // For a texture of 1024 by 512 the highest column and row are 1023 and 511, so the
            // text measured has four and three digits: x 0000, y 000: 000, 000, 000. Each digit is
            // tried in turn, as in some fonts they differ in width.
            const QString longest = tr("x %1, y %2: %3, %3, %3")
                                        .arg(QString(digits(m_shown->width - 1), QLatin1Char(d)),
                                             QString(digits(m_shown->height - 1), QLatin1Char(d)),
                                             QString(3, QLatin1Char(d)));
            // The drawn shape can be wider than the distance the text advances, so the larger of
            // the two is reserved.
            reserved = std::max({reserved, metrics.horizontalAdvance(longest), metrics.boundingRect(longest).width()});
        }
    }
    m_texelLabel->setRoom(reserved);
}

// Shows the texel's own colour from the texture, not the one drawn, so over a highlighted near
// miss the readout tells how it really differs from the key.
void TextureView::pointerAt(const QPoint &texel)
{
    if (!m_shown || texel.x() < 0 || texel.x() >= m_shown->width || texel.y() < 0 || texel.y() >= m_shown->height) {
        m_texelLabel->clear();
        return;
    }
    const unsigned char *p = m_shown->texel(texel.x(), texel.y());
    m_texelLabel->setText(tr("x %1, y %2: %3, %4, %5").arg(texel.x()).arg(texel.y()).arg(p[0]).arg(p[1]).arg(p[2]));
}

void TextureView::picked(const QPoint &texel)
{
    if (!m_shown || texel.x() < 0 || texel.x() >= m_shown->width || texel.y() < 0 || texel.y() >= m_shown->height)
        return;
    // Taken from the unkeyed image: a click on a near miss gives its true colour, not the
    // highlight. The colour is only announced; the key here changes when setColorKey is called.
    const unsigned char *p = m_shown->texel(texel.x(), texel.y());
    emit texelPicked(p[0], p[1], p[2]);
}

// --- Zoom ---------------------------------------------------------------------------------------------

double TextureView::zoomFactor() const
{
    if (m_zoomIndex >= 0)
        return kZoomFactors[m_zoomIndex];
    const QImage &image = m_canvas->image();
    if (image.isNull())
        return 1.0;
    const QSize view = m_canvas->viewport()->size();
    // The tighter direction decides. A texture of 100 by 50 in a view of 560 by 400 gives min(5.6,
    // 8), rounded down to 5; one 2000 wide in a view of 500 gives 0.25 if its height allows; a
    // tiny one stops at 32, the largest table factor.
    const double fit = std::min(double(view.width()) / image.width(), double(view.height()) / image.height());
    if (fit <= 0)
        return 1.0;
    // Whole pixels per texel while the texture fits that way, so every texel is drawn alike.
    return fit >= 1 ? std::min(std::floor(fit), kZoomFactors[kZoomCount - 1]) : fit;
}

// Zero or less means fit; any other factor goes to the nearest table entry and zooms about the
// middle of the view.
void TextureView::setZoom(double factor)
{
    if (factor <= 0) {
        m_zoomIndex = -1;
        m_canvas->setFitting(true);
    } else {
        int best = 0;
        for (int k = 1; k < kZoomCount; ++k)
            if (std::abs(std::log(kZoomFactors[k] / factor)) < std::abs(std::log(kZoomFactors[best] / factor)))
                best = k;
        m_zoomIndex = best;
        m_canvas->setFitting(false);
    }
    const QPoint centre(m_canvas->viewport()->width() / 2, m_canvas->viewport()->height() / 2);
    m_canvas->setScale(zoomFactor(), centre);
    zoomControlsChanged();
}

// Goes to the next larger table entry, also from a fitted scale between two entries: from 5 to 8.
// At the top nothing happens. The small margin keeps a factor that equals an entry from finding
// itself.
void TextureView::zoomIn()
{
    const double now = zoomFactor();
    for (int k = 0; k < kZoomCount; ++k) {
        if (kZoomFactors[k] > now + 1e-9) {
            setZoom(kZoomFactors[k]);
            return;
        }
    }
}

// Searches from the top down, so the first smaller entry is the nearest one: from a fitted 5 it
// goes to 4.
void TextureView::zoomOut()
{
    const double now = zoomFactor();
    for (int k = kZoomCount - 1; k >= 0; --k) {
        if (kZoomFactors[k] < now - 1e-9) {
            setZoom(kZoomFactors[k]);
            return;
        }
    }
}

// To be called after each change of the zoom or of what is shown. Without a picture the controls
// are disabled, and at either end of the table so is the button that could go no further.
void TextureView::zoomControlsChanged()
{
    // Fit is -1 and becomes item 0; the table's entries follow from item 1.
    m_zoomBox->setCurrentIndex(m_zoomIndex + 1);
    const double now = zoomFactor();
    const bool shown = m_shown.has_value();
    m_zoomBox->setEnabled(shown);
    m_zoomInButton->setEnabled(shown && now < kZoomFactors[kZoomCount - 1] - 1e-9);
    m_zoomOutButton->setEnabled(shown && now > kZoomFactors[0] + 1e-9);
}

QPoint TextureView::viewportPointOfTexel(int x, int y) const { return m_canvas->viewportPointOfTexel(x, y); }

} // namespace mwui
