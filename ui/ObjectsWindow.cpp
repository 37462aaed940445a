/*
 * Fills a sortable, filterable table with objects to build, edits their values row by row or for
 * several rows at once, and builds them as one batch. Rows come from a folder scan on a worker
 * thread or from a manifest read on the spot, and both end in the table model. The view shows that
 * model through a filter proxy, so a view row has to be mapped to a model row before the model is
 * asked about it. Two states steer the controls: a pending listing blocks building, and a running
 * build blocks editing values and opening another list. Build outcomes find their rows through
 * m_building, which holds the model rows in batch order.
 */
#include "ui/ObjectsWindow.h"

#include "desktop/ObjectsSettings.h"
#include "jobs/BatchRun.h"
#include "jobs/Manifest.h"
#include "jobs/ObjectFolder.h"
#include "object/Keywords.h"
#include "platform/FileIO.h"
#include "save/Output.h"
#include "ui/Accessibility.h"
#include "ui/CommonDialog.h"
#include "ui/MessageBox.h"
#include "ui/TextureView.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace mwui {

namespace {

// Only marked for translation here; the tr() calls that open the manifest dialogs look it up
// later. The context string therefore has to stay the window class's full name, or the lookup
// finds nothing.
inline const char ManifestFilter[] =
    QT_TRANSLATE_NOOP("mwui::ObjectsWindow", "Manifest (*.csv *.jsonl *.ndjson)|*.csv;*.jsonl;*.ndjson|All Files (*.*) |*.*");
// The patterns as one line: "; " between them.
const QString PatternSeparator = QStringLiteral("; ");

// The texture map cell: its thumbnail, keyed as the output would cut it, over the checkerboard the
// texture view draws, then the name.
class ThumbnailDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // A cell with no thumbnail is left to the standard painting. Otherwise the name is painted in
    // what remains right of the picture, and the picture is drawn after it.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QImage thumbnail = index.data(ObjectTableModel::ThumbnailRole).value<QImage>();
        if (thumbnail.isNull()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // In a cell 36 pixels high the picture gets a square of 32, with 2 pixels above and below.
        // The name then starts 38 pixels in, 4 clear of the square.
        const int side = option.rect.height() - 4;
        QStyleOptionViewItem rest(option);
        rest.rect.setLeft(option.rect.left() + side + 6);
        QStyledItemDelegate::paint(painter, rest, index);
        // The aspect ratio is kept, so a 64 by 32 thumbnail becomes 32 by 16 in a square of 32 and
        // sits at its top left, not centred.
        const QSize fitted = thumbnail.size().scaled(side, side, Qt::KeepAspectRatio);
        const QRect target(QPoint(option.rect.left() + 2, option.rect.top() + 2), fitted);
        painter->save();
        // A thumbnail that has to shrink goes through zoomedOutTexture first, with the width ratio
        // as its factor: 32 / 64 gives 0.5. One ratio serves both directions, as the proportions
        // are kept.
        if (fitted.width() >= thumbnail.width())
            paintKeyedTexture(*painter, thumbnail, target);
        else
            paintKeyedTexture(*painter, zoomedOutTexture(thumbnail, double(fitted.width()) / thumbnail.width(),
                                                         std::nullopt),
                              target);
        painter->restore();
    }
};

// Tells whether a cell is being edited: its editor's keys are its own.
class ObjectTable : public QTableView {
public:
    using QTableView::QTableView;
    // state() is protected in the Qt view, so a subclass is needed to let the window's event
    // filter ask for it.
    bool editing() const { return state() == EditingState; }
};

} // namespace

// Sorts by what the cells show and keeps the rows whose path holds the filter text, and with
// "has problems" only those refused or with findings.
class ObjectFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // Spaces round the text are dropped, so a filter of spaces alone counts as empty and hides
    // nothing. Only the row filter is run again, since the text has no bearing on the sort order.
    void setText(const QString &text)
    {
        m_text = text.trimmed();
        invalidateRowsFilter();
    }
    void setProblemsOnly(bool only)
    {
        m_problemsOnly = only;
        invalidateRowsFilter();
    }

protected:
    // Numbers as numbers (2 after 1.5, 10 after 9) and ticked rows together; names ignoring case,
    // as the files come from Windows.
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override
    {
        // The proxy passes source indexes here, so the column numbers are the model's own.
        switch (left.column()) {
        case ObjectTableModel::Tick:
            // Qt counts an unchecked box as 0 and a checked one as 2, so ascending order puts the
            // unticked rows first.
            return left.data(Qt::CheckStateRole).toInt() < right.data(Qt::CheckStateRole).toInt();
        case ObjectTableModel::Levels:
        case ObjectTableModel::AutoLOD: {
            // Compared number by number: "0.5,0.05" comes before "0.5,0.1" by its second number,
            // and "0.5" alone before both, as a list that ends first is the smaller one.
            const std::vector<double> a = numbersOf(left.data().toString()), b = numbersOf(right.data().toString());
            return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
        }
        default:
            return left.data().toString().compare(right.data().toString(), Qt::CaseInsensitive) < 0;
        }
    }
    // Both tests have to pass for a row to stay. The path cell answers for the whole row: its text
    // for the name filter, its problems role for the tick box.
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        const QModelIndex path = sourceModel()->index(row, ObjectTableModel::Path, parent);
        if (!m_text.isEmpty() && !path.data().toString().contains(m_text, Qt::CaseInsensitive))
            return false;
        return !m_problemsOnly || path.data(ObjectTableModel::ProblemsRole).toBool();
    }

private:
    // "0.5,0.1" as 0.5 and 0.1; an empty cell holds none and comes first.
    static std::vector<double> numbersOf(const QString &text)
    {
        std::vector<double> out;
        for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
            out.push_back(part.trimmed().toDouble());
        return out;
    }

    // Held trimmed; while it is empty the path test is skipped.
    QString m_text;
    bool m_problemsOnly = false;
};

// The order matters: buildControls needs the filter for the table and its connections, describe
// needs the controls by name, and the run's notices go straight to a label. The settings are read
// last, when the fields they fill exist.
ObjectsWindow::ObjectsWindow(QWidget *owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("frmObjects"));
    setWindowTitle(tr("Objects"));
    // Closing only hides the window, so the rows and their edits are still there when it is shown
    // again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    new CommonDialog(this, mw::DefaultFolder::forProcess());

    m_model = new ObjectTableModel(this);
    m_filter = new ObjectFilter(this);
    m_filter->setSourceModel(m_model);
    // Rows are sorted and filtered again as the model's data changes, so a row whose check brings
    // up a problem appears under "has problems" without the filter being touched.
    m_filter->setDynamicSortFilter(true);
    m_run = new slt::BatchRun(this);
    m_scan = new QFutureWatcher<std::vector<slt::FoundObject>>(this);
    // The watcher signals in the window's thread, so scanFinished may touch the model and the
    // labels although the scan ran elsewhere. Connected before any future is set, so that a quick
    // scan's end is not missed.
    connect(m_scan, &QFutureWatcherBase::finished, this, &ObjectsWindow::scanFinished);

    buildControls();
    describe();
    addContextMenuKey(*this);

    connect(m_model, &ObjectTableModel::valueRefused, this, &ObjectsWindow::refuse);
    connect(m_model, &ObjectTableModel::inspected, this, &ObjectsWindow::updateSummary);
    // Build states change row after row during a build, and a recount walks the whole model.
    // build() blanks the summary instead, and batchFinished writes it once at the end.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] {
        if (!m_run->running())
            updateSummary();
    });
    connect(m_run, &slt::BatchRun::rowFinished, this, &ObjectsWindow::rowFinished);
    connect(m_run, &slt::BatchRun::progress, this, &ObjectsWindow::progressed);
    connect(m_run, &slt::BatchRun::finished, this, &ObjectsWindow::batchFinished);
    connect(m_run, &slt::BatchRun::notice, lblProgress, &QLabel::setText);

    const mw::ObjectsSettings settings = mw::ObjectsSettings::load();
    chkSubFolders->setChecked(settings.subFolders);
    txtLOD1Patterns->setText(
        (settings.lod1Patterns.isEmpty() ? slt::defaultLOD1Patterns() : settings.lod1Patterns).join(PatternSeparator));
    m_outputFolder = settings.outputFolder;
    m_outputPattern = settings.outputPattern.isEmpty() ? QString::fromLatin1(slt::DefaultOutputPattern)
                                                       : settings.outputPattern;
    txtOutputFolder->setText(QDir::toNativeSeparators(m_outputFolder));
    txtOutputPattern->setText(m_outputPattern);
    // Bounded by both counts, so settings stored with fewer or more columns still load. A width of
    // 0 or less leaves the one buildControls set.
    for (int c = 0; c < settings.columnWidths.size() && c < ObjectTableModel::ColumnCount; ++c)
        if (settings.columnWidths.at(c) > 0)
            m_table->setColumnWidth(c, settings.columnWidths.at(c));
    // The tick column holds only its boxes: as wide as its title needs in the window's language.
    const int tickTitle = m_table->horizontalHeader()->sectionSizeHint(ObjectTableModel::Tick);
    m_table->setColumnWidth(ObjectTableModel::Tick, std::max(m_table->columnWidth(ObjectTableModel::Tick), tickTitle));
    // Remembers the patterns as the field now gives them, so that patternsEdited can tell a real
    // change from the focus merely leaving the field. Has to follow the setText above.
    m_patterns = lod1Patterns();
    m_lastFolder = settings.lastFolder; // where Open Folder starts; nothing is listed until asked
    resize(1100, 640);
    updateEnabled();
    updateSummary();
}

// The scan's flag is raised before the wait, which blocks until scanFolder has returned; the other
// way round the wait would be for the whole scan.
ObjectsWindow::~ObjectsWindow()
{
    // A window that was hidden has stored its settings in hideEvent. One destroyed while still
    // shown has not, and QWidget's own destructor can no longer reach that override.
    if (isVisible())
        storeSettings();
    if (m_scanStop)
        m_scanStop->store(true);
    m_scan->waitForFinished();
}

// The object names given here are the keys describe() uses, so a control renamed here has to be
// renamed there too. Some buttons are local variables: nothing but their connections and the group
// box's enabled state needs them afterwards.
void ObjectsWindow::buildControls()
{
    const auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    const auto field = [this](const char *name) {
        auto *f = new QLineEdit(this);
        f->setObjectName(QLatin1String(name));
        return f;
    };
    const auto label = [this](const char *name, const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        // The buddy is what the label's & key leads to: the T of "&Texture map:" puts the focus in
        // txtSetTexture.
        l->setBuddy(buddy);
        return l;
    };

    btnOpenFolder = button("btnOpenFolder", tr("Open &Folder..."));
    btnOpenManifest = button("btnOpenManifest", tr("Open &Manifest..."));
    btnSaveManifest = button("btnSaveManifest", tr("Sa&ve as Manifest..."));
    chkSubFolders = new QCheckBox(tr("Include sub-fol&ders"), this);
    chkSubFolders->setObjectName(QStringLiteral("chkSubFolders"));
    txtFilter = field("txtFilter");
    txtFilter->setPlaceholderText(tr("Name contains"));
    // Has to come before the search below, as the line edit has no clear button to find until this
    // is on.
    txtFilter->setClearButtonEnabled(true);
    // Its clear button is a button of its own to a screen reader: it is named as the rest.
    if (auto *clear = txtFilter->findChild<QToolButton *>())
        clear->setObjectName(QStringLiteral("btnClearFilter"));
    chkProblems = new QCheckBox(tr("Has &problems"), this);
    chkProblems->setObjectName(QStringLiteral("chkProblems"));
    txtLOD1Patterns = field("txtLOD1Patterns");
    txtLOD1Patterns->setToolTip(tr("The names a LOD 1 source may have beside NAME.slt, separated by \"; \"; "
                                   "NAME is the LOD 0 source's name"));

    auto *top = new QHBoxLayout;
    top->addWidget(btnOpenFolder);
    top->addWidget(btnOpenManifest);
    top->addWidget(btnSaveManifest);
    top->addWidget(chkSubFolders);
    top->addSpacing(12);
    top->addWidget(label("lblFilter", tr("F&ilter:"), txtFilter));
    top->addWidget(txtFilter, 1);
    top->addWidget(chkProblems);
    auto *pairing = new QHBoxLayout;
    pairing->addWidget(label("lblLOD1Patterns", tr("LOD &1 names:"), txtLOD1Patterns));
    pairing->addWidget(txtLOD1Patterns, 1);

    // Has to be an ObjectTable: eventFilter casts m_table to it without a check.
    m_table = new ObjectTable(this);
    m_table->setObjectName(QStringLiteral("tblObjects"));
    // The view sits on the proxy, so every index it hands out counts sorted and filtered rows.
    // mapToSource or sourceRow turns them into the model's.
    m_table->setModel(m_filter);
    m_table->setSortingEnabled(true);
    m_table->sortByColumn(ObjectTableModel::Path, Qt::AscendingOrder);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Only the edit key opens an editor. A double click is kept for opening the row, and Space and
    // Delete for what eventFilter does with them.
    m_table->setEditTriggers(QAbstractItemView::EditKeyPressed);
    m_table->setItemDelegateForColumn(ObjectTableModel::TextureMap, new ThumbnailDelegate(m_table));
    m_table->verticalHeader()->setDefaultSectionSize(36);
    // Rows keep one height, from which ThumbnailDelegate works out the size of its picture.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setWordWrap(false);
    m_table->setAcceptDrops(true);
    m_table->setDragDropMode(QAbstractItemView::DropOnly);
    m_table->setDropIndicatorShown(true);
    // Drops land on a cell that exists rather than in a gap between two rows, so a drop aims at a
    // row already listed.
    m_table->setDragDropOverwriteMode(true);
    // Tab leaves the table for the next control, so the keyboard is not caught among the cells.
    m_table->setTabKeyNavigation(false);
    // Starting widths in column order. The constructor lays the stored ones over them, so these
    // hold where no stored width does.
    const int widths[] = {48, 220, 48, 100, 180, 90, 180, 180, 220};
    for (int c = 0; c < int(std::size(widths)); ++c)
        m_table->setColumnWidth(c, widths[c]);
    // Lets the window see the table's keys before the table does; see eventFilter.
    m_table->installEventFilter(this);
    connect(m_table, &QAbstractItemView::doubleClicked, this, &ObjectsWindow::openRow);
    connect(m_table->verticalScrollBar(), &QScrollBar::valueChanged, this, &ObjectsWindow::keepVisibleRowsFirst);

    // --- For the selected rows ---
    auto *values = new QGroupBox(tr("For the selected rows"), this);
    values->setObjectName(QStringLiteral("fraValues"));
    auto *grid = new QGridLayout(values);
    txtSetTexture = field("txtSetTexture");
    auto *browseTexture = button("btnBrowseSetTexture", tr("&Browse..."));
    auto *setTexture = button("btnSetTexture", tr("Set"));
    auto *ownTexture = button("btnOwnTexture", tr("Each row's own"));
    grid->addWidget(label("lblSetTexture", tr("&Texture map:"), txtSetTexture), 0, 0);
    grid->addWidget(txtSetTexture, 0, 1, 1, 3);
    grid->addWidget(browseTexture, 0, 4);
    grid->addWidget(setTexture, 0, 5);
    grid->addWidget(ownTexture, 0, 6);

    chkSetColorKey = new QCheckBox(tr("&Colour key:"), this);
    chkSetColorKey->setObjectName(QStringLiteral("chkSetColorKey"));
    // Starts ticked to agree with the field beside it, which starts enabled: the toggled
    // connection that keeps the two together acts only on a change.
    chkSetColorKey->setChecked(true);
    txtSetColorKey = field("txtSetColorKey");
    txtSetColorKey->setPlaceholderText(QStringLiteral("R,G,B"));
    auto *eyedropper = button("btnEyedropper", tr("&Eyedropper..."));
    auto *setKey = button("btnSetColorKey", tr("Set"));
    auto *ownKey = button("btnOwnColorKey", tr("Each row's own"));
    grid->addWidget(chkSetColorKey, 1, 0);
    grid->addWidget(txtSetColorKey, 1, 1, 1, 3);
    grid->addWidget(eyedropper, 1, 4);
    grid->addWidget(setKey, 1, 5);
    grid->addWidget(ownKey, 1, 6);

    txtSetAutoLOD = field("txtSetAutoLOD");
    txtSetAutoLOD->setPlaceholderText(QStringLiteral("A0,A1"));
    auto *setAutoLOD = button("btnSetAutoLOD", tr("Set"));
    auto *ownAutoLOD = button("btnOwnAutoLOD", tr("Each row's own"));
    grid->addWidget(label("lblSetAutoLOD", tr("&AutoLOD:"), txtSetAutoLOD), 2, 0);
    grid->addWidget(txtSetAutoLOD, 2, 1, 1, 3);
    // Put in the sixth column though this row has no Browse button, so that the Set buttons stand
    // in one line.
    grid->addWidget(setAutoLOD, 2, 5);
    grid->addWidget(ownAutoLOD, 2, 6);

    auto *browseLOD1 = button("btnBrowseLOD1", tr("Bro&wse..."));
    auto *noLOD1 = button("btnNoLOD1", tr("None"));
    auto *ownLOD1 = button("btnOwnLOD1", tr("Each row's own"));
    grid->addWidget(label("lblSetLOD1", tr("LOD 1 source:"), browseLOD1), 3, 0);
    grid->addWidget(browseLOD1, 3, 4);
    grid->addWidget(noLOD1, 3, 5);
    grid->addWidget(ownLOD1, 3, 6);

    txtOutputFolder = field("txtOutputFolder");
    txtOutputFolder->setPlaceholderText(tr("beside each source"));
    txtOutputPattern = field("txtOutputPattern");
    auto *browseOutput = button("btnBrowseOutputFolder", tr("Brow&se..."));
    auto *setOutput = button("btnSetOutput", tr("Set"));
    auto *ownOutput = button("btnOwnOutput", tr("Each row's own"));
    grid->addWidget(label("lblOutputFolder", tr("&Output folder:"), txtOutputFolder), 4, 0);
    grid->addWidget(txtOutputFolder, 4, 1);
    grid->addWidget(label("lblOutputPattern", tr("&Name:"), txtOutputPattern), 4, 2);
    grid->addWidget(txtOutputPattern, 4, 3);
    grid->addWidget(browseOutput, 4, 4);
    grid->addWidget(setOutput, 4, 5);
    grid->addWidget(ownOutput, 4, 6);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 1);

    // --- Build ---
    btnBuild = button("btnBuild", tr("B&uild"));
    btnCancel = button("btnCancel", tr("Cance&l"));
    prgBuild = new QProgressBar(this);
    prgBuild->setObjectName(QStringLiteral("prgBuild"));
    showBuildProgress(0, 0);
    lblProgress = new QLabel(this);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    lblSummary = new QLabel(this);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    lblListing = new QLabel(this);
    lblListing->setObjectName(QStringLiteral("lblListing"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(btnBuild);
    bottom->addWidget(btnCancel);
    bottom->addWidget(prgBuild, 1);
    bottom->addWidget(lblProgress, 1);
    auto *status = new QHBoxLayout;
    status->addWidget(lblListing, 1);
    status->addWidget(lblSummary, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(pairing);
    layout->addWidget(m_table, 1);
    layout->addWidget(values);
    layout->addLayout(bottom);
    layout->addLayout(status);

    connect(btnOpenFolder, &QPushButton::clicked, this, &ObjectsWindow::chooseFolder);
    connect(btnOpenManifest, &QPushButton::clicked, this, &ObjectsWindow::chooseManifest);
    connect(btnSaveManifest, &QPushButton::clicked, this, &ObjectsWindow::chooseSaveManifest);
    connect(chkSubFolders, &QCheckBox::toggled, this, [this] {
        storeSettings();
        // Does nothing while the rows come from a manifest, as there is then no listed folder to
        // scan.
        rescan();
    });
    connect(txtFilter, &QLineEdit::textChanged, m_filter, &ObjectFilter::setText);
    connect(chkProblems, &QCheckBox::toggled, m_filter, &ObjectFilter::setProblemsOnly);
    connect(txtLOD1Patterns, &QLineEdit::editingFinished, this, &ObjectsWindow::patternsEdited);
    connect(browseTexture, &QPushButton::clicked, this, &ObjectsWindow::browseTexture);
    connect(setTexture, &QPushButton::clicked, this,
            [this] { setForTargets(ObjectTableModel::Value::TextureMap, txtSetTexture->text()); });
    // Enter in the field clicks the button rather than setting the value itself, so both ways run
    // the same code.
    connect(txtSetTexture, &QLineEdit::returnPressed, setTexture, &QPushButton::click);
    // No value at all differs from an empty one: std::nullopt gives each row back its own texture
    // map, while an empty string would be a value that is set.
    connect(ownTexture, &QPushButton::clicked, this,
            [this] { setForTargets(ObjectTableModel::Value::TextureMap, std::nullopt); });
    // With the box unticked an empty string goes out, which means no colour key, whatever the
    // field still holds. Giving back the row's own key is the other button's work.
    connect(setKey, &QPushButton::clicked, this, [this] {
        setForTargets(ObjectTableModel::Value::ColorKey,
                      chkSetColorKey->isChecked() ? txtSetColorKey->text().trimmed() : QString());
    });
    connect(txtSetColorKey, &QLineEdit::returnPressed, setKey, &QPushButton::click);
    connect(chkSetColorKey, &QCheckBox::toggled, txtSetColorKey, &QWidget::setEnabled);
    connect(ownKey, &QPushButton::clicked, this,
            [this] { setForTargets(ObjectTableModel::Value::ColorKey, std::nullopt); });
    connect(eyedropper, &QPushButton::clicked, this, &ObjectsWindow::showEyedropper);
    connect(setAutoLOD, &QPushButton::clicked, this,
            [this] { setForTargets(ObjectTableModel::Value::AutoLOD, txtSetAutoLOD->text().trimmed()); });
    connect(txtSetAutoLOD, &QLineEdit::returnPressed, setAutoLOD, &QPushButton::click);
    connect(ownAutoLOD, &QPushButton::clicked, this,
            [this] { setForTargets(ObjectTableModel::Value::AutoLOD, std::nullopt); });
    connect(browseLOD1, &QPushButton::clicked, this, &ObjectsWindow::browseLOD1);
    // An empty string sets "no LOD 1 source"; std::nullopt, below, returns to the source the row's
    // name suggests.
    connect(noLOD1, &QPushButton::clicked, this, [this] { setForTargets(ObjectTableModel::Value::LOD1, QString()); });
    connect(ownLOD1, &QPushButton::clicked, this,
            [this] { setForTargets(ObjectTableModel::Value::LOD1, std::nullopt); });
    connect(browseOutput, &QPushButton::clicked, this, &ObjectsWindow::browseOutputFolder);
    connect(setOutput, &QPushButton::clicked, this, [this] { setOutputForTargets(false); });
    connect(txtOutputPattern, &QLineEdit::returnPressed, setOutput, &QPushButton::click);
    connect(ownOutput, &QPushButton::clicked, this, [this] { setOutputForTargets(true); });
    connect(btnBuild, &QPushButton::clicked, this, &ObjectsWindow::build);
    connect(btnCancel, &QPushButton::clicked, this, &ObjectsWindow::cancel);

    // The controls updateEnabled turns off during a build. The group box stands for everything
    // inside it, as Qt disables children with their parent. The table, the filter and Save as
    // Manifest are not among them, so rows can still be looked through and saved.
    m_valueControls = {btnOpenFolder, btnOpenManifest, chkSubFolders, txtLOD1Patterns, values, btnBuild};
}

// Each entry opens with an object name set in buildControls, which therefore has to run first.
void ObjectsWindow::describe()
{
    describeControls(*this, {
        {"btnOpenFolder", tr("Open folder"), tr("Lists every object of a folder with its checks")},
        {"btnOpenManifest", tr("Open manifest"), tr("Shows the rows of a batch manifest to edit and build")},
        {"btnSaveManifest", tr("Save as manifest"),
         tr("Writes the rows as a manifest that meshwright-cli batch builds to the same files")},
        {"chkSubFolders", tr("Include sub-folders"), tr("Lists the objects of the folders below the folder too")},
        {"txtFilter", tr("Filter by name"), tr("Shows only the rows whose path holds this text")},
        {"btnClearFilter", tr("Clear the filter"), tr("Shows every row again")},
        {"chkProblems", tr("Has problems"), tr("Shows only the rows that are refused or have findings")},
        {"txtLOD1Patterns", tr("LOD 1 names"),
         tr("The names a LOD 1 source may have beside NAME.slt, separated by semicolons")},
        {"tblObjects", tr("Objects"),
         tr("One row an object: Space ticks the selected rows, F2 edits a cell, Delete gives the selected rows "
            "their own value, Enter opens the row in the main window")},
        {"fraValues", tr("For the selected rows"), tr("Values set for every selected or ticked row at once")},
        {"txtSetTexture", tr("Texture map for the selected rows"), tr("The texture map name to set")},
        {"btnBrowseSetTexture", tr("Browse texture map"), tr("Picks a TGA file whose name becomes the texture map")},
        {"btnSetTexture", tr("Set the texture map"), tr("Gives the selected rows this texture map")},
        {"btnOwnTexture", tr("Own texture map"), tr("Gives each selected row the texture map of its source")},
        {"chkSetColorKey", tr("Colour key on"), tr("Whether the selected rows write a colour key")},
        {"txtSetColorKey", tr("Colour key for the selected rows"), tr("Three channels from 0 to 255, as R,G,B")},
        {"btnEyedropper", tr("Eyedropper"),
         tr("Shows the current row's texture: clicking a texel takes its colour as the colour key")},
        {"btnSetColorKey", tr("Set the colour key"), tr("Gives the selected rows this colour key, or none")},
        {"btnOwnColorKey", tr("Own colour key"), tr("Gives each selected row the colour key of its source")},
        {"txtSetAutoLOD", tr("AutoLOD for the selected rows"), tr("The two transition points, as A0,A1")},
        {"btnSetAutoLOD", tr("Set AutoLOD"), tr("Gives the selected rows these transition points")},
        {"btnOwnAutoLOD", tr("Own AutoLOD"), tr("Gives each selected row the transition points of its source")},
        {"btnBrowseLOD1", tr("Browse LOD 1 source"), tr("Picks the LOD 1 source of the current row")},
        {"btnNoLOD1", tr("No LOD 1 source"), tr("The selected rows are built without a LOD 1 source")},
        {"btnOwnLOD1", tr("Suggested LOD 1 source"), tr("Gives each selected row the LOD 1 source its name suggests")},
        {"txtOutputFolder", tr("Output folder"), tr("Where the outputs go; empty: beside each source")},
        {"txtOutputPattern", tr("Output name"), tr("The output's name; NAME stands for the source's name")},
        {"btnBrowseOutputFolder", tr("Browse output folder"), tr("Picks the folder the outputs go to")},
        {"btnSetOutput", tr("Set the output"), tr("Gives the selected rows outputs by this folder and name")},
        {"btnOwnOutput", tr("Own output"), tr("Gives each selected row its default output")},
        {"btnBuild", tr("Build"), tr("Builds the ticked and selected rows, or every row shown when none is")},
        {"btnCancel", tr("Cancel the build"), tr("Stops the build: rows not done stay as they were")},
        {"prgBuild", tr("Build progress"), tr("Rows built so far")},
        // The status lines are named by their text, so that a screen reader reads what they say and
        // hears when it changes; a name of their own would hide it.
        {"lblProgress", QString(), tr("Rows done, rows a second and the time left")},
        {"lblSummary", QString(), tr("How many rows were written, refused, failed and stopped")},
        {"lblListing", QString(), tr("How many rows are listed and checked")},
    });
}

// --- Listing -------------------------------------------------------------------------------------

QStringList ObjectsWindow::lod1Patterns() const
{
    // Empty parts and parts of only spaces are dropped: "a.slt; ;b.slt;" gives a.slt and b.slt. An
    // empty field gives an empty list.
    QStringList patterns;
    for (const QString &p : txtLOD1Patterns->text().split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!p.trimmed().isEmpty())
            patterns << p.trimmed();
    return patterns;
}

// Runs on Enter and also when the focus leaves the field, so often with nothing changed. Each
// pattern is checked before anything is taken over: one bad name leaves the old patterns and the
// listing in force.
void ObjectsWindow::patternsEdited()
{
    const QStringList patterns = lod1Patterns();
    for (const QString &p : patterns)
        if (const std::optional<QString> problem = slt::namePatternProblem(p)) {
            refuse(*problem);
            txtLOD1Patterns->setFocus();
            return;
        }
    // Written back tidied even when the patterns are the same, so "a.slt;;b.slt" reads "a.slt;
    // b.slt".
    txtLOD1Patterns->setText(patterns.join(PatternSeparator));
    // Without this test, merely tabbing through the field would scan the folder again and replace
    // the listed rows, losing their edits.
    if (patterns == m_patterns)
        return;
    m_patterns = patterns;
    storeSettings();
    rescan();
}

void ObjectsWindow::chooseFolder()
{
    // The default folder serves only until a folder has been opened, now or in a stored session.
    const QString start = m_lastFolder.isEmpty() ? mw::DefaultFolder::forProcess().path() : m_lastFolder;
    const QString folder = ShowFolderDialog(this, tr("Open Folder"), start);
    if (!folder.isEmpty())
        openFolder(folder);
}

// Checks and remembers the folder, then leaves the listing to rescan. The rows on show stay until
// the scan has come in, and a path that is no folder changes nothing.
void ObjectsWindow::openFolder(const QString &folder)
{
    if (refusedWhileBuilding())
        return;
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (!QFileInfo(path).isDir()) {
        refuse(tr("%1 is no folder").arg(QDir::toNativeSeparators(path)));
        return;
    }
    // A filled m_listedFolder marks the rows as a folder's, which rescan relies on. m_lastFolder
    // outlives it: a manifest clears the first but not the second, which is stored as the next
    // starting point.
    m_listedFolder = path;
    m_lastFolder = path;
    storeSettings();
    rescan();
}

// The flag, not the watcher's state, tells whether a listing is awaited. It stays set until
// scanFinished takes the result, and openManifest clears it at once although the stopped scan may
// still be running.
bool ObjectsWindow::scanning() const { return m_listingPending; }

// Stops any earlier scan, waits for it and starts a new one with the options as they stand now.
// The wait holds up the window's thread until the earlier scan has returned.
void ObjectsWindow::rescan()
{
    if (m_listedFolder.isEmpty() || m_run->running())
        return;
    if (m_scanStop)
        m_scanStop->store(true);
    m_scan->waitForFinished();
    // A new flag for each scan rather than the old one reset, so that the order to stop stays with
    // the scan it was given to.
    m_scanStop = std::make_shared<std::atomic<bool>>(false);
    slt::FolderScanOptions options;
    options.subFolders = chkSubFolders->isChecked();
    options.lod1Patterns = lod1Patterns();
    options.outputPattern = m_outputPattern;
    options.outputFolder = m_outputFolder;
    // The worker gets copies of the folder and the options and a share in the flag. It never
    // reaches into the window, and the flag lives as long as the scan that reads it.
    const QString folder = m_listedFolder;
    const std::shared_ptr<std::atomic<bool>> stop = m_scanStop;
    setWindowTitle(tr("Objects - %1").arg(QDir::toNativeSeparators(folder)));
    lblListing->setText(tr("Listing %1...").arg(QDir::toNativeSeparators(folder)));
    // Until the listing is in, the rows shown are about to go: none of them is built.
    m_listingPending = true;
    updateEnabled();
    m_scan->setFuture(
        QtConcurrent::run([folder, options, stop] { return slt::scanFolder(folder, options, stop.get()); }));
}

void ObjectsWindow::scanFinished()
{
    // A stopped scan finishes too, but perhaps with half a list. Its result is dropped, which
    // keeps it from replacing the rows of a manifest opened in the meantime.
    if (!m_scanStop || m_scanStop->load())
        return;
    // Cleared before the calls below: updateEnabled would otherwise keep Build off, and
    // updateSummary would leave "Listing..." standing.
    m_listingPending = false;
    updateEnabled();
    m_model->setFolder(m_listedFolder);
    m_model->setObjects(m_scan->result(), m_outputFolder, m_outputPattern);
    clearBuildProgress();
    keepVisibleRowsFirst();
    updateSummary();
    emit listed();
}

void ObjectsWindow::chooseManifest()
{
    const QString path = ShowFileDialog(this, tr("Open Manifest"), mw::DefaultFolder::forProcess().path(),
                                        tr(ManifestFilter), 1, 0, QString());
    if (!path.isEmpty())
        openManifest(path);
}

// Reads the whole manifest before touching the window, so a file that cannot be read leaves the
// rows on show, and a scan under way, as they were.
void ObjectsWindow::openManifest(const QString &path)
{
    if (refusedWhileBuilding())
        return;
    slt::Manifest manifest;
    const mw::Report read = slt::readManifest(path, manifest);
    if (read.failed()) {
        showReport(this, read, path);
        return;
    }
    // Only asked to stop, not waited for: scanFinished throws the result away when it sees the
    // flag.
    if (m_scanStop)
        m_scanStop->store(true);
    m_listingPending = false;
    updateEnabled();
    // With no listed folder rescan returns at once, so ticking sub-folders or changing the LOD 1
    // names cannot replace the manifest's rows.
    m_listedFolder.clear();
    // The folder the manifest lies in becomes the model's folder, where a folder listing uses the
    // folder listed.
    m_model->setFolder(QDir::cleanPath(QFileInfo(path).absolutePath()));
    m_model->setManifest(manifest);
    clearBuildProgress();
    setWindowTitle(tr("Objects - %1").arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
    keepVisibleRowsFirst();
    updateSummary();
    emit listed();
}

void ObjectsWindow::chooseSaveManifest()
{
    const QString path = ShowFileDialog(this, tr("Save as Manifest"), mw::DefaultFolder::forProcess().path(),
                                        tr(ManifestFilter), 1, 1, QStringLiteral("objects.csv"));
    if (!path.isEmpty())
        saveManifest(path);
}

bool ObjectsWindow::saveManifest(const QString &path)
{
    // Takes every row of the model in the model's order, so neither the filter, the sorting nor
    // the ticks change what is written.
    std::vector<slt::Request> rows;
    for (int i = 0; i < m_model->count(); ++i)
        rows.push_back(m_model->request(i));
    const QString target = QFileInfo(path).absoluteFilePath();
    const QByteArray text = slt::manifestText(rows, slt::manifestFormat(target, QByteArrayView()),
                                              QFileInfo(target).absolutePath());
    // As a save writes: the old file stays as it was until the new one is whole on disk.
    const mw::Report written = slt::saveWith(target, "SaveManifest", [&](mw::DurableFile &file) {
        file.write(text.constData(), text.size());
        return true;
    });
    // Shown whenever there is something to tell, while the return value goes by success alone; the
    // two are asked separately.
    if (!written.isEmpty())
        showReport(this, written, target);
    return written.ok();
}

// --- Values --------------------------------------------------------------------------------------

int ObjectsWindow::sourceRow(int viewRow) const { return m_filter->mapToSource(m_filter->index(viewRow, 0)).row(); }

// Joins the ticked and the selected rows as model rows, ascending and each once: 2 and 5 ticked
// with 5 and 3 selected give 2, 3, 5. Ticks are read from the model, so a ticked row counts even
// while the filter hides it.
QList<int> ObjectsWindow::targetRows() const
{
    QList<int> rows = m_model->tickedRows();
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
        rows << m_filter->mapToSource(index).row();
    std::sort(rows.begin(), rows.end());
    // std::unique drops only neighbours that are equal, hence the sort before it.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void ObjectsWindow::refuse(const QString &message) { MessageBox::show(this, translatedMessage(message)); }

// True when the caller has to give up; the message has then been shown. The Open buttons are off
// during a build, so this is for calls that reach openFolder or openManifest by another way.
bool ObjectsWindow::refusedWhileBuilding()
{
    if (!m_run->running())
        return false;
    refuse(tr("The rows are being built; open another list once the build is over or cancelled."));
    return true;
}

// An empty result means the user has already been told, so callers just return.
QList<int> ObjectsWindow::rowsToSet()
{
    const QList<int> rows = targetRows();
    if (rows.isEmpty())
        refuse(tr("Select or tick the rows to set the value for."));
    return rows;
}

// The one path for the value buttons and the eyedropper. The model decides whether the value will
// do and returns the problem as text, or nothing once it is set.
void ObjectsWindow::setForTargets(ObjectTableModel::Value which, const std::optional<QString> &value)
{
    const QList<int> rows = rowsToSet();
    if (rows.isEmpty())
        return;
    if (const std::optional<QString> problem = m_model->setValue(rows, which, value))
        refuse(*problem);
}

// With own set, the rows go back to their default outputs and the fields are not read; the
// window's own folder and pattern stay as they were.
void ObjectsWindow::setOutputForTargets(bool own)
{
    const QList<int> rows = rowsToSet();
    if (rows.isEmpty())
        return;
    if (own) {
        m_model->setValue(rows, ObjectTableModel::Value::Output, std::nullopt);
        return;
    }
    const QString folder = txtOutputFolder->text().trimmed();
    const QString pattern = txtOutputPattern->text().trimmed();
    // The folder and pattern become the window's own only after the model has accepted them, so a
    // refused one reaches neither the settings nor the next scan. The folder is then kept
    // absolute, because the model's folder, which a relative one is resolved by, changes with the
    // next list.
    if (const std::optional<QString> problem = m_model->setOutputs(rows, folder, pattern)) {
        refuse(*problem);
        txtOutputPattern->setFocus();
        return;
    }
    // The next listing gives its rows these too.
    m_outputFolder = folder.isEmpty() ? QString() : m_model->absolutePath(folder);
    m_outputPattern = pattern;
    storeSettings();
}

void ObjectsWindow::browseTexture()
{
    const QString path =
        ShowFileDialog(this, tr("Texture Map"), mw::DefaultFolder::forProcess().path(),
                       QCoreApplication::translate("mwui::frmMeshwright", TgaFilter), 1, 0, QString());
    if (path.isEmpty())
        return;
    // Only the file's name is kept, not its folder. It is set for the rows at once, without Set;
    // if no row is selected or ticked, the message comes up and the name stays in the field.
    txtSetTexture->setText(QFileInfo(path).fileName());
    setForTargets(ObjectTableModel::Value::TextureMap, txtSetTexture->text());
}

// Works on the current row alone, whatever else is ticked or selected, unlike the buttons beside
// it.
void ObjectsWindow::browseLOD1()
{
    const QModelIndex current = m_table->currentIndex();
    if (!current.isValid()) {
        refuse(tr("Select the row to give a LOD 1 source."));
        return;
    }
    // Mapped before the dialog opens: a check that comes in meanwhile can re-sort the view, but
    // the model's row number still means the same row.
    const int row = m_filter->mapToSource(current).row();
    const QString start = QFileInfo(m_model->row(row).given.lod0).absolutePath();
    const QString path = ShowFileDialog(this, tr("LOD 1 Source"), start,
                                        QCoreApplication::translate("mwui::frmMeshwright", SltFilter), 1, 0, QString());
    if (path.isEmpty())
        return;
    if (const std::optional<QString> problem = m_model->setValue({row}, ObjectTableModel::Value::LOD1, path))
        refuse(*problem);
}

// Only fills in the field; the rows change when Set is pressed.
void ObjectsWindow::browseOutputFolder()
{
    const QString start = txtOutputFolder->text().isEmpty() ? m_model->folder() : txtOutputFolder->text();
    const QString folder = ShowFolderDialog(this, tr("Output Folder"), start);
    if (!folder.isEmpty())
        txtOutputFolder->setText(QDir::toNativeSeparators(folder));
}

void ObjectsWindow::showEyedropper()
{
    const QModelIndex current = m_table->currentIndex();
    if (!current.isValid()) {
        refuse(tr("Select the row whose texture to pick the colour from."));
        return;
    }
    const ObjectTableModel::Row &row = m_model->row(m_filter->mapToSource(current).row());
    // Made at the first use and then kept. The connection is made with it, as connecting at each
    // call would set the colour several times for one click.
    if (!m_eyedropper) {
        m_eyedropper = new TextureView(this);
        // A pick goes to the rows targeted at that moment, which need not include the row whose
        // texture is on show. Ticking the box keeps Set in step, as an unticked one would send no
        // key.
        connect(m_eyedropper, &TextureView::texelPicked, this, [this](int r, int g, int b) {
            txtSetColorKey->setText(QStringLiteral("%1,%2,%3").arg(r).arg(g).arg(b));
            chkSetColorKey->setChecked(true);
            setForTargets(ObjectTableModel::Value::ColorKey, txtSetColorKey->text());
        });
    }
    // Before a row has been checked it has no facts, so the name comes from the value given for
    // the row, and is empty when none was given.
    const QByteArray name = row.facts ? row.facts->textureMap
                                      : row.given.plain.value(QByteArray(slt::TextureMapKeyword)).toLatin1();
    m_eyedropper->setTexture(name, row.given.lod0, QString());
    // The channels are read only where the row's facts hold a colour key; otherwise the view is
    // told there is none, which also clears the key of the row shown before.
    if (row.facts && !row.facts->colorKey.isEmpty()) {
        const int *c = row.facts->channels;
        m_eyedropper->setColorKey(true, c[0], c[1], c[2]);
    } else {
        m_eyedropper->setColorKey(false, 0, 0, 0);
    }
    m_eyedropper->placeBeside(this);
    m_eyedropper->show();
    m_eyedropper->raise();
}

void ObjectsWindow::openRow(const QModelIndex &viewIndex)
{
    // Enter in a table without a current cell comes here with an invalid index.
    if (!viewIndex.isValid())
        return;
    emit openRequested(m_model->request(m_filter->mapToSource(viewIndex).row()));
}

// Handles the table's own keys before the view sees them. Returning true ends the key there; a
// break passes it on to the view.
bool ObjectsWindow::eventFilter(QObject *watched, QEvent *event)
{
    // While a cell is edited its keys are left alone, or Space and Delete would change rows
    // instead of text. The cast is reached only once watched is known to be the table.
    if (watched == m_table && event->type() == QEvent::KeyPress && !static_cast<ObjectTable *>(m_table)->editing()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QModelIndex current = m_table->currentIndex();
        switch (key->key()) {
        case Qt::Key_Space: {
            // Ctrl+Space is the view's: it adds the current row to the selection or takes it out.
            if (key->modifiers() & Qt::ControlModifier)
                break;
            // The selected rows, or the current one: the focus comes into the table on a row it
            // does not select.
            QList<int> rows;
            for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
                rows << m_filter->mapToSource(index).row();
            if (rows.isEmpty() && current.isValid())
                rows << m_filter->mapToSource(current).row();
            if (rows.isEmpty())
                return true;
            // The first row decides for all: if it is ticked, all are unticked, otherwise all are
            // ticked. A mixed selection so ends up alike instead of each row being flipped.
            const bool tick = !m_model->row(rows.first()).ticked;
            m_model->setTicked(rows, tick);
            return true;
        }
        case Qt::Key_Delete: {
            bool editable = false;
            // The current cell's column tells which value is given back, while the selected and
            // ticked rows tell where. In a column that holds no editable value the key is
            // swallowed without effect.
            const ObjectTableModel::Value which = ObjectTableModel::valueOf(current.column(), &editable);
            if (!current.isValid() || !editable)
                return true;
            // As Space: the current row when none is selected or ticked.
            if (!targetRows().isEmpty())
                setForTargets(which, std::nullopt);
            else if (const auto problem =
                         m_model->setValue({m_filter->mapToSource(current).row()}, which, std::nullopt))
                refuse(*problem);
            return true;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            openRow(current);
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Called for a new list, on scrolling and on showing the window, since each of them changes which
// rows are in sight.
void ObjectsWindow::keepVisibleRowsFirst()
{
    // The rows in sight are checked before the rest.
    const int first = m_table->rowAt(0);
    // rowAt gives -1 where there is no row, so here the table is empty or filtered down to
    // nothing.
    if (first < 0)
        return;
    // When the rows end above the bottom of the view this is -1 too, and the last row there is
    // stands in.
    int last = m_table->rowAt(m_table->viewport()->height() - 1);
    if (last < 0)
        last = m_filter->rowCount() - 1;
    QList<int> rows;
    for (int v = first; v <= last; ++v)
        rows << sourceRow(v);
    m_model->prefer(rows);
}

// --- Build ---------------------------------------------------------------------------------------

bool ObjectsWindow::building() const { return m_run->running(); }

// Returns true once the batch has started; the results then arrive through rowFinished and
// batchFinished. False means that nothing started and no row's state was changed.
bool ObjectsWindow::build()
{
    // While a listing comes in, the rows would be replaced under the build.
    if (m_run->running() || scanning())
        return false;
    QList<int> rows = targetRows();
    // With nothing ticked or selected, the rows the filter lets through are built, not the whole
    // model.
    if (rows.isEmpty())
        for (int v = 0; v < m_filter->rowCount(); ++v)
            rows << sourceRow(v);
    // Rows taken from the view come in its order. Shown as 4, 1, 3 they are built as 1, 3, 4, so
    // the batch follows the model whatever the sorting.
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty())
        return false;
    std::vector<slt::Request> requests;
    // Filled before start(), so that each outcome can find its row, and emptied again if the run
    // does not start. requests follows the same order, which is what makes the lookup in
    // rowFinished right.
    m_building.assign(rows.begin(), rows.end());
    for (int i : rows)
        requests.push_back(m_model->request(i));
    slt::BatchOptions options;
    // At least one job, whatever Qt makes of the processor count.
    options.jobs = std::max(1, QThread::idealThreadCount());
    options.check = true;
    if (!m_run->start(slt::manifestOf(requests, m_model->folder()), options)) {
        m_building.clear();
        return false;
    }
    // Results of the last build are wiped from all rows, also those not built this time, or the
    // summary would count them in. Done only after the start, so a build that does not start
    // leaves them.
    for (int i = 0; i < m_model->count(); ++i)
        if (m_model->row(i).state != ObjectTableModel::BuildState::None)
            m_model->setBuildState(i, ObjectTableModel::BuildState::None);
    // Waiting also marks the rows the batch never reaches: batchFinished turns what is left of it
    // into Stopped.
    for (int i : rows)
        m_model->setBuildState(i, ObjectTableModel::BuildState::Waiting);
    // The requests were taken above, so an edit made from here on would not reach the build.
    // batchFinished unlocks the model.
    m_model->setLocked(true);
    m_stopping = false;
    showBuildProgress(0, rows.size());
    lblProgress->setText(tr("Starting..."));
    lblSummary->clear();
    updateEnabled();
    return true;
}

// Only asks the run to stop. The controls stay as they are until batchFinished, which a stopped
// run is waited for as well.
void ObjectsWindow::cancel()
{
    if (!m_run->running())
        return;
    m_run->stop();
    // Makes progressed leave the label alone, so that "Stopping..." is not written over by a late
    // report.
    m_stopping = true;
    lblProgress->setText(tr("Stopping..."));
}

void ObjectsWindow::rowFinished(const slt::RowOutcome &outcome)
{
    // Outcomes count rows from 1 in batch order: with m_building as 1, 3, 4, outcome 2 belongs to
    // model row 3. A number outside the batch is ignored, as is any outcome after batchFinished
    // has emptied the list.
    if (outcome.row < 1 || std::size_t(outcome.row) > m_building.size())
        return;
    const int row = m_building[std::size_t(outcome.row - 1)];
    // The reason: the first failure the row met, as the command line words it.
    QString reason;
    // Decides between Refused and Failed below. It stays true when the report names no failure, so
    // such a row is shown as refused, with no reason.
    bool byInput = true;
    if (const mw::Outcome *o = outcome.report.firstFailure()) {
        reason = messageFor(*o).text;
        // The detail is added only if the message does not already hold it, which would say the
        // same thing twice.
        if (!o->reason.isEmpty() && !reason.contains(o->reason))
            reason += QStringLiteral(": ") + o->reason;
        byInput = o->refusesInput();
    }
    using State = ObjectTableModel::BuildState;
    switch (outcome.status) {
    case slt::RowOutcome::Written:
    case slt::RowOutcome::WouldBeWritten:
        m_model->setBuildState(row, State::Written);
        break;
    case slt::RowOutcome::HeldBack:
        m_model->setBuildState(row, State::Refused, reason);
        break;
    case slt::RowOutcome::Failed:
        // A failure the input caused is shown as refused; Failed is kept for causes outside it.
        m_model->setBuildState(row, byInput ? State::Refused : State::Failed, reason);
        break;
    case slt::RowOutcome::Stopped:
        m_model->setBuildState(row, State::Stopped);
        break;
    }
}

// Callers pass 0, 0 for an idle bar. The text then still says 0 rows, as it is made from the true
// count and not from the range.
void ObjectsWindow::showBuildProgress(qint64 processed, qint64 rows)
{
    // The range never ends at 0, because Qt takes a range of 0 to 0 for a task of unknown length
    // and shows a busy bar.
    prgBuild->setRange(0, int(std::max<qint64>(1, rows)));
    prgBuild->setValue(int(std::min(processed, std::max<qint64>(1, rows))));
    // Written whole here: the bar's own %v and %m follow no language's plural or digit grouping.
    prgBuild->setFormat(tr("%1 of %Ln row(s)", nullptr, int(rows)).arg(QLocale().toString(processed)));
}

void ObjectsWindow::clearBuildProgress()
{
    // The last build's progress was of other rows.
    showBuildProgress(0, 0);
    lblProgress->clear();
}

void ObjectsWindow::progressed(const slt::BatchProgress &p)
{
    // The bar goes on moving after Cancel, as rows already under way still finish; only the text
    // stands still.
    showBuildProgress(p.processed, p.rows);
    // Once stopping, the rate and time left no longer tell what comes.
    if (m_stopping)
        return;
    // 30 of 100 rows in 10 seconds make 3 rows a second, and the other 70 about 23 seconds more;
    // adding 0.5 rounds to the nearest second.
    const double rate = p.seconds > 0 ? p.processed / p.seconds : 0;
    QString text = tr("%1 of %Ln row(s) done", nullptr, int(p.rows)).arg(QLocale().toString(p.processed));
    // Until a row is done the rate is 0, and the time left would be a division by zero.
    if (rate > 0) {
        const qint64 left = qint64((p.rows - p.processed) / rate + 0.5);
        text += tr(", %1 rows a second, %2 s left").arg(QLocale().toString(rate, 'f', 1), QLocale().toString(left));
    }
    lblProgress->setText(text);
}

void ObjectsWindow::batchFinished(const slt::BatchSummary &summary)
{
    using State = ObjectTableModel::BuildState;
    // A row the batch never came to says so, as one it stopped does.
    qint64 stopped = 0;
    // Gives each waiting row its final state and counts the stopped ones in the same pass; the
    // comparison adds 1 for each.
    for (int row : m_building) {
        if (m_model->row(row).state == State::Waiting)
            m_model->setBuildState(row, State::Stopped);
        stopped += m_model->row(row).state == State::Stopped;
    }
    // After a stop the bar keeps the rows that were done, not a full bar.
    const qint64 rows = qint64(m_building.size());
    // Refused and failed rows count as done: of 10 rows with 4 stopped, the bar shows 6 whether
    // those 6 were written or not.
    showBuildProgress(rows - stopped, rows);
    m_building.clear();
    m_model->setLocked(false);
    const QString seconds = QLocale().toString(summary.seconds, 'f', 1);
    // Goes by the rows and not by m_stopping, so a Cancel that came after the last row was done
    // still reads "Done in".
    lblProgress->setText(stopped > 0 ? tr("Stopped after %1 s").arg(seconds) : tr("Done in %1 s").arg(seconds));
    // Reads running() again, so the run has to count as over by the time it signals its end, or
    // the controls would stay off.
    updateEnabled();
    updateSummary();
    // Sent last, so that whoever listens finds the model unlocked, the labels written and Build
    // enabled.
    emit buildFinished();
}

void ObjectsWindow::updateSummary()
{
    using State = ObjectTableModel::BuildState;
    // One place for each build state, with the state's number as the index. A state added to the
    // enum needs a larger array here.
    int counts[6] = {};
    for (int i = 0; i < m_model->count(); ++i)
        ++counts[int(m_model->row(i).state)];
    // Rows that are waiting or were never built do not count, so the line stays empty until a
    // build has left a result.
    if (counts[int(State::Written)] + counts[int(State::Refused)] + counts[int(State::Failed)]
            + counts[int(State::Stopped)] > 0)
        lblSummary->setText(tr("%1, %2, %3, %4", "the rows written, refused, failed and stopped")
                                .arg(tr("%Ln written", nullptr, counts[int(State::Written)]),
                                     tr("%Ln refused", nullptr, counts[int(State::Refused)]),
                                     tr("%Ln failed", nullptr, counts[int(State::Failed)]),
                                     tr("%Ln stopped", nullptr, counts[int(State::Stopped)])));
    else
        lblSummary->clear();
    // During a listing the label says which folder is being read, and the rows counted here are
    // about to be replaced.
    if (scanning())
        return;
    const int pending = m_model->pending();
    const QString rows = tr("%Ln row(s)", nullptr, m_model->count());
    lblListing->setText(pending > 0 ? tr("%1, %2", "the rows listed, those being checked")
                                          .arg(rows, tr("%Ln being checked", nullptr, pending))
                                    : rows);
}

void ObjectsWindow::updateEnabled()
{
    const bool running = m_run->running();
    // The focus goes from Build to Cancel and back, not on to whichever control comes next.
    QPushButton *now = running ? btnCancel : btnBuild;
    // Enabled before it is given the focus, which a disabled widget cannot take, and before the
    // other is disabled, as Qt would then move the focus on by itself.
    now->setEnabled(true);
    if ((running ? btnBuild : btnCancel)->hasFocus())
        now->setFocus(Qt::OtherFocusReason);
    for (QWidget *w : m_valueControls)
        w->setEnabled(!running);
    // The loop above has just turned Build on when no build runs; a pending listing takes it back
    // here, so this line has to stay after the loop.
    btnBuild->setEnabled(!running && !scanning());
    btnCancel->setEnabled(running);
}

// --- Window --------------------------------------------------------------------------------------

void ObjectsWindow::storeSettings()
{
    mw::ObjectsSettings s;
    s.lod1Patterns = lod1Patterns();
    s.subFolders = chkSubFolders->isChecked();
    s.lastFolder = m_lastFolder;
    for (int c = 0; c < ObjectTableModel::ColumnCount; ++c)
        s.columnWidths << m_table->columnWidth(c);
    // The folder and pattern last accepted by Set, not what the fields hold at the moment.
    s.outputFolder = m_outputFolder;
    s.outputPattern = m_outputPattern;
    s.store();
}

void ObjectsWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Placed by the owner only while the owner is on screen, as there is otherwise no window to
    // stand beside.
    if (parentWidget() && parentWidget()->isVisible())
        m_placement.place(*this, *parentWidget(), QSize(640, 420));
    // Before the window is shown the table has not been laid out to its final size, so which rows
    // are in sight is settled only now.
    keepVisibleRowsFirst();
}

// Keys arrive here only when the focused control has not used them, so an Escape that ends a cell
// edit does not close the window as well.
void ObjectsWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Closing hides the window, which makes this the place where column widths changed by hand are
// stored.
void ObjectsWindow::hideEvent(QHideEvent *event)
{
    storeSettings();
    QWidget::hideEvent(event);
}

} // namespace mwui
