#pragma once
// The texture view: a window beside the main window that shows the object's TGA texture the
// way the colour key will cut it. Texels equal to the key are drawn transparent over a
// checkerboard, texels within the tolerance but not equal (near misses, which the key will
// not cut) in a saturated colour far from the key. Clicking a texel offers its colour as the
// colour key. Finding, decoding and counting run in a worker thread, so a large texture never
// holds up the window.

#include "texture/Texture.h"
#include "ui/Placement.h"

#include <QColor>
#include <QDateTime>
#include <QFutureWatcher>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <optional>
#include <utility>

class QComboBox;
class QFileSystemWatcher;
class QLabel;
class QPainter;
class QSpinBox;
class QStackedWidget;
class QTimer;
class QToolButton;

namespace mwui {

// --- Rendering, kept apart so it can be drawn into a QImage -----------------------------------------

// The checkerboard behind transparent texels: squares of this many pixels on the screen.
inline constexpr int CheckerSquare = 8;
inline constexpr QRgb CheckerLight = 0xffffffff;
inline constexpr QRgb CheckerDark = 0xffc8c8c8;

// The colour near misses are drawn in: of lime green, magenta, cyan, yellow, red and blue, the
// one farthest from the key (the first of them on a tie), so it never blends in with the key.
QColor nearMissColor(QRgb key);
// "lime green", "magenta", ...: the name of nearMissColor(key).
QString nearMissColorName(QRgb key);

// The texture as the view draws it, in Format_ARGB32_Premultiplied: with the key on, texels
// equal to it fully transparent and near misses in nearMissColor(key); every other texel
// opaque in its own colour (the texture's own alpha is not shown: the colour key decides what
// is cut).
QImage keyedTexture(const slt::TextureImage &image, bool keyOn, QRgb key, int tolerance);

// The keyed texture at a scale below 1, ceil(width * scale) by ceil(height * scale) pixels. Each
// pixel covers the texels whose centres fall in it and shows a near miss (a texel drawn in
// nearMiss) when it covers any, else transparent when it covers a key texel, else the texel at
// its centre: an isolated key texel or near miss never drops out of the picture. With no
// nearMiss (colour key off) only key texels count. At a scale of 1 or more, keyed as it is.
QImage zoomedOutTexture(const QImage &keyed, double scale, std::optional<QRgb> nearMiss);

// Paints the checkerboard over target (its squares start at target's top left corner), then
// keyed scaled into target without smoothing, each texel a block of equal pixels. target is at
// least keyed's size: a smaller picture is made first with zoomedOutTexture. Only the part inside
// exposed is painted; a null exposed means all of target.
void paintKeyedTexture(QPainter &painter, const QImage &keyed, const QRectF &target, const QRect &exposed = QRect());

class TextureCanvas;

// --- The window -------------------------------------------------------------------------------------

class ReadoutLabel;

class TextureView : public QWidget {
    Q_OBJECT
public:
    // A window of its own that belongs to parent (the main window): it goes with it, but the
    // main window comes to the front over it when clicked.
    explicit TextureView(QWidget *parent = nullptr);
    ~TextureView() override;

    // Follows the texture map name (its bytes as in the SLT file), the LOD 0 source's path and
    // the folder of a TGA picked with Browse in this run (may be empty). Cheap to call on every
    // edit: the file is looked up at once, and read and decoded again only when the file found
    // (its path, size or time of change) differs from the one shown. While the window is
    // hidden only the values are kept; the work is done when it is shown.
    void setTexture(const QByteArray &textureMapName, const QString &lod0SourcePath, const QString &browsedFolder);
    // Follows the colour key; channels outside 0 to 255 are clamped.
    void setColorKey(bool enabled, int r, int g, int b);

    int tolerance() const;
    void setTolerance(int tolerance);

    // Moves the window beside window where the screen has room for it, made smaller if need
    // be, else where it hides the least of window (see mwui::placeBeside). It starts from its
    // size, or from the one it had before placing made it smaller.
    void placeBeside(const QWidget *window);
    // The smallest the view is made to fit beside the main window.
    static QSize smallestBeside() { return QSize(320, 300); }

    // What is shown once the worker has caught up.
    bool hasTexture() const { return m_shown.has_value(); }
    QString texturePath() const { return m_shownPath; }
    // The counts for the texture shown; none with the colour key off or no texture.
    std::optional<slt::ColorKeyCounts> counts() const { return m_counts; }
    // The text shown instead of a texture (not found, not decodable); empty while one is shown.
    QString message() const { return m_message; }
    // True while a file is being read and decoded.
    bool isReading() const { return m_decode.running || m_decode.again; }

    // Zoom: Fit, or one of the fixed factors 1:8 up to 32:1. zoomFactor() is the scale in use,
    // texels to pixels, also when fitting.
    static constexpr double Fit = 0.0;
    void setZoom(double factor);
    bool isFitting() const { return m_zoomIndex < 0; }
    double zoomFactor() const;
    void zoomIn();
    void zoomOut();

    // Where texel (x, y)'s centre is in the viewport of the canvas ("texCanvas").
    QPoint viewportPointOfTexel(int x, int y) const;

signals:
    // A texel was clicked: its colour, for the colour key.
    void texelPicked(int r, int g, int b);
    // A texture, a message or new counts are shown.
    void updated();
    // The window was shown or hidden (also by Escape, Ctrl+W or its close box).
    void visibilityChanged(bool visible);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    // Notes the user moving the focus within the view, or typing or clicking in it.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct FileStamp {
        QString path;
        qint64 size = -1;
        QDateTime modified;
        bool operator==(const FileStamp &o) const
        {
            return path == o.path && size == o.size && modified == o.modified;
        }
        bool operator!=(const FileStamp &o) const { return !(*this == o); }
    };
    // One job of a kind runs at a time; a request meanwhile is run after it with the newest
    // values, and only the result of the newest request is shown.
    struct LatestOnlyJob {
        quint64 generation = 0;        // of the newest request
        quint64 runningGeneration = 0; // of the job running
        bool running = false;
        bool again = false;

        // A new request: true when it is to start now, false when it runs after the one running.
        bool request()
        {
            ++generation;
            if (running)
                again = true;
            return !running;
        }
        void started()
        {
            running = true;
            runningGeneration = generation;
        }
        // Whatever runs or was asked for is of no use now.
        void drop()
        {
            ++generation;
            again = false;
        }
        // The running job ended: whether its result is for the newest request, and in runAgain
        // whether a request came meanwhile.
        bool ended(bool &runAgain)
        {
            running = false;
            runAgain = std::exchange(again, false);
            return runningGeneration == generation;
        }
    };
    struct KeyResult {
        slt::TextureImage image; // what keyed was made from
        QImage keyed;
        bool keyOn = false;
        QRgb key = 0;
        int tolerance = 0;
        std::optional<slt::ColorKeyCounts> counts;
    };

    void buildControls();
    void refresh();
    void watch(const slt::TextureLookup &lookup);
    void showMessage(const QString &text);
    void requestDecode();
    void startDecode();
    void decodeFinished();
    void requestKey();
    void startKey();
    void keyFinished();
    void updateTexts();
    void updateLegend();
    void reserveTexelReadout();
    void zoomControlsChanged();
    void pointerAt(const QPoint &texel);
    void picked(const QPoint &texel);

    // The values given.
    QByteArray m_textureMap;
    QString m_lod0Path;
    QString m_browsedFolder;
    bool m_keyOn = false;
    QRgb m_key = qRgb(0, 0, 0);
    bool m_stale = true;     // the texture values changed while hidden
    bool m_keyStale = false; // the colour key or tolerance changed while hidden
    bool m_userFocus = false; // the user moved the focus, typed or clicked since the view was shown
    BesidePlacement m_placement;

    // The file looked up and its texture once decoded, which the keyed images are made from.
    FileStamp m_stamp;
    std::optional<slt::TextureImage> m_decoded;
    QString m_decodedPath;

    // What is shown: the texture (its keyed image is in the canvas), the key it was keyed
    // with, and the counts for it; or a message instead.
    std::optional<slt::TextureImage> m_shown;
    QString m_shownPath;
    bool m_shownKeyOn = false;
    QRgb m_shownKey = 0;
    std::optional<slt::ColorKeyCounts> m_counts;
    int m_countsTolerance = 0;
    QString m_message;

    LatestOnlyJob m_decode;
    LatestOnlyJob m_keying;
    QFutureWatcher<slt::TextureLoad> *m_decodeWatcher = nullptr;
    QFutureWatcher<KeyResult> *m_keyWatcher = nullptr;
    QFileSystemWatcher *m_fileWatcher = nullptr;
    QTimer *m_changedOnDisk = nullptr;
    int m_zoomIndex = -1; // into the fixed factors; -1 fits

    QLabel *m_fileLabel = nullptr;
    QStackedWidget *m_stack = nullptr;
    TextureCanvas *m_canvas = nullptr;
    QLabel *m_messageLabel = nullptr;
    QComboBox *m_zoomBox = nullptr;
    QToolButton *m_zoomOutButton = nullptr;
    QToolButton *m_zoomInButton = nullptr;
    QSpinBox *m_toleranceBox = nullptr;
    QLabel *m_legend = nullptr;
    QLabel *m_countsLabel = nullptr;
    ReadoutLabel *m_texelLabel = nullptr;
};

} // namespace mwui
