/*
 * Builds a small fixed-size dialog whose two text fields are live views of the object model's two
 * AutoLOD texts. A text change in a field goes to the model at once, and the model's AutoLOD
 * signal writes back a text that differs, so OK has nothing to commit and closing merely hides.
 * Leaving a field rewrites its text in normal form, and that takes the same text-change path to
 * the model. The constructor makes the controls first, then runs Form_Load and last bindModel,
 * which both need the fields to exist.
 */
#include "ui/frmAdvancedSettings.h"

#include "ui/Accessibility.h"
#include "ui/Centering.h"
#include "ui/Controls.h"
#include "base/Outcome.h"
#include "base/NumberRules.h"
#include "base/TextCodec.h"
#include "format/SourceValues.h"
#include "object/ObjectModel.h"
#include "ui/MessageBox.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace mwui {

namespace {

// A function-local static, so it is made at first use and shared by the dialogs of the whole
// process. It starts empty, which makes showModal run the real modal loop.
frmAdvancedSettings::ModalRunner &modalRunner()
{
    static frmAdvancedSettings::ModalRunner runner;
    return runner;
}

QFont fieldFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9.75);
    return font;
}

} // namespace

void frmAdvancedSettings::setModalRunnerForTesting(ModalRunner runner) { modalRunner() = std::move(runner); }

frmAdvancedSettings::frmAdvancedSettings(slt::ObjectModel &model, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_model(model)
{
    setObjectName(QStringLiteral("frmAdvancedSettings"));
    setWindowTitle(tr("Advanced Settings"));
    // Sizes are in twips, 1440 to the inch: at 96 dots per inch 15 twips make a pixel, and 3135 by
    // 2370 comes to 209 by 158 pixels.
    setFixedSize(twips(this, 3135), twips(this, 2370));
    useLayoutFont(this);

    Frame1 = new QGroupBox(tr("LOD Transition Point"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    placeTwips(Frame1, 240, 120, 2655, 1455);

    lblAutoLOD0 = new QLabel(tr("AutoLOD#0:"), Frame1);
    lblAutoLOD0->setObjectName(QStringLiteral("lblAutoLOD0"));
    placeTwips(lblAutoLOD0, 360, 480, 975, 255);

    mskAutoLOD0 = new AutoLODField(Frame1);
    mskAutoLOD0->setObjectName(QStringLiteral("mskAutoLOD0"));
    mskAutoLOD0->setFont(fieldFont());
    placeTwips(mskAutoLOD0, 1440, 360, 855, 375);

    lblAutoLOD1 = new QLabel(tr("AutoLOD#1:"), Frame1);
    lblAutoLOD1->setObjectName(QStringLiteral("lblAutoLOD1"));
    placeTwips(lblAutoLOD1, 360, 960, 975, 255);

    mskAutoLOD1 = new AutoLODField(Frame1);
    mskAutoLOD1->setObjectName(QStringLiteral("mskAutoLOD1"));
    mskAutoLOD1->setFont(fieldFont());
    placeTwips(mskAutoLOD1, 1440, 840, 855, 375);

    btnUseDefault = new QPushButton(tr("Use &Default"), this);
    btnUseDefault->setObjectName(QStringLiteral("btnUseDefault"));
    btnUseDefault->setToolTip(tr("Load Defaults Which Approximate the Stock Objects"));
    placeTwips(btnUseDefault, 240, 1800, 1215, 375);

    OKButton = new QPushButton(tr("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    placeTwips(OKButton, 1680, 1800, 1215, 375);

    fitCaption(lblAutoLOD0);
    fitCaption(lblAutoLOD1);

    // Enter presses the button that has the focus, and no other.
    for (QPushButton *button : {btnUseDefault, OKButton}) {
        button->setAutoDefault(true);
        button->setDefault(false);
        button->setFocusPolicy(Qt::StrongFocus);
    }

    // A call puts its second widget right after its first, so the pairs are given in chain order:
    // OK, Use Default, first field, second field.
    QWidget::setTabOrder(OKButton, btnUseDefault);
    QWidget::setTabOrder(btnUseDefault, mskAutoLOD0);
    QWidget::setTabOrder(mskAutoLOD0, mskAutoLOD1);
    OKButton->setFocus(); // taken when the dialog first becomes active

    connect(mskAutoLOD0, &AutoLODField::lostFocus, this, [this] { mskAutoLOD_LostFocus(mskAutoLOD0); });
    connect(mskAutoLOD1, &AutoLODField::lostFocus, this, [this] { mskAutoLOD_LostFocus(mskAutoLOD1); });
    connect(btnUseDefault, &QPushButton::clicked, this, &frmAdvancedSettings::btnUseDefault_Click);
    connect(OKButton, &QPushButton::clicked, this, &frmAdvancedSettings::OKButton_Click);

    Form_Load();
    bindModel();
}

void frmAdvancedSettings::bindModel()
{
    // Fills the fields before the text connections below exist, so this first display is not
    // written back to the model.
    showAutoLOD();
    connect(&m_model, &slt::ObjectModel::changed, this, [this](slt::ObjectModel::Change what) {
        if (what == slt::ObjectModel::Change::AutoLOD)
            showReport(parentWidget(), mw::trapErrors("ReadAutoLODinfo", [this](mw::Report &) { showAutoLOD(); }));
    });
    // The field's own text, not the signal's: a field that refuses an edit puts its text back
    // while the edit is still being announced.
    AutoLODField *const fields[2] = {mskAutoLOD0, mskAutoLOD1};
    for (int i = 0; i < 2; ++i) {
        AutoLODField *const field = fields[i];
        connect(field, &QLineEdit::textChanged, this,
                [this, i, field] { m_model.setAutoLODText(i, mw::bytesFromText(field->text())); });
    }
}

void frmAdvancedSettings::showAutoLOD()
{
    AutoLODField *const fields[2] = {mskAutoLOD0, mskAutoLOD1};
    for (int i = 0; i < 2; ++i) {
        const QString text = mw::textFromBytes(m_model.autoLOD(i));
        // A field that shows the text already is left alone. While the user types, the model's
        // change comes back here, and setText would throw the cursor to the end and clear the undo
        // history.
        if (fields[i]->text() != text)
            fields[i]->setText(text);
    }
}

void frmAdvancedSettings::Form_Load()
{
    describeControls(*this, {
        {"mskAutoLOD0", tr("First AutoLOD transition point"),
         tr("AutoLOD#0: where the object changes from LOD 0 to LOD 1")},
        {"mskAutoLOD1", tr("Second AutoLOD transition point"),
         tr("AutoLOD#1: the second transition point of the levels of detail")},
        {"btnUseDefault", tr("Use default transition points"),
         tr("Puts back 0.250 and 0.000")},
        {"OKButton", tr("OK"), tr("Keeps the transition points and closes the dialog")},
    });
    lblAutoLOD0->setBuddy(mskAutoLOD0);
    lblAutoLOD1->setBuddy(mskAutoLOD1);
    CenterFormHorizontally(*this);
    CenterFormVertically(*this);
}

void frmAdvancedSettings::mskAutoLOD_LostFocus(AutoLODField *field)
{
    // The new text reaches the model through textChanged. A text already in normal form raises no
    // textChanged, so merely tabbing through a field changes nothing.
    field->setText(mw::textFromBytes(slt::autoLODFieldText(mw::bytesFromText(field->text()))));
}

void frmAdvancedSettings::btnUseDefault_Click() { UseDefaultAutoLOD(); }

// Hiding also ends exec(): QDialog leaves its modal loop when it is hidden.
void frmAdvancedSettings::OKButton_Click() { hide(); }

void frmAdvancedSettings::showModal()
{
    // The dialog is reused, so without this it would open with the focus where it was left last
    // time. The runner's path sets it again once the window has been activated.
    OKButton->setFocus(Qt::OtherFocusReason);
    if (modalRunner()) {
        show();
        activateWindow();
        OKButton->setFocus(Qt::OtherFocusReason);
        modalRunner()(*this);
        hide();
        return;
    }
    exec();
}

void frmAdvancedSettings::closeEvent(QCloseEvent *event)
{
    // As OK: a field left by this close is rewritten as if the focus had moved to OK.
    if (auto *field = qobject_cast<AutoLODField *>(focusWidget()))
        mskAutoLOD_LostFocus(field);
    // QDialog::closeEvent is not called, as it would go through reject(); the close box takes the
    // same way out as OK.
    OKButton_Click();
    event->accept();
}

void frmAdvancedSettings::keyPressEvent(QKeyEvent *event)
{
    // Escape presses nothing; Enter only the button that has the focus, which answers it itself.
    // A dialog would otherwise press its first button for an Enter typed in a field.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void frmAdvancedSettings::UseDefaultAutoLOD()
{
    // The fields are not touched here: the model's AutoLOD change brings the new texts to them
    // through showAutoLOD.
    showReport(parentWidget(),
               mw::trapErrors("UseDefaultAutoLOD", [this](mw::Report &) { m_model.useDefaultAutoLOD(); }));
}

} // namespace mwui
