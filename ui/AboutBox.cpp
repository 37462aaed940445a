#include "ui/AboutBox.h"

#include "ui/Centering.h"
#include "desktop/SettingsStore.h"
#include "mw_version.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtGlobal>

namespace mwui {

namespace {

AboutBox::ModalRunner &modalRunner()
{
    // Made on first use and shared by the setter and showModal; it starts empty, which showModal
    // takes as no runner.
    static AboutBox::ModalRunner runner;
    return runner;
}

QLabel *line(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    // Plain text keeps characters such as < or & in a path from being read as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// Stays in force for later boxes; an empty runner brings back the normal exec.
void AboutBox::setModalRunnerForTesting(ModalRunner runner) { modalRunner() = std::move(runner); }

AboutBox::AboutBox(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    const QString program = QString::fromLatin1(mw::ApplicationTitle);
    setObjectName(QStringLiteral("AboutBox"));
    setModal(true);
    setWindowTitle(tr("About %1").arg(program));

    lblProgram = line(this, "lblProgram", program);
    QFont big = lblProgram->font();
    // A 10-point font becomes 15 points.
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    lblProgram->setFont(big);
    lblVersion = line(this, "lblVersion", tr("Version %1").arg(QStringLiteral(MW_VERSION_TEXT)));
    lblLicence = line(this, "lblLicence", tr("Copyright 2026 the Meshwright authors. All rights reserved."));
    // The Qt found at run time may be newer than the one the program was built with.
    lblQtVersion = line(this, "lblQtVersion",
                        tr("Qt %1 (built with Qt %2)").arg(QString::fromLatin1(qVersion()),
                                                            QStringLiteral(QT_VERSION_STR)));
    const QString store = mw::settingsLocation(mw::HKEY_CURRENT_USER_ROOT, mw::settingsKeyPath(program));
    lblSettings = line(this, "lblSettings", tr("Settings are kept in:\n%1").arg(QDir::toNativeSeparators(store)));
    lblSettings->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    btnOK = buttons->button(QDialogButtonBox::Ok);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setText(tr("OK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    // Holds the box at the layout's size hint, so a longer settings path widens it and the user
    // cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(lblProgram);
    layout->addWidget(lblVersion);
    layout->addSpacing(layout->spacing() * 2);
    layout->addWidget(lblLicence);
    layout->addWidget(lblQtVersion);
    layout->addWidget(lblSettings);
    layout->addSpacing(layout->spacing() * 2);
    layout->addWidget(buttons);
}

void AboutBox::showModal(QWidget *owner)
{
    AboutBox box(owner);
    // Before it is shown the box has no laid-out size yet, so this comes ahead of the centring.
    box.adjustSize();
    CenterFormHorizontally(box);
    CenterFormVertically(box);
    box.btnOK->setFocus(Qt::OtherFocusReason);
    if (modalRunner()) {
        box.show();
        box.activateWindow();
        // The box lives on the stack: the runner must not keep the reference after it returns.
        modalRunner()(box);
        box.hide();
        return;
    }
    box.exec();
}

} // namespace mwui
