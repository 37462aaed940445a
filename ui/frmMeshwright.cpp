/*
 * Builds the main window and ties its controls to one object model. An edit goes from a control's
 * handler into the model, and the model's changed signal comes back through showModel to the
 * controls. Changing a check box from code runs the same handler as a click, and several steps
 * count on that, so the order of calls matters. Source files arrive from dialogs, drops, the
 * recent files and the Objects window; for those picked in no dialog, m_droppedFile names the file
 * in messages meanwhile. The texture view and the checks list follow the same model signals, while
 * the Objects window and the advanced dialog are made on first use.
 */
#include "ui/frmMeshwright.h"
#include "jobs/Manifest.h"

#include "ui/AboutBox.h"
#include "ui/Accessibility.h"
#include "ui/Centering.h"
#include "ui/CommonDialog.h"
#include "ui/Controls.h"
#include "base/FString.h"
#include "ui/HelpWindow.h"
#include "ui/LanguageMenu.h"
#include "base/Outcome.h"
#include "base/NumberRules.h"
#include "format/SourceFiles.h"
#include "base/TextCodec.h"
#include "format/SourceValues.h"
#include "platform/FileIO.h"
#include "ui/ChecksWindow.h"
#include "ui/ObjectsWindow.h"
#include "ui/TextureView.h"
#include "ui/frmAdvancedSettings.h"
#include "mw_version.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QShortcut>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSlider>
#include <QUrl>
#include <algorithm>
#include <utility>
#include <vector>

namespace mwui {

namespace {

// Both members start empty. btnViewHelp_Click then takes the program's own folder, and hands the
// opener on as it is.
struct HelpHooks {
    QString folder;
    mw::FileOpener opener;
};

HelpHooks &helpHooks()
{
    static HelpHooks hooks;
    return hooks;
}

QFont arial(double points)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    return font;
}

// Returns the pointer in its own type, so a control is made, named and assigned in one expression.
// The object names are keys: describeControls and style or test code find controls by them, so a
// rename has to be made there too.
template <class Control>
Control *named(Control *control, const char *name)
{
    control->setObjectName(QLatin1String(name));
    return control;
}

// The position is in twips from the parent's corner, so a button inside a frame counts from that
// frame and not from the window.
QPushButton *button(QWidget *parent, const char *name, const QString &caption, const QString &tip,
                    int left, int top, int width, int height)
{
    auto *control = named(new QPushButton(caption, parent), name);
    control->setToolTip(tip);
    control->setAutoDefault(true); // Enter presses the button that has the focus
    placeTwips(control, left, top, width, height);
    return control;
}

QLabel *label(QWidget *parent, const char *name, const QString &caption, int left, int top, int width,
              int height)
{
    auto *control = named(new QLabel(caption, parent), name);
    // QLabel guesses the format by default and would take a text with tags in it for rich text.
    control->setTextFormat(Qt::PlainText);
    placeTwips(control, left, top, width, height);
    return control;
}

QGroupBox *frame(QWidget *parent, const char *name, const QString &caption, int left, int top, int width,
                 int height)
{
    auto *control = named(new QGroupBox(caption, parent), name);
    placeTwips(control, left, top, width, height);
    return control;
}

// Both path fields use this one position, which works because their frames are equal in size, 7095
// by 855 twips. They are read-only: a path gets in through code, after the model has looked at the
// file.
QLineEdit *pathField(QWidget *parent, const char *name, const QString &tip)
{
    auto *control = named(new QLineEdit(parent), name);
    control->setReadOnly(true);
    control->setToolTip(tip);
    placeTwips(control, 1440, 360, 5535, 360);
    return control;
}

} // namespace

void frmMeshwright::setHelpForTesting(const QString &folder, mw::FileOpener opener)
{
    helpHooks() = HelpHooks{folder, std::move(opener)};
}

// The order in the body matters. setTabOrder, the shortcuts and bindModel need the controls;
// Form_Load comes after the handlers are connected, so that its starting values spread to the
// model's channels; bindTextureView comes after Form_Load, so that the view is given those values.
// The two lstData members are set from m_model, which must therefore be constructed before them.
frmMeshwright::frmMeshwright(mw::DefaultFolder &defaultFolder, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      lstDataLOD0(m_model.lod0Lines()),
      lstDataLOD1(m_model.lod1Lines()),
      m_defaultFolder(defaultFolder)
{
    setObjectName(QStringLiteral("frmMeshwright"));
    setWindowTitle(QString::fromLatin1(mw::ApplicationTitle));
    setWindowIcon(QIcon(QStringLiteral(":/meshwright/meshwright.png")));
    setFixedSize(twips(this, 8730), twips(this, 4635));
    useLayoutFont(this);
    buildControls();
    setTabOrder();
    addStandardKeys();
    setAcceptDrops(true);
    bindModel();
    Form_Load();
    bindTextureView();
    bindChecks();
}

frmMeshwright::~frmMeshwright()
{
    // Before the model they follow goes: Qt would delete them only after the members.
    delete m_objects;
    // A child deleted here takes itself off the window's list of children, so QWidget does not
    // delete it a second time. Where the dialog was never made the pointer is null and delete does
    // nothing.
    delete m_advancedSettings;
}

// Some callers ignore the result and call this just to have the dialog exist. Its constructor
// fills the fields from the model, so made late it still shows the current values.
frmAdvancedSettings &frmMeshwright::advancedSettings()
{
    if (!m_advancedSettings)
        m_advancedSettings = new frmAdvancedSettings(m_model, this);
    return *m_advancedSettings;
}

// The steps depend on one another: buildPlainFields fills the list that buildPlainCaptions
// completes, and the captions need Frame2 as their parent. Names are described once the controls
// carrying them exist, and the signals are connected last, so setting up runs no handler. Most of
// the editing controls start disabled; showModel enables them when a source is open.
void frmMeshwright::buildControls()
{
    btnViewHelp = button(this, "btnViewHelp", tr("View &Help"), {}, 7440, 1080, 1095, 375);

    chkAddColorKey = named(new QCheckBox(tr("Add ColorKey?"), this), "chkAddColorKey");
    placeTwips(chkAddColorKey, 7320, 2280, 1455, 255);
    chkAddColorKey->setEnabled(false);

    chkAddLOD1 = named(new TwoWayCheckBox(tr("Add LOD 1?"), this), "chkAddLOD1");
    placeTwips(chkAddLOD1, 7320, 3120, 1215, 255);
    chkAddLOD1->setEnabled(false);

    btnAdvancedSettings = button(this, "btnAdvancedSettings", tr("&Advanced..."),
                                 tr("Use Caution With These Settings!!"), 7440, 3480, 1095, 375);
    btnAdvancedSettings->setEnabled(false);

    Frame4 = frame(this, "Frame4", tr("Source SLT File:  LOD 1"), 120, 3120, 7095, 855);
    Frame4->setEnabled(false);
    btnBrowseLOD1 = button(Frame4, "btnBrowseLOD1", tr("Browse"),
                           tr("Browse for your low detail SLT file  (LOD 1)"), 120, 360, 1095, 375);
    btnBrowseLOD1->setEnabled(false);
    txtFilePathLOD1 = pathField(Frame4, "txtFilePathLOD1", tr("Path and File Name of your SLT file  (LOD 1)"));
    txtFilePathLOD1->setEnabled(false);

    btnExit = button(this, "btnExit", tr("E&xit"), {}, 7440, 1680, 1095, 375);
    btnSaveAs = button(this, "btnSaveAs", tr("&Save As"), {}, 7440, 480, 1095, 375);
    btnSaveAs->setEnabled(false);

    // A caption-less strip along the bottom, wider than the window.
    Frame3 = frame(this, "Frame3", QString(), -120, 4080, 9015, 615);
    Label2 = label(Frame3, "Label2", tr("Ver:  %1").arg(QStringLiteral(MW_VERSION_TEXT)), 8040, 240, 735, 255);
    Label2->setFont(arial(9));
    Label1 = label(Frame3, "Label1", tr("Meshwright  © 2026  the Meshwright authors"), 360, 240,
                   4215, 255);
    Label1->setFont(arial(9));

    buildPlainFields();

    Frame1 = frame(this, "Frame1", tr("Source SLT File:  LOD 0"), 120, 120, 7095, 855);
    txtFilePathLOD0 = pathField(Frame1, "txtFilePathLOD0", tr("Path and File Name of your SLT file  (LOD 0)"));
    txtFilePathLOD0->setEnabled(false);
    btnBrowseLOD0 = button(Frame1, "btnBrowseLOD0", tr("&Browse"),
                           tr("Browse for your high detail SLT file  (LOD 0)"), 120, 360, 1095, 375);

    CommonDialog1 = new CommonDialog(this, m_defaultFolder);

    Frame2 = frame(this, "Frame2", tr("LOD 0  Data:"), 120, 1200, 7095, 1695);
    Frame2->setEnabled(false);

    // The three columns stand 960 twips apart, and index n is the model's channel n: 0 red, 1
    // green, 2 blue. A field runs from 1440 to 1935 and its spin bar starts at 1920, so the two
    // overlap by 15 twips and their borders meet.
    static const int sliderLeft[3] = {1320, 2280, 3240};
    static const int spinLeft[3] = {1920, 2880, 3840};
    static const int fieldLeft[3] = {1440, 2400, 3360};
    static const char *const sliderNames[3] = {"sldColorKey0", "sldColorKey1", "sldColorKey2"};
    static const char *const spinNames[3] = {"vscrlColorKey0", "vscrlColorKey1", "vscrlColorKey2"};
    static const char *const fieldNames[3] = {"mskColorKey0", "mskColorKey1", "mskColorKey2"};
    for (int n = 0; n < 3; ++n) {
        sldColorKey[n] = named(new QSlider(Qt::Horizontal, Frame2), sliderNames[n]);
        sldColorKey[n]->setRange(0, 255);
        sldColorKey[n]->setSingleStep(1);
        sldColorKey[n]->setPageStep(5);
        placeTwips(sldColorKey[n], sliderLeft[n], 1360, 735, 255);
    }
    for (int n = 2; n >= 0; --n) {
        vscrlColorKey[n] = named(new SpinBar(Frame2), spinNames[n]);
        placeTwips(vscrlColorKey[n], spinLeft[n], 960, 255, 375);
        vscrlColorKey[n]->setEnabled(false);
    }
    btnBrowseTextureMap = button(Frame2, "btnBrowseTextureMap", tr("Browse"),
                                 tr("Browse for the TGA Texture Map file for your object"), 5520, 240,
                                 1095, 375);
    btnBrowseTextureMap->setEnabled(false);
    for (int n = 0; n < 3; ++n) {
        mskColorKey[n] = named(new DigitField(Frame2), fieldNames[n]);
        mskColorKey[n]->setFont(arial(9.75));
        placeTwips(mskColorKey[n], fieldLeft[n], 960, 495, 375);
    }

    lblShowColor = label(Frame2, "lblShowColor", QString(), 4320, 720, 855, 855);
    lblShowColor->setFrameStyle(QFrame::Box | QFrame::Plain);
    // Without this the label would not paint its palette's Window colour, which is how
    // paintColorKeySwatch shows the key.
    lblShowColor->setAutoFillBackground(true);
    lblShowColor->setEnabled(false);
    lblNumberOfLOD = label(Frame2, "lblNumberOfLOD", tr("Number Of LOD:"), 5400, 1080, 1215, 255);
    lblNumberOfLOD->setEnabled(false);
    lblLODnum = label(Frame2, "lblLODnum", QString(), 6720, 1080, 255, 255);
    lblLODnum->setFrameStyle(QFrame::Box | QFrame::Plain);
    lblLODnum->setEnabled(false);
    lblColorKey = label(Frame2, "lblColorKey", tr("ColorKey:"), 480, 1080, 735, 255);
    lblColorKey->setEnabled(false);
    lblR = label(Frame2, "lblR", tr("R"), 1560, 720, 255, 255);
    lblG = label(Frame2, "lblG", tr("G"), 2520, 720, 255, 255);
    lblB = label(Frame2, "lblB", tr("B"), 3480, 720, 255, 255);
    for (QLabel *caption : {lblR, lblG, lblB}) {
        caption->setAlignment(Qt::AlignCenter);
        caption->setEnabled(false);
    }
    buildPlainCaptions();

    lblSaveStatus = named(new StatusLine(Frame3), "lblSaveStatus");
    lblSaveStatus->setFont(arial(9));
    lblSaveStatus->setAccessibleName(tr("Save status"));
    // Runs after lblSaveStatus, the last control built here, because the rows find their controls
    // by object name. The keyword fields have no row: buildPlainFields gives them their texts from
    // the keyword table.
    describeControls(*this, {
        {"btnBrowseLOD0", tr("Browse for the LOD 0 source"),
         tr("Opens the high-detail SLT file, the object's level of detail 0")},
        {"txtFilePathLOD0", tr("LOD 0 source path"),
         tr("The path and file name of the high-detail SLT file")},
        {"btnBrowseTextureMap", tr("Browse for the texture map"),
         tr("Takes the file name of a TGA file as the texture map name")},
        {"chkAddColorKey", tr("Add colour key"),
         tr("Writes the colour key of the three channels into the object")},
        {"mskColorKey0", tr("Colour key red value"), tr("0 to 255; Up and Down step it")},
        {"mskColorKey1", tr("Colour key green value"), tr("0 to 255; Up and Down step it")},
        {"mskColorKey2", tr("Colour key blue value"), tr("0 to 255; Up and Down step it")},
        {"vscrlColorKey0", tr("Colour key red up and down"), tr("Steps the red value by one")},
        {"vscrlColorKey1", tr("Colour key green up and down"),
         tr("Steps the green value by one")},
        {"vscrlColorKey2", tr("Colour key blue up and down"), tr("Steps the blue value by one")},
        {"sldColorKey0", tr("Colour key red slider"), tr("Sets the red value, 0 to 255")},
        {"sldColorKey1", tr("Colour key green slider"), tr("Sets the green value, 0 to 255")},
        {"sldColorKey2", tr("Colour key blue slider"), tr("Sets the blue value, 0 to 255")},
        {"lblShowColor", tr("Colour key swatch"), tr("The colour the three channels make")},
        {"chkAddLOD1", tr("Add LOD 1"),
         tr("Adds a low-detail SLT file as the object's level of detail 1; greyed when the LOD 0 source "
                        "holds two levels already")},
        {"btnBrowseLOD1", tr("Browse for the LOD 1 source"),
         tr("Replaces the low-detail SLT file, the object's level of detail 1")},
        {"txtFilePathLOD1", tr("LOD 1 source path"),
         tr("The path and file name of the low-detail SLT file")},
        {"btnAdvancedSettings", tr("Advanced settings"),
         tr("The two AutoLOD transition points of the levels of detail")},
        {"btnSaveAs", tr("Save As"), tr("Writes the finished object to a new SLT file")},
        {"btnViewHelp", tr("View help"), tr("Opens the help page")},
        {"btnExit", tr("Exit"), tr("Ends the program; unsaved work is not kept")},
        {"Frame3", tr("Version and copyright"), QString()},
    });
    // Each caption names what it stands beside, for a screen reader that asks what labels a field.
    lblColorKey->setBuddy(mskColorKey[0]);
    lblR->setBuddy(mskColorKey[0]);
    lblG->setBuddy(mskColorKey[1]);
    lblB->setBuddy(mskColorKey[2]);
    lblNumberOfLOD->setBuddy(lblLODnum);

    // These fields were made before Frame2, and a later sibling is stacked above an earlier one,
    // so without raise() the group box would cover them.
    for (const PlainField &f : m_plainFields) {
        if (f.caption)
            f.caption->setBuddy(f.field);
        // The field belongs to the window but lies over the data group.
        f.field->raise();
    }
    for (QWidget *caption : std::initializer_list<QWidget *>{chkAddColorKey, chkAddLOD1, lblColorKey, Label1, Label2})
        fitCaption(caption);
    for (const PlainField &f : m_plainFields)
        if (f.caption)
            fitCaption(f.caption);
    // Its value box stands right beside it.
    lblNumberOfLOD->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fitCaption(lblNumberOfLOD, CaptionGrowth::Leftwards);
    // The save note: in the bottom strip between the credit line and the version, where nothing
    // else is. Where the desktop's font leaves too little room there, over the credit line while
    // it shows (it shows only for a few seconds after a save).
    const int gap = twips(this, 120);
    // The labels and the note share Frame3 as parent, so their coordinates can be mixed. QRect's
    // right() is the last pixel inside, hence the 1 added and taken off. At 15 twips to a pixel,
    // and with the captions at the size they were built, Label1 covers 24 to 304 and Label2 starts
    // at 536: with a gap of 8 the note runs from 313 to 527, 215 pixels wide.
    QRect note(QPoint(Label1->geometry().right() + 1 + gap, Label1->y()),
               QPoint(Label2->x() - 1 - gap, Label1->geometry().bottom()));
    // Fewer than 16 average characters is taken as too narrow. The note then starts at the credit
    // line's left edge, and the filled background keeps the credit line from showing through its
    // text.
    if (note.width() < 16 * QFontMetrics(lblSaveStatus->font()).averageCharWidth()) {
        note.setLeft(Label1->x());
        lblSaveStatus->setAutoFillBackground(true);
        lblSaveStatus->raise();
    }
    lblSaveStatus->setGeometry(note);

    // Handlers that Qt calls never let a run-time error into Qt.
    auto on = [this](auto *sender, auto signal, const char *name, void (frmMeshwright::*handler)()) {
        // The connected lambda takes no arguments, so clicked(bool) and stateChanged(int) both
        // fit; the handlers read the state from the control itself. name goes to guarded as the
        // name of the running procedure.
        connect(sender, signal, this, [this, name, handler] { guarded(name, [&] { (this->*handler)(); }); });
    };
    on(btnViewHelp, &QPushButton::clicked, "btnViewHelp_Click", &frmMeshwright::btnViewHelp_Click);
    on(btnExit, &QPushButton::clicked, "btnExit_Click", &frmMeshwright::btnExit_Click);
    on(btnBrowseLOD0, &QPushButton::clicked, "btnBrowseLOD0_Click", &frmMeshwright::btnBrowseLOD0_Click);
    on(btnBrowseLOD1, &QPushButton::clicked, "btnBrowseLOD1_Click", &frmMeshwright::btnBrowseLOD1_Click);
    on(btnSaveAs, &QPushButton::clicked, "btnSaveAs_Click", &frmMeshwright::btnSaveAs_Click);
    on(btnBrowseTextureMap, &QPushButton::clicked, "btnBrowseTextureMap_Click",
       &frmMeshwright::btnBrowseTextureMap_Click);
    on(btnAdvancedSettings, &QPushButton::clicked, "btnAdvancedSettings_Click",
       &frmMeshwright::btnAdvancedSettings_Click);
    // Check boxes, fields and spin bars answer every change of value, the program's too.
    on(chkAddLOD1, &QCheckBox::stateChanged, "chkAddLOD1_Click", &frmMeshwright::chkAddLOD1_Click);
    on(chkAddColorKey, &QCheckBox::stateChanged, "chkAddColorKey_Click", &frmMeshwright::chkAddColorKey_Click);
    bindPlainFields();
    bindColorKeyChannels();
}

namespace {

// A null text gives an empty string, so a keyword row may leave a text out. The texts come from
// the keyword table and are looked up in its own translation context; tr() would search this
// class's context and not find them.
QString windowText(const char *text)
{
    return text ? QCoreApplication::translate(slt::WindowTextContext, text) : QString();
}

} // namespace

// Makes one field for each row of the keyword table, with font, place and texts taken from the
// row. Captions, tab order, binding and display all run over the resulting list, so a further
// keyword needs a row in the table and no code here.
void frmMeshwright::buildPlainFields()
{
    for (const slt::PlainKeyword &row : slt::plainKeywords()) {
        const slt::KeywordField &f = row.field;
        auto *field = named(new QLineEdit(this), f.objectName);
        field->setToolTip(windowText(f.tooltip));
        if (f.points > 0)
            field->setFont(arial(f.points));
        placeTwips(field, f.left, f.top, f.width, f.height);
        field->setEnabled(false);
        field->setAccessibleName(windowText(f.accessibleName));
        field->setAccessibleDescription(windowText(f.accessibleDescription));
        // The row's address is kept, not a copy, so the table has to outlive the window. The
        // caption stays null until buildPlainCaptions.
        m_plainFields.push_back({&row, field, nullptr});
    }
}

void frmMeshwright::buildPlainCaptions()
{
    for (PlainField &p : m_plainFields) {
        const slt::KeywordField &f = p.row->field;
        // A row without a caption name keeps a null caption, which is why the loops over
        // m_plainFields test caption before they use it.
        if (!f.captionName)
            continue;
        p.caption = label(Frame2, f.captionName, windowText(f.caption), f.captionLeft, f.captionTop, f.captionWidth,
                          f.captionHeight);
        p.caption->setEnabled(false);
    }
}

void frmMeshwright::bindPlainFields()
{
    for (const PlainField &p : m_plainFields) {
        const slt::PlainKeyword *row = p.row;
        QLineEdit *field = p.field;
        // What is typed is the model's at once: its checks and its save see it. The field's own
        // text, not the signal's, as for every field.
        connect(field, &QLineEdit::textChanged, this,
                [this, field, row] { m_model.setPlainValue(*row, slt::keywordBytes(*row, field->text())); });
    }
}

// Compares the names by content, not by address, and gives nullptr for a name with no row. The
// callers use the result for slt::TextureMapKeyword unchecked, so the table must keep a row of
// that name.
QLineEdit *frmMeshwright::plainField(const char *keyword) const
{
    for (const PlainField &p : m_plainFields)
        if (QByteArrayView(p.row->name) == QByteArrayView(keyword))
            return p.field;
    return nullptr;
}

void frmMeshwright::bindModel()
{
    // procedureShowing runs before showModel starts, as an argument of guarded. It has to: for a
    // plain value it looks for the field that still shows the old text, and after showModel there
    // is none.
    connect(&m_model, &slt::ObjectModel::changed, this,
            [this](slt::ObjectModel::Change what) { guarded(procedureShowing(what), [&] { showModel(what); }); });
    connect(&m_model, &slt::ObjectModel::reported, this, [this](const mw::Outcome &outcome) {
        // Below the text, the file it is about and why; a dropped file's name where the
        // outcome names none.
        MessageBox::show(this, outcome, m_droppedFile);
    });
}

// Chooses the procedure name under which guarded runs the display of a change. For a plain value
// it compares field and model: where the model holds "B" and a field still shows "A", that field's
// row gives the name.
const char *frmMeshwright::procedureShowing(slt::ObjectModel::Change what) const
{
    switch (what) {
    case slt::ObjectModel::Change::PlainValue:
        // The model tells of one value at a time: the field that does not show it yet.
        for (const PlainField &p : m_plainFields)
            if (p.field->text() != mw::textFromBytes(m_model.plainValue(*p.row)))
                return p.row->readProcedure;
        // Reached when the fields agree with the model already, as after typing, where the text
        // was in the field first. There is nothing left to show then, and the first row's name
        // serves.
        return slt::plainKeywords().front().readProcedure;
    case slt::ObjectModel::Change::ColorKey:
        return "ReadColorKeyINI";
    case slt::ObjectModel::Change::NumberOfLOD:
        return "ReadNumberOfLOD";
    case slt::ObjectModel::Change::AutoLOD:
        return "ReadAutoLODinfo";
    case slt::ObjectModel::Change::Source:
    case slt::ObjectModel::Change::LOD1:
    case slt::ObjectModel::Change::Lines:
        break;
    }
    return "btnBrowseLOD0_Click";
}

// Brings the controls in line with one kind of change. Setting a control here can run its handler,
// which calls the model again before this method returns, so a branch must not count on the model
// being untouched after such a call.
void frmMeshwright::showModel(slt::ObjectModel::Change what)
{
    switch (what) {
    case slt::ObjectModel::Change::Source:
        setCheckValue(chkAddLOD1, 0); // drops a LOD 1 source through its handler
        // It stays disabled until a NumberOfLOD change tells whether the source leaves room for a
        // second level.
        chkAddLOD1->setEnabled(false);
        for (QWidget *control : std::initializer_list<QWidget *>{txtFilePathLOD0, Frame2})
            control->setEnabled(true);
        for (const PlainField &p : m_plainFields) {
            if (p.caption)
                p.caption->setEnabled(true);
            p.field->setEnabled(true);
        }
        for (QWidget *control : std::initializer_list<QWidget *>{btnBrowseTextureMap, lblNumberOfLOD, lblLODnum,
                                                                 btnSaveAs, chkAddColorKey})
            control->setEnabled(true);
        // The row takes input only while the box says a colour key is written, also where the
        // file's own key is refused below and leaves the box as it was.
        setColorKeyRowEnabled(checkValue(chkAddColorKey) != 0);
        txtFilePathLOD0->setText(m_model.lod0Source().path);
        return;
    case slt::ObjectModel::Change::PlainValue:
        for (const PlainField &p : m_plainFields) {
            const QString text = mw::textFromBytes(m_model.plainValue(*p.row));
            // what does not say which value changed, so the fields are compared one by one.
            // Setting an equal text again would move the cursor while the user is typing.
            if (p.field->text() != text)
                p.field->setText(text);
        }
        return;
    case slt::ObjectModel::Change::ColorKey:
        // The row follows; the channels keep their values.
        setColorKeyRowEnabled(m_model.colorKeyState() != 0);
        // Where this changes the box, chkAddColorKey_Click runs and gives the same state back to
        // the model, which holds it already.
        setCheckValue(chkAddColorKey, m_model.colorKeyState());
        return;
    case slt::ObjectModel::Change::NumberOfLOD:
        lblLODnum->setText(QString());
        lblLODnum->setText(QString::number(m_model.numberOfLOD()));
        // With two or more levels the box goes to its third state, 2, and stays disabled since the
        // Source change. With fewer it is enabled and the user may add a level.
        if (m_model.numberOfLOD() >= 2) {
            setCheckValue(chkAddLOD1, 2); // its handler drops any LOD 1 source
        } else {
            chkAddLOD1->setEnabled(true);
            btnAdvancedSettings->setEnabled(false);
        }
        return;
    case slt::ObjectModel::Change::AutoLOD:
        advancedSettings(); // loaded at the first write of its fields, which follow the model
        // A two-LOD source's own values: they can be looked at and changed.
        if (m_model.lod1State() == 2)
            btnAdvancedSettings->setEnabled(true);
        return;
    case slt::ObjectModel::Change::LOD1:
        // The model's state is set before this runs, so when the box goes to 1 its handler finds
        // lod1State() at 1 and shows the source without asking for a file.
        if (checkValue(chkAddLOD1) != m_model.lod1State())
            setCheckValue(chkAddLOD1, m_model.lod1State());
        return;
    case slt::ObjectModel::Change::Lines:
        return;
    }
}

void frmMeshwright::bindTextureView()
{
    m_textureView = new TextureView(this);
    // Both lambdas read the model when they are called and hold no values of their own, so one
    // pair serves the various signals below.
    auto follow = [this] {
        m_textureView->setTexture(m_model.textureMap(), m_model.lod0Source().path, m_browsedTextureFolder);
    };
    auto key = [this] {
        m_textureView->setColorKey(m_model.colorKeyState() != 0, m_model.channel(0).value(),
                                   m_model.channel(1).value(), m_model.channel(2).value());
    };
    // The view follows the model. A new source comes before its values, and every open ends with
    // its lines: the view takes the name and the path together, never the old name in the new
    // source's folder.
    connect(&m_model, &slt::ObjectModel::changed, m_textureView, [follow, key](slt::ObjectModel::Change what) {
        if (what == slt::ObjectModel::Change::PlainValue || what == slt::ObjectModel::Change::Lines)
            follow();
        else if (what == slt::ObjectModel::Change::ColorKey)
            key();
    });
    connect(this, &frmMeshwright::textureFolderChanged, m_textureView, follow);
    for (int n = 0; n < 3; ++n)
        connect(&m_model.channel(n), &slt::ColorKeyChannel::valueChanged, m_textureView, key);
    connect(m_textureView, &TextureView::texelPicked, this,
            [this](int r, int g, int b) { guarded("texelPicked", [&] { pickColorKey(r, g, b); }); });
    connect(this, &frmMeshwright::textureViewRequested, this, &frmMeshwright::showTextureView);
    // Form_Load set the channels before these connections existed, so the view is told the
    // starting colour here.
    key();
}

void frmMeshwright::bindChecks()
{
    m_checks = new ChecksWindow(this);
    m_checks->setModel(&m_model);
    // The list follows the model, whoever changed it.
    connect(&m_model, &slt::ObjectModel::changed, m_checks, &ChecksWindow::scheduleRefresh);
    // The field's text is followed as well as the value, so an edit that changes the text alone
    // refreshes the list too.
    for (int n = 0; n < 3; ++n) {
        connect(&m_model.channel(n), &slt::ColorKeyChannel::valueChanged, m_checks, &ChecksWindow::scheduleRefresh);
        connect(&m_model.channel(n), &slt::ColorKeyChannel::fieldTextChanged, m_checks,
                &ChecksWindow::scheduleRefresh);
    }
    connect(this, &frmMeshwright::checksRequested, this, &frmMeshwright::showChecks);
}

void frmMeshwright::showChecks()
{
    // Placed just when it is hidden, and before show(): a window the user has moved stays where it
    // is, and a new one does not jump after appearing.
    if (!m_checks->isVisible())
        m_checks->placeBeside(this);
    m_checks->show();
    m_checks->raise();
    m_checks->activateWindow();
}

void frmMeshwright::showTextureView()
{
    // As for the checks: an open view keeps its place and is merely brought to the front.
    if (!m_textureView->isVisible())
        m_textureView->placeBeside(this);
    m_textureView->show();
    m_textureView->raise();
    m_textureView->activateWindow();
}

// Makes the window on the first call, and anew if endObjectsWork has deleted it meanwhile. Callers
// should take the reference afresh rather than keep it.
ObjectsWindow &frmMeshwright::objectsWindow()
{
    if (!m_objects) {
        m_objects = new ObjectsWindow(this);
        connect(m_objects, &ObjectsWindow::openRequested, this, &frmMeshwright::openRequest);
    }
    return *m_objects;
}

namespace {

void bringUp(QWidget &window)
{
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace

// The three tests keep the folder dialog away when rows are listed, when a folder is set but holds
// nothing, and while a scan is running. The button is found by its object name and clicked like
// the user would; if it is missing or disabled, the window just comes up empty.
void frmMeshwright::showObjects()
{
    ObjectsWindow &objects = objectsWindow();
    bringUp(objects);
    // A window that lists nothing yet asks for its folder at once, as its Open Folder does.
    if (objects.objects()->count() == 0 && objects.folder().isEmpty() && !objects.scanning())
        if (auto *open = objects.findChild<QPushButton *>(QStringLiteral("btnOpenFolder")); open && open->isEnabled())
            open->click();
}

// A path that is not a folder goes to openManifest, so the caller has to sort out other files
// first, as openNamed and dropEvent do with listsAsObjects. The window is filled before it comes
// up, and bringUp is used instead of showObjects so that no folder dialog opens.
void frmMeshwright::openObjects(const QString &path)
{
    const QString absolute = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    ObjectsWindow &objects = objectsWindow();
    if (QFileInfo(absolute).isDir())
        objects.openFolder(absolute);
    else
        objects.openManifest(absolute);
    bringUp(objects);
}

// Opens a row of the Objects window for editing. It works on a copy with native absolute paths,
// lets the model apply it in one go, and then shows those outcomes that the user has not seen yet.
void frmMeshwright::openRequest(const slt::Request &request)
{
    slt::Request row = request;
    row.output.clear(); // saved here, with Save As, when the user is done with it
    // An empty path stays empty, so a request without a LOD 1 source still has none.
    const auto native = [](const QString &path) {
        return path.isEmpty() ? path : QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    };
    row.lod0 = native(row.lod0);
    row.lod1 = native(row.lod1);
    m_defaultFolder.remember(folderOfFile(row.lod0));
    // The model shows what its steps say as they happen; what only the request's own checks
    // refuse comes back in the report, shown after them, each once.
    m_droppedFile = row.lod0;
    guarded("openRequested", [&] {
        std::vector<mw::Outcome> announced;
        mw::Report report;
        {
            // A second listener beside the one from bindModel, which shows the outcomes: this one
            // notes what was shown. It holds a reference to a local list, so the scope guard
            // disconnects it even if apply throws; left connected, it would write to a list that
            // is gone.
            const QMetaObject::Connection seen = connect(&m_model, &slt::ObjectModel::reported, this,
                                                         [&](const mw::Outcome &o) { announced.push_back(o); });
            const auto unseen = qScopeGuard([&] { disconnect(seen); });
            report = m_model.apply(row);
        }
        for (const mw::Outcome &o : report) {
            // Two outcomes count as the same when kind, text, file and reason agree. If the model
            // announced A and the report holds A and B, just B is shown here.
            const bool shown = std::any_of(announced.begin(), announced.end(), [&](const mw::Outcome &a) {
                return a.kind == o.kind && a.text == o.text && a.file == o.file && a.reason == o.reason;
            });
            if (!shown)
                MessageBox::show(this, o, m_droppedFile);
        }
        // If the model refused the file, the source open before may still be there, so having a
        // source is not enough. The paths are compared as text, which works because row.lod0 was
        // brought to its native absolute form before apply.
        if (m_model.hasLOD0() && m_model.lod0Source().path == row.lod0)
            m_recentFiles.add(row.lod0);
    });
    m_droppedFile.clear();
    raise();
    activateWindow();
}

void frmMeshwright::pickColorKey(int r, int g, int b)
{
    // As if the three channels were typed: fields, spin bars, sliders and swatch follow.
    const int picked[3] = {r, g, b};
    for (int n = 0; n < 3; ++n)
        mskColorKey[n]->setFieldText(QByteArray::number(picked[n]));
    // Comes after the channels, so the key is switched on with the picked colour and not first
    // with the old one. With no source open the box is disabled, and a click in the texture
    // changes just the three values.
    if (chkAddColorKey->isEnabled() && checkValue(chkAddColorKey) == 0)
        setCheckValue(chkAddColorKey, 1);
}

void frmMeshwright::addStandardKeys()
{
    // Beside the access keys: each presses its button, so a disabled button ignores it.
    const std::pair<QKeySequence, QPushButton *> keys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_O), btnBrowseLOD0},
        {QKeySequence(Qt::CTRL | Qt::Key_S), btnSaveAs},
        {QKeySequence(Qt::Key_F1), btnViewHelp},
        {QKeySequence(Qt::CTRL | Qt::Key_Q), btnExit},
    };
    for (const auto &[sequence, target] : keys) {
        auto *shortcut = new QShortcut(sequence, this);
        QPushButton *const pressed = target;
        connect(shortcut, &QShortcut::activated, pressed, [pressed] {
            // isVisibleTo looks at the button and its parents below the window, so a hidden button
            // is not pressed, while the window's own state does not count.
            if (pressed->isEnabled() && pressed->isVisibleTo(pressed->window()))
                pressed->click();
        });
    }
    // These three have no button. They go through signals that the context menu raises too, so key
    // and menu entry take the same path.
    auto *texture = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_T), this);
    connect(texture, &QShortcut::activated, this, &frmMeshwright::textureViewRequested);
    auto *checks = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), this);
    connect(checks, &QShortcut::activated, this, &frmMeshwright::checksRequested);
    auto *objects = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), this);
    connect(objects, &QShortcut::activated, this, &frmMeshwright::objectsRequested);
    connect(this, &frmMeshwright::objectsRequested, this, [this] { guarded("showObjects", [&] { showObjects(); }); });
    addContextMenuKey(*this);
}

void frmMeshwright::contextMenuEvent(QContextMenuEvent *event)
{
    // Built anew at each opening, so the recent files are current. exec() returns when the menu
    // closes, and the actions and submenus then go with it.
    QMenu menu(this);
    menu.addAction(tr("Show &Texture"), QKeySequence(Qt::CTRL | Qt::Key_T), this,
                   &frmMeshwright::textureViewRequested);
    menu.addAction(tr("Show &Checks Before Saving"), QKeySequence(Qt::CTRL | Qt::Key_K), this,
                   &frmMeshwright::checksRequested);
    menu.addAction(tr("&Objects..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), this,
                   &frmMeshwright::objectsRequested)
        ->setObjectName(QStringLiteral("mnuObjects"));
    addRecentFilesAndAbout(menu);
    addLanguageMenu(menu, this);
    menu.exec(event->globalPos());
}

void frmMeshwright::addRecentFilesAndAbout(QMenu &menu)
{
    menu.addSeparator();
    QMenu *recent = menu.addMenu(tr("&Recent Files"));
    recent->setObjectName(QStringLiteral("mnuRecentFiles"));
    recent->setToolTipsVisible(true);
    const QStringList paths = m_recentFiles.list();
    // A long path keeps its start and its file name; the tip shows it whole.
    const QFontMetrics metrics(recent->font());
    // The numbers start at 1 and carry the ampersand, so the key 1 opens the first file.
    for (int n = 1; n <= paths.size(); ++n) {
        const QString path = paths.at(n - 1);
        const QString shown = mw::shownPath(path);
        QString caption = metrics.elidedText(shown, Qt::ElideMiddle, metrics.averageCharWidth() * 60);
        // In a menu a single ampersand marks an access key, so a folder named A&B has to be
        // written A&&B to read right. Done after the shortening, which could otherwise cut a
        // doubled ampersand in half.
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // Number and path go into one arg() call: with two calls in a row, a %1 or %2 inside the
        // path itself could be replaced. The action keeps the full path, not the shortened
        // caption.
        QAction *entry = recent->addAction(tr("&%1  %2", "a recent file: its number and its path")
                                               .arg(QString::number(n), caption));
        entry->setObjectName(QStringLiteral("mnuRecentFile%1").arg(n));
        entry->setToolTip(shown);
        connect(entry, &QAction::triggered, this, [this, path] { openRecentFile(path); });
    }
    recent->addSeparator();
    QAction *clear = recent->addAction(tr("&Clear Recent Files"), this, [this] { m_recentFiles.clear(); });
    clear->setObjectName(QStringLiteral("mnuClearRecentFiles"));
    recent->menuAction()->setEnabled(!paths.isEmpty());

    menu.addSeparator();
    QAction *about = menu.addAction(tr("&About %1...").arg(QString::fromLatin1(mw::ApplicationTitle)), this,
                                    [this] { AboutBox::showModal(this); });
    about->setObjectName(QStringLiteral("mnuAbout"));
}

void frmMeshwright::openRecentFile(const QString &path)
{
    // The user picked it in no dialog: messages name it, as for a dropped file.
    m_droppedFile = path;
    guarded("mnuRecentFile_Click", [&] {
        // Tested before the model is asked, so choosing a file that has gone costs its entry in
        // the list and leaves the object being edited as it is.
        if (!mw::identityOf(path)) {
            m_recentFiles.remove(path);
            MessageBox::show(this, Message{tr("The file no longer exists; it was taken off the recent files."), path, 0,
                                           QString()});
            return;
        }
        openFile(path);
    });
    m_droppedFile.clear();
}

// Collects the fixed controls and the keyword fields with their tab numbers, sorts them and links
// them into one chain. The fixed numbers leave gaps for the table: a field numbered 12 lands
// between the LOD 0 path and the texture map's Browse button.
void frmMeshwright::setTabOrder()
{
    // By the controls' tab numbers; the keyword fields bring their own.
    std::vector<std::pair<int, QWidget *>> places = {
        {10, btnBrowseLOD0},    {11, txtFilePathLOD0},  {13, btnBrowseTextureMap}, {14, btnSaveAs},
        {15, btnViewHelp},      {16, btnExit},          {17, mskColorKey[0]},      {18, mskColorKey[1]},
        {19, mskColorKey[2]},   {20, btnBrowseLOD1},    {21, txtFilePathLOD1},     {22, btnAdvancedSettings},
        {28, vscrlColorKey[0]}, {29, vscrlColorKey[1]}, {30, vscrlColorKey[2]},    {31, chkAddLOD1},
        {32, chkAddColorKey},   {34, sldColorKey[0]},   {35, sldColorKey[1]},      {36, sldColorKey[2]},
    };
    for (const PlainField &p : m_plainFields)
        places.push_back({p.row->field.tab, p.field});
    // Stable, so that of two equal numbers the fixed control comes before the keyword field, and
    // keyword fields keep the table's order.
    std::stable_sort(places.begin(), places.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<QWidget *> order;
    for (const auto &place : places)
        order.push_back(place.second);
    // Links every widget to the one before it. setTabOrder moves its second widget behind the
    // first, so the pairs have to be made from front to back.
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    order.front()->setFocus(); // taken when the window first becomes active
}

// Starts the three channels at 128, a middle grey. The handlers are connected by now, so the first
// setting that differs spreads through the channel, and the later ones meet the value already
// there.
void frmMeshwright::Form_Load()
{
    CenterFormHorizontally(*this);
    CenterFormVertically(*this);
    // The disabled controls still run their handlers; the spin bars' paint the swatch.
    for (DigitField *field : mskColorKey)
        field->setFieldText("128");
    for (SpinBar *spin : vscrlColorKey)
        spin->setSpinValue(128);
    for (int n = 0; n < 3; ++n)
        setSliderValue(n, 128);
    // Painted here in any case, because controls that held 128 already raise no change and so
    // paint nothing.
    paintColorKeySwatch();
}

void frmMeshwright::closeEvent(QCloseEvent *event)
{
    Form_QueryUnload();
    event->accept();
}

void frmMeshwright::Form_QueryUnload()
{
    // The Objects window's work is ended before anyone hears of the quitting. btnExit_Click takes
    // the same two steps in the same order.
    endObjectsWork();
    emit quitRequested();
}

void frmMeshwright::btnExit_Click()
{
    endObjectsWork();
    emit quitRequested();
}

void frmMeshwright::endObjectsWork()
{
    // May be called twice, by Exit and then by the close: the pointer is set to null before the
    // delete below starts, so a second call, even one made during the delete, finds nothing to do.
    if (!m_objects)
        return;
    m_objects->hide(); // keeps its settings, as closing it does
    // Its build stops and waits for the rows in flight when it goes: no temporary is left behind.
    delete std::exchange(m_objects, nullptr);
}

void frmMeshwright::btnBrowseLOD0_Click()
{
    const QString path = ShowFileDialog(this, tr("Open SLT File (LOD 0)"), m_defaultFolder,
                                        tr(SltFilter), 1, 0, QString());
    if (path.isEmpty())
        return;
    openLOD0Source(path);
}

void frmMeshwright::openLOD0Source(const QString &path)
{
    // The window follows the model's steps (showModel); a file it refuses changes nothing.
    bool accepted = false;
    // accepted starts as false and is set by the model, so just a file it took enters the recent
    // files.
    m_model.openLOD0(path, &accepted);
    if (!accepted)
        return;
    m_recentFiles.add(path);
}

// The way in for files that come from no dialog. The path is made absolute with native separators,
// so messages and recent files spell it in one way, and its folder is remembered for the file
// dialogs, which work with the same m_defaultFolder.
void frmMeshwright::openFile(const QString &path)
{
    const QString file = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    m_defaultFolder.remember(folderOfFile(file));
    openLOD0Source(file);
}

// Runs when the box changes, by the user or by code, and takes one of three ways. At 1 with the
// model at 1 already it just shows the source; at 1 otherwise it gets a file and adds it, or puts
// the box back to 0; at 0 or 2 it clears and disables the LOD 1 row and drops the source.
void frmMeshwright::chkAddLOD1_Click()
{
    if (checkValue(chkAddLOD1) == 1 && m_model.lod1State() == 1) {
        // The model added it itself (a row of the Objects window): shown, nobody is asked.
        Frame4->setEnabled(true);
        btnBrowseLOD1->setEnabled(true);
        txtFilePathLOD1->setEnabled(true);
        advancedSettings();
        btnAdvancedSettings->setEnabled(true);
        txtFilePathLOD1->setText(m_model.lod1Source().path);
        return;
    }
    if (checkValue(chkAddLOD1) == 1) {
        const QString path = chooseLOD1Source();
        if (!path.isEmpty()) {
            Frame4->setEnabled(true);
            btnBrowseLOD1->setEnabled(true);
            txtFilePathLOD1->setEnabled(true);
            advancedSettings(); // its fields take the defaults the model takes now
            btnAdvancedSettings->setEnabled(true);
            txtFilePathLOD1->setText(path);
            // addLOD1 is given no path: it builds on the check that chooseLOD1Source has just had
            // the model make, so no other file may be checked in between. The controls are set
            // first and are ready when the model announces the new level.
            m_model.addLOD1();
            return;
        }
        m_model.dropLOD1();
        setCheckValue(chkAddLOD1, 0); // runs this handler again, for 0
        return;
    }
    // Reached for 2 as well as 0. A source that brings its own second level needs no file here,
    // but its transition points can be edited: the AutoLOD branch of showModel enables the
    // Advanced button again.
    Frame4->setEnabled(false);
    btnBrowseLOD1->setEnabled(false);
    txtFilePathLOD1->setEnabled(false);
    btnAdvancedSettings->setEnabled(false);
    txtFilePathLOD1->setText(QString());
    m_model.dropLOD1();
}

// Returns a file that the model has accepted as LOD 1, or an empty string when the user cancels or
// the check refuses it. The callers need not tell the two apart.
QString frmMeshwright::chooseLOD1Source()
{
    // A dropped file stands in for the dialog. It is taken out as it is read, so it answers one
    // question at most, and if it is refused no dialog opens in its place.
    if (!m_droppedLOD1.isEmpty()) {
        const QString dropped = std::exchange(m_droppedLOD1, QString());
        return m_model.checkLOD1(dropped).ok() ? dropped : QString();
    }
    const QString path = ShowFileDialog(this, tr("Open SLT File (LOD 1)"), m_defaultFolder,
                                        tr(SltFilter), 1, 0, QString());
    if (path.isEmpty())
        return {};
    return m_model.checkLOD1(path).ok() ? path : QString();
}

void frmMeshwright::btnBrowseLOD1_Click()
{
    // An empty answer leaves the present LOD 1 source and its path as they are. Otherwise
    // replaceLOD1 takes the file just checked, which is why it has no argument.
    const QString path = chooseLOD1Source();
    if (path.isEmpty())
        return;
    txtFilePathLOD1->setText(path);
    m_model.replaceLOD1();
}

void frmMeshwright::btnSaveAs_Click()
{
    // Checked before the dialog opens, so nobody picks a file name for an object that cannot be
    // saved. Just the first problem is shown, and the focus goes to its field.
    if (const mw::Report problem = m_model.checkSaveInputs(); problem.failed()) {
        const mw::Outcome &o = problem.outcomes().constFirst();
        MessageBox::show(this, o.text);
        // The texture map field is the fallback for an outcome that names no field known here. A
        // keyword name leads to its own field, and "ColorKey1" to the green one.
        QWidget *target = plainField(slt::TextureMapKeyword);
        for (const PlainField &p : m_plainFields)
            if (o.field == QLatin1String(p.row->name))
                target = p.field;
        for (int n = 0; n < 3; ++n)
            if (o.field == QStringLiteral("ColorKey%1").arg(n))
                target = mskColorKey[n];
        target->setFocus(Qt::OtherFocusReason);
        return;
    }

    // The LOD 0 source's own name to start from.
    const QString suggested = QFileInfo(txtFilePathLOD0->text()).fileName();
    const QString path = ShowFileDialog(this, tr("Save SLT File As..."), m_defaultFolder,
                                        tr(SltFilter), 1, -1, suggested);
    if (path.isEmpty())
        return;
    lblSaveStatus->clear(); // an earlier save's note never stands for this one
    // Its outcomes show as it reports them; only a save without a failure says it saved.
    if (m_model.saveAs(path).ok())
        lblSaveStatus->showFor(tr("Saved %1").arg(mw::shownPath(QDir::toNativeSeparators(path))));
    // Done after a failed save too: the connections from bindChecks answer to the model's signals,
    // and writing a file need not raise one.
    m_checks->scheduleRefresh();
}

void frmMeshwright::btnBrowseTextureMap_Click()
{
    const QString path = ShowFileDialog(this, tr("Open TGA File"), m_defaultFolder,
                                        tr(TgaFilter), 1, 0, QString());
    if (path.isEmpty())
        return;
    useTextureFile(path);
}

void frmMeshwright::useTextureFile(const QString &path)
{
    // Stored before the name is set. The new name goes through the model to the texture view at
    // once, and the view is given this folder with it; set later, it would first search the folder
    // browsed before.
    m_browsedTextureFolder = QFileInfo(path).absolutePath();
    // The name as the file system spells it, so the saved line names the file byte for byte.
    plainField(slt::TextureMapKeyword)->setText(mw::textFromBytes(QFile::encodeName(mw::GetFileName(path))));
    // Needed where the same file name is picked from another folder: the text does not change
    // then, so no model signal tells the view to look again.
    emit textureFolderChanged(m_browsedTextureFolder);
}

namespace {

// What lists in the Objects window rather than opening here.
bool listsAsObjects(const QString &path) { return QFileInfo(path).isDir() || slt::hasManifestName(path); }

enum class DropKind { None, Slt, Tga, Objects };

// Sorts a drag by what would be opened; anything but a single local file gives None. The folder
// and manifest test comes before the suffix, so a folder named parts.slt is listed and not opened
// as a source. The suffix is compared in lower case, so TRUCK.SLT counts as slt. path may be null
// when just the kind is wanted.
DropKind dropKind(const QMimeData *mime, QString *path)
{
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1 || !mime->urls().constFirst().isLocalFile())
        return DropKind::None;
    const QString file = mime->urls().constFirst().toLocalFile();
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (path)
        *path = file;
    if (listsAsObjects(file))
        return DropKind::Objects;
    if (suffix == QLatin1String("slt"))
        return DropKind::Slt;
    if (suffix == QLatin1String("tga"))
        return DropKind::Tga;
    return DropKind::None;
}

} // namespace

// Uses the same test as a drop, so a path given by name ends up in the same window as one dragged
// in.
void frmMeshwright::openNamed(const QString &path)
{
    if (listsAsObjects(path))
        openObjects(path);
    else
        openFile(path);
}

// At 0 a file can be added and at 1 it can replace the present one. At 2 the LOD 0 source fills
// both levels itself, and without a source the box is disabled.
bool frmMeshwright::canTakeLOD1() const { return chkAddLOD1->isEnabled() && checkValue(chkAddLOD1) != 2; }

void frmMeshwright::dragEnterEvent(QDragEnterEvent *event)
{
    // A texture needs an open source to be named in, so it is taken just while its field is
    // enabled. An SLT file is taken over the whole window; whether it may become LOD 1 is settled
    // in openDropped, which can tell the user why not.
    const DropKind kind = dropKind(event->mimeData(), nullptr);
    if (kind == DropKind::Slt || kind == DropKind::Objects
        || (kind == DropKind::Tga && plainField(slt::TextureMapKeyword)->isEnabled()))
        event->acceptProposedAction();
}

// Qt sends move events after an accepted enter event, so the kind of file needs no second look
// here.
void frmMeshwright::dragMoveEvent(QDragMoveEvent *event) { event->acceptProposedAction(); }

void frmMeshwright::dropEvent(QDropEvent *event)
{
    QString path;
    const DropKind kind = dropKind(event->mimeData(), &path);
    if (kind == DropKind::None)
        return;
    event->acceptProposedAction();
    // The file manager that the file came from waits until the drop returns: the file is
    // opened, and any message shown, only after that.
    if (kind == DropKind::Objects) {
        QMetaObject::invokeMethod(
            this, [this, path] { guarded("dropEvent", [&] { openObjects(path); }); }, Qt::QueuedConnection);
        return;
    }
    // Worked out now, as the event is gone when the queued call runs. Frame4 is a direct child of
    // the window, so its geometry and the drop position are in the same coordinates.
    const bool onLOD1 = Frame4->geometry().contains(event->position().toPoint());
    QMetaObject::invokeMethod(this, [this, kind, path, onLOD1] { openDropped(kind == DropKind::Tga, path, onLOD1); },
                              Qt::QueuedConnection);
}

// Runs from the event loop after the drop has returned. A texture sets the texture map name, an
// SLT file dropped on the LOD 1 frame becomes LOD 1, and one dropped elsewhere opens as a new LOD
// 0 source.
void frmMeshwright::openDropped(bool texture, const QString &path, bool onLOD1)
{
    const QString file = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    m_droppedFile = file;
    // The returns inside leave just this lambda, so m_droppedFile is cleared below on those paths
    // too and does not show up in later messages.
    guarded("dropEvent", [&] {
        if (texture) {
            if (plainField(slt::TextureMapKeyword)->isEnabled())
                useTextureFile(path);
            return;
        }
        if (onLOD1 && !canTakeLOD1()) {
            // Never as LOD 0 instead: that would throw the edits away.
            MessageBox::show(this,
                             Message{m_model.hasLOD0() ? tr("LOD 1 not added: the object already holds two levels of detail")
                                                       : tr("LOD 1 not added: no LOD 0 source is open"),
                                     file, 0, QString()});
            return;
        }
        if (onLOD1) {
            // The same checks as a file picked for "Add LOD 1?".
            m_defaultFolder.remember(folderOfFile(file));
            // chooseLOD1Source finds the file here. If the box is at 1 already, setting it again
            // would raise no change, so the Browse handler is called to replace the source;
            // otherwise setting it to 1 runs the handler that adds one. The member is cleared
            // afterwards in case neither took it.
            m_droppedLOD1 = file;
            if (checkValue(chkAddLOD1) == 1)
                btnBrowseLOD1_Click();
            else
                setCheckValue(chkAddLOD1, 1);
            m_droppedLOD1.clear();
            return;
        }
        openFile(file);
    });
    m_droppedFile.clear();
}

void frmMeshwright::btnAdvancedSettings_Click()
{
    advancedSettings().showModal();
}

void frmMeshwright::btnViewHelp_Click()
{
    const HelpHooks &hooks = helpHooks();
    const QString folder = hooks.folder.isEmpty()
                               ? QDir::toNativeSeparators(QCoreApplication::applicationDirPath())
                               : hooks.folder;
    ViewHelp(this, folder, QString::fromLatin1(mw::ApplicationTitle), hooks.opener);
}

// --- The colour key editor ------------------------------------------------------------------------
// Per channel a digit field, a spin bar and a slider, bound to the model's channel, which keeps
// them in step; the swatch painted from the spin bars. Every chain ends by itself: after a
// channel has spread a new value, each further setting meets the value already there and raises
// nothing.

void frmMeshwright::bindColorKeyChannels()
{
    // When 200 is typed for red, the field's text goes to channel 0, whose valueChanged sets the
    // spin bar and the slider to 200 and repaints the swatch. The spin bar's own signal then
    // offers 200 to the channel again, and the chain ends there.
    for (int n = 0; n < 3; ++n) {
        slt::ColorKeyChannel &channel = m_model.channel(n);
        connect(&channel, &slt::ColorKeyChannel::fieldTextChanged, this,
                [this, n](const QByteArray &text) { mskColorKey[n]->setFieldText(text); });
        connect(&channel, &slt::ColorKeyChannel::valueChanged, this, [this, n](int value) {
            guarded("vscrlColorKey_Change", [&] { vscrlColorKey[n]->setSpinValue(value); });
            setSliderValue(n, value);
            // Comes after the spin bar is set, because the swatch takes its colour from the spin
            // bars and not from value.
            paintColorKeySwatch();
        });
        connect(mskColorKey[n], &QLineEdit::textChanged, this,
                [this, n] { guarded("mskColorKey_Change", [&] { mskColorKey_Change(n); }); });
        // Up and Down in the field press the spin bar's arrows.
        connect(mskColorKey[n], &DigitField::stepped, vscrlColorKey[n], [this, n](int delta) {
            // triggerAction does what a press of the arrow does, so the bar's own limits hold. A
            // positive delta lowers the bar's slider position, so use spinValue for the channel's
            // number, not that position.
            vscrlColorKey[n]->triggerAction(delta > 0 ? QAbstractSlider::SliderSingleStepSub
                                                      : QAbstractSlider::SliderSingleStepAdd);
        });
        connect(vscrlColorKey[n], &SpinBar::spinValueChanged, this,
                [this, n] { guarded("vscrlColorKey_Change", [&] { vscrlColorKey_Change(n); }); });
        connect(sldColorKey[n], &QSlider::valueChanged, this, [this, n] {
            if (m_programSetsSlider == 0)
                guarded("sldColorKey_Scroll", [&] { sldColorKey_Scroll(n); });
        });
    }
}

void frmMeshwright::chkAddColorKey_Click()
{
    setColorKeyRowEnabled(checkValue(chkAddColorKey) != 0);
    m_model.setColorKeyState(checkValue(chkAddColorKey));
}

void frmMeshwright::setColorKeyRowEnabled(bool enabled)
{
    // Nothing is reset: the values show again when the row comes back.
    for (QWidget *control : std::initializer_list<QWidget *>{
             lblColorKey, lblR, lblG, lblB, mskColorKey[0], mskColorKey[1], mskColorKey[2],
             vscrlColorKey[0], vscrlColorKey[1], vscrlColorKey[2], sldColorKey[0], sldColorKey[1],
             sldColorKey[2], lblShowColor})
        control->setEnabled(enabled);
}

void frmMeshwright::mskColorKey_Change(int channel)
{
    m_model.channel(channel).setFieldText(mw::bytesFromText(mskColorKey[channel]->text()));
}

void frmMeshwright::vscrlColorKey_Change(int channel)
{
    m_model.channel(channel).setValue(vscrlColorKey[channel]->spinValue());
}

void frmMeshwright::sldColorKey_Scroll(int channel)
{
    m_model.channel(channel).setValue(sldColorKey[channel]->value());
}

// Moves a slider without its signal being taken for the user's. valueChanged is raised inside
// setValue, while the counter is above 0, and the slider's handler then does nothing. A counter,
// unlike a flag, stays right if such calls nest.
void frmMeshwright::setSliderValue(int channel, int value)
{
    ++m_programSetsSlider;
    sldColorKey[channel]->setValue(value);
    --m_programSetsSlider;
}

void frmMeshwright::paintColorKeySwatch()
{
    const QColor colour(vscrlColorKey[0]->spinValue(), vscrlColorKey[1]->spinValue(),
                        vscrlColorKey[2]->spinValue());
    QPalette palette = lblShowColor->palette();
    // Every colour group, so the swatch keeps its colour while disabled.
    palette.setColor(QPalette::Window, colour);
    lblShowColor->setPalette(palette);
}

} // namespace mwui
