#include "frmMeshwright.h"

#include "Centering.h"
#include "CommonDialog.h"
#include "Controls.h"
#include "FString.h"
#include "Messages.h"
#include "NumberRules.h"
#include "ProfileLookup.h"
#include "SaveFlow.h"
#include "Shell.h"
#include "SourceFiles.h"
#include "TextCodec.h"
#include "Values.h"
#include "frmAdvancedSettings.h"
#include "mw_version.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QUrl>
#include <utility>
#include <vector>

namespace mwui {

namespace {

QPointer<frmMeshwright> &single()
{
    static QPointer<frmMeshwright> window;
    return window;
}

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

template <class Control>
Control *named(Control *control, const char *name)
{
    control->setObjectName(QLatin1String(name));
    return control;
}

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

QLineEdit *pathField(QWidget *parent, const char *name, const QString &tip)
{
    auto *control = named(new QLineEdit(parent), name);
    control->setReadOnly(true);
    control->setToolTip(tip);
    placeTwips(control, 1440, 360, 5535, 360);
    return control;
}

QByteArray bytesOf(const QLineEdit *field) { return mw::bytesFromText(field->text()); }

} // namespace

frmMeshwright *frmMeshwright::instance() { return single(); }

void frmMeshwright::setHelpForTesting(const QString &folder, mw::FileOpener opener)
{
    helpHooks() = HelpHooks{folder, std::move(opener)};
}

bool openWithDesktop(const QString &path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

frmMeshwright::frmMeshwright(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    single() = this;
    setObjectName(QStringLiteral("frmMeshwright"));
    setWindowTitle(QString::fromLatin1(ApplicationTitle));
    setWindowIcon(QIcon(QStringLiteral(":/meshwright/meshwright.png")));
    setFixedSize(twips(this, 8730), twips(this, 4635));
    useLayoutFont(this);
    buildControls();
    setTabOrder();
    Form_Load();
}

frmMeshwright::~frmMeshwright() = default;

void frmMeshwright::buildControls()
{
    btnViewHelp = button(this, "btnViewHelp", QStringLiteral("View &Help"), {}, 7440, 1080, 1095, 375);

    chkAddColorKey = named(new QCheckBox(QStringLiteral("Add ColorKey?"), this), "chkAddColorKey");
    placeTwips(chkAddColorKey, 7320, 2280, 1455, 255);
    chkAddColorKey->setEnabled(false);

    chkAddLOD1 = named(new TwoWayCheckBox(QStringLiteral("Add LOD 1?"), this), "chkAddLOD1");
    placeTwips(chkAddLOD1, 7320, 3120, 1215, 255);
    chkAddLOD1->setEnabled(false);

    btnAdvancedSettings = button(this, "btnAdvancedSettings", QStringLiteral("&Advanced..."),
                                 QStringLiteral("Use Caution With These Settings!!"), 7440, 3480, 1095, 375);
    btnAdvancedSettings->setEnabled(false);

    Frame4 = frame(this, "Frame4", QStringLiteral("Source SLT File:  LOD 1"), 120, 3120, 7095, 855);
    Frame4->setEnabled(false);
    btnBrowseLOD1 = button(Frame4, "btnBrowseLOD1", QStringLiteral("Browse"),
                           QStringLiteral("Browse for your low detail SLT file  (LOD 1)"), 120, 360, 1095, 375);
    btnBrowseLOD1->setEnabled(false);
    txtFilePathLOD1 = pathField(Frame4, "txtFilePathLOD1", QStringLiteral("Path and File Name of your SLT file  (LOD 1)"));
    txtFilePathLOD1->setEnabled(false);

    btnExit = button(this, "btnExit", QStringLiteral("E&xit"), {}, 7440, 1680, 1095, 375);
    btnSaveAs = button(this, "btnSaveAs", QStringLiteral("&Save As"), {}, 7440, 480, 1095, 375);
    btnSaveAs->setEnabled(false);

    // A caption-less strip along the bottom, wider than the window.
    Frame3 = frame(this, "Frame3", QString(), -120, 4080, 9015, 615);
    Label2 = label(Frame3, "Label2", QStringLiteral("Ver:  " MW_VERSION_TEXT), 8040, 240, 735, 255);
    Label2->setFont(arial(9));
    Label1 = label(Frame3, "Label1", QString::fromUtf8("Meshwright  \u00a9 2026  the Meshwright authors"), 360, 240,
                   4215, 255);
    Label1->setFont(arial(9));

    txtTextureMap = named(new QLineEdit(this), "txtTextureMap");
    txtTextureMap->setToolTip(QStringLiteral("The Texture Map file name for your object"));
    txtTextureMap->setFont(arial(9.75));
    placeTwips(txtTextureMap, 1560, 1440, 3855, 360);
    txtTextureMap->setEnabled(false);

    Frame1 = frame(this, "Frame1", QStringLiteral("Source SLT File:  LOD 0"), 120, 120, 7095, 855);
    txtFilePathLOD0 = pathField(Frame1, "txtFilePathLOD0", QStringLiteral("Path and File Name of your SLT file  (LOD 0)"));
    txtFilePathLOD0->setEnabled(false);
    btnBrowseLOD0 = button(Frame1, "btnBrowseLOD0", QStringLiteral("&Browse"),
                           QStringLiteral("Browse for your high detail SLT file  (LOD 0)"), 120, 360, 1095, 375);

    CommonDialog1 = new CommonDialog(this);

    Frame2 = frame(this, "Frame2", QStringLiteral("LOD 0  Data:"), 120, 1200, 7095, 1695);
    Frame2->setEnabled(false);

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
    btnBrowseTextureMap = button(Frame2, "btnBrowseTextureMap", QStringLiteral("Browse"),
                                 QStringLiteral("Browse for the TGA Texture Map file for your object"), 5520, 240,
                                 1095, 375);
    btnBrowseTextureMap->setEnabled(false);
    for (int n = 0; n < 3; ++n) {
        mskColorKey[n] = named(new DigitField(Frame2), fieldNames[n]);
        mskColorKey[n]->setFont(arial(9.75));
        placeTwips(mskColorKey[n], fieldLeft[n], 960, 495, 375);
    }

    lblShowColor = label(Frame2, "lblShowColor", QString(), 4320, 720, 855, 855);
    lblShowColor->setFrameStyle(QFrame::Box | QFrame::Plain);
    lblShowColor->setAutoFillBackground(true);
    lblShowColor->setEnabled(false);
    lblNumberOfLOD = label(Frame2, "lblNumberOfLOD", QStringLiteral("Number Of LOD:"), 5400, 1080, 1215, 255);
    lblNumberOfLOD->setEnabled(false);
    lblLODnum = label(Frame2, "lblLODnum", QString(), 6720, 1080, 255, 255);
    lblLODnum->setFrameStyle(QFrame::Box | QFrame::Plain);
    lblLODnum->setEnabled(false);
    lblColorKey = label(Frame2, "lblColorKey", QStringLiteral("ColorKey:"), 480, 1080, 735, 255);
    lblColorKey->setEnabled(false);
    lblR = label(Frame2, "lblR", QStringLiteral("R"), 1560, 720, 255, 255);
    lblG = label(Frame2, "lblG", QStringLiteral("G"), 2520, 720, 255, 255);
    lblB = label(Frame2, "lblB", QStringLiteral("B"), 3480, 720, 255, 255);
    for (QLabel *caption : {lblR, lblG, lblB}) {
        caption->setAlignment(Qt::AlignCenter);
        caption->setEnabled(false);
    }
    lblTextureMap = label(Frame2, "lblTextureMap", QStringLiteral("TextureMap:"), 360, 360, 975, 255);
    lblTextureMap->setEnabled(false);

    // The texture map field belongs to the window but lies over the data group.
    txtTextureMap->raise();
    for (QWidget *caption : std::initializer_list<QWidget *>{
             chkAddColorKey, chkAddLOD1, lblColorKey, lblTextureMap, Label1, Label2})
        fitCaption(caption);
    // Its value box stands right beside it.
    lblNumberOfLOD->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fitCaption(lblNumberOfLOD, CaptionGrowth::Leftwards);

    connect(btnViewHelp, &QPushButton::clicked, this, &frmMeshwright::btnViewHelp_Click);
    connect(btnExit, &QPushButton::clicked, this, &frmMeshwright::btnExit_Click);
    connect(btnBrowseLOD0, &QPushButton::clicked, this, &frmMeshwright::btnBrowseLOD0_Click);
    connect(btnBrowseLOD1, &QPushButton::clicked, this, &frmMeshwright::btnBrowseLOD1_Click);
    connect(btnSaveAs, &QPushButton::clicked, this, &frmMeshwright::btnSaveAs_Click);
    connect(btnBrowseTextureMap, &QPushButton::clicked, this, &frmMeshwright::btnBrowseTextureMap_Click);
    connect(btnAdvancedSettings, &QPushButton::clicked, this, &frmMeshwright::btnAdvancedSettings_Click);
    // Check boxes, fields and spin bars answer every change of value, the program's too.
    connect(chkAddLOD1, &QCheckBox::stateChanged, this, &frmMeshwright::chkAddLOD1_Click);
    connect(chkAddColorKey, &QCheckBox::stateChanged, this, &frmMeshwright::chkAddColorKey_Click);
    for (int n = 0; n < 3; ++n) {
        connect(mskColorKey[n], &QLineEdit::textChanged, this, [this, n] { mskColorKey_Change(n); });
        connect(vscrlColorKey[n], &SpinBar::spinValueChanged, this, [this, n] { vscrlColorKey_Change(n); });
        connect(sldColorKey[n], &QSlider::valueChanged, this, [this, n] {
            if (m_programSetsSlider == 0)
                sldColorKey_Scroll(n);
        });
    }
}

void frmMeshwright::setTabOrder()
{
    const std::vector<QWidget *> order = {
        btnBrowseLOD0,   txtFilePathLOD0,  txtTextureMap,    btnBrowseTextureMap, btnSaveAs,
        btnViewHelp,     btnExit,          mskColorKey[0],   mskColorKey[1],      mskColorKey[2],
        btnBrowseLOD1,   txtFilePathLOD1,  btnAdvancedSettings,
        vscrlColorKey[0], vscrlColorKey[1], vscrlColorKey[2], chkAddLOD1,         chkAddColorKey,
        sldColorKey[0],  sldColorKey[1],   sldColorKey[2],
    };
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    order.front()->setFocus(); // taken when the window first becomes active
}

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
}

void frmMeshwright::closeEvent(QCloseEvent *event)
{
    Form_QueryUnload();
    event->accept();
}

void frmMeshwright::Form_QueryUnload() { EndProgram(); }

void frmMeshwright::btnExit_Click() { EndProgram(); }

void frmMeshwright::btnBrowseLOD0_Click()
{
    const QString path = ShowFileDialog(this, QStringLiteral("Open SLT File (LOD 0)"), gDefaultDir,
                                        QString::fromLatin1(SltFilter), 1, 0, QString());
    if (path.isEmpty())
        return;
    mw::FlushINICache(path);
    if (!slt::ValidateFileLOD0(path, m_sink))
        return;
    lstDataLOD1.clear();
    setCheckValue(chkAddLOD1, 0); // drops a LOD 1 source through its handler
    chkAddLOD1->setEnabled(false);
    for (QWidget *control : std::initializer_list<QWidget *>{
             txtFilePathLOD0, Frame2, lblTextureMap, txtTextureMap, btnBrowseTextureMap, lblNumberOfLOD,
             lblLODnum, btnSaveAs, chkAddColorKey})
        control->setEnabled(true);
    txtFilePathLOD0->setText(path);
    ReadTextureMap(path);
    ReadColorKeyINI(path);
    ReadNumberOfLOD(path);
    slt::ReadFileLOD0(lstDataLOD0, path, m_sink);
}

void frmMeshwright::chkAddLOD1_Click()
{
    if (checkValue(chkAddLOD1) == 1) {
        const QString path = chooseLOD1Source();
        if (!path.isEmpty()) {
            Frame4->setEnabled(true);
            btnBrowseLOD1->setEnabled(true);
            txtFilePathLOD1->setEnabled(true);
            UseDefaultAutoLOD();
            btnAdvancedSettings->setEnabled(true);
            txtFilePathLOD1->setText(path);
            slt::ReadFileLOD1(lstDataLOD1, path, m_sink);
            return;
        }
        lstDataLOD1.clear();
        setCheckValue(chkAddLOD1, 0); // runs this handler again, for 0
        return;
    }
    Frame4->setEnabled(false);
    btnBrowseLOD1->setEnabled(false);
    txtFilePathLOD1->setEnabled(false);
    btnAdvancedSettings->setEnabled(false);
    txtFilePathLOD1->setText(QString());
    lstDataLOD1.clear();
}

QString frmMeshwright::chooseLOD1Source()
{
    const QString path = ShowFileDialog(this, QStringLiteral("Open SLT File (LOD 1)"), gDefaultDir,
                                        QString::fromLatin1(SltFilter), 1, 0, QString());
    if (path.isEmpty())
        return {};
    mw::FlushINICache(path);
    return slt::ValidateFileLOD1(path, m_sink) ? path : QString();
}

void frmMeshwright::btnBrowseLOD1_Click()
{
    const QString path = chooseLOD1Source();
    if (path.isEmpty())
        return;
    txtFilePathLOD1->setText(path);
    slt::ReadFileLOD1(lstDataLOD1, path, m_sink);
}

void frmMeshwright::btnSaveAs_Click()
{
    slt::SaveValues values;
    values.textureMap = bytesOf(txtTextureMap);
    values.addColorKey = checkValue(chkAddColorKey);
    for (int n = 0; n < 3; ++n)
        values.colorKey[n] = bytesOf(mskColorKey[n]);
    values.addLOD1 = checkValue(chkAddLOD1);

    if (const auto problem = slt::CheckSaveInputs(values)) {
        MessageBox::show(this, QString::fromLatin1(problem->message));
        QWidget *const focusTargets[] = {txtTextureMap, mskColorKey[0], mskColorKey[1], mskColorKey[2]};
        focusTargets[int(problem->focus)]->setFocus(Qt::OtherFocusReason);
        return;
    }

    const QString path = ShowFileDialog(this, QStringLiteral("Save SLT File As..."), gDefaultDir,
                                        QString::fromLatin1(SltFilter), 1, -1, QString());
    if (path.isEmpty())
        return;
    // The transition points matter only to a two-LOD file; only then is the dialog reached.
    if (values.addLOD1 > 0) {
        frmAdvancedSettings &dialog = frmAdvancedSettings::instance();
        values.autoLOD0 = bytesOf(dialog.mskAutoLOD0);
        values.autoLOD1 = bytesOf(dialog.mskAutoLOD1);
    }
    slt::SaveAs(lstDataLOD0, lstDataLOD1, values, path, m_sink);
}

void frmMeshwright::btnBrowseTextureMap_Click()
{
    const QString path = ShowFileDialog(this, QStringLiteral("Open TGA File"), gDefaultDir,
                                        QString::fromLatin1(TgaFilter), 1, 0, QString());
    if (path.isEmpty())
        return;
    // The name as the file system spells it, so the saved line names the file byte for byte.
    txtTextureMap->setText(mw::textFromBytes(QFile::encodeName(mw::GetFileName(path))));
}

void frmMeshwright::btnAdvancedSettings_Click() { frmAdvancedSettings::instance().showModal(); }

void frmMeshwright::btnViewHelp_Click()
{
    const HelpHooks &hooks = helpHooks();
    const QString folder = hooks.folder.isEmpty()
                               ? QDir::toNativeSeparators(QCoreApplication::applicationDirPath())
                               : hooks.folder;
    mw::LaunchHelpFile(folder, QString::fromLatin1(ApplicationTitle),
                       hooks.opener ? hooks.opener : mw::FileOpener(openWithDesktop), m_sink);
}

void frmMeshwright::ReadTextureMap(const QString &path)
{
    mw::trapErrors(m_sink, "ReadTextureMap", [&] {
        txtTextureMap->setText(QString());
        txtTextureMap->setText(mw::textFromBytes(slt::ReadTextureMap(path)));
    });
}

void frmMeshwright::ReadColorKeyINI(const QString &path)
{
    mw::trapErrors(m_sink, "ReadColorKeyINI", [&] {
        const slt::ColorKeyReading reading = slt::ReadColorKeyINI(path);
        if (!reading.present) {
            setColorKeyRowEnabled(false);
            setCheckValue(chkAddColorKey, 0); // the channels keep their values
            return;
        }
        // Texts first, then the spin bars: a channel out of range is refused at its spin bar
        // and ends the reading there, with its text already in place.
        for (int n = 0; n < 3; ++n)
            mskColorKey[n]->setFieldText(reading.elements[n]);
        for (int n = 0; n < 3; ++n)
            vscrlColorKey[n]->setSpinValue(mw::wholeNumberOf(reading.elements[n]));
        for (int n = 0; n < 3; ++n)
            setSliderValue(n, vscrlColorKey[n]->spinValue());
        setColorKeyRowEnabled(true);
        setCheckValue(chkAddColorKey, 1);
    });
}

void frmMeshwright::ReadNumberOfLOD(const QString &path)
{
    const std::optional<qint32> number = slt::ReadNumberOfLOD(path, m_sink);
    if (!number)
        return; // reported by the reading
    mw::trapErrors(m_sink, "ReadNumberOfLOD", [&] {
        lblLODnum->setText(QString());
        lblLODnum->setText(QString::number(*number));
        if (*number >= 2) {
            setCheckValue(chkAddLOD1, 2); // its handler drops any LOD 1 source
            ReadAutoLODinfo(path);
            btnAdvancedSettings->setEnabled(true);
        } else {
            chkAddLOD1->setEnabled(true);
            btnAdvancedSettings->setEnabled(false);
        }
    });
}

void frmMeshwright::ReadAutoLODinfo(const QString &path)
{
    mw::trapErrors(m_sink, "ReadAutoLODinfo", [&] {
        frmAdvancedSettings &dialog = frmAdvancedSettings::instance();
        dialog.mskAutoLOD0->setText(mw::textFromBytes(slt::ReadAutoLODValue(path, 0, m_sink)));
        dialog.mskAutoLOD1->setText(mw::textFromBytes(slt::ReadAutoLODValue(path, 1, m_sink)));
    });
}

} // namespace mwui
