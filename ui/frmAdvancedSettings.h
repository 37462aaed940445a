#pragma once
// The Advanced Settings dialog: the two AutoLOD transition points as the texts of its two
// fields, which show and edit the values the object model holds.

#include <QDialog>
#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;

namespace slt {
class ObjectModel;
} // namespace slt

namespace mwui {

class AutoLODField;

class frmAdvancedSettings : public QDialog {
    Q_OBJECT
public:
    // Made hidden by the main window that owns it, on first use (its Form_Load centres it); it
    // lives as long as that window. Its fields show the model's transition points and change them.
    frmAdvancedSettings(slt::ObjectModel &model, QWidget *owner);

    void Form_Load();
    void btnUseDefault_Click();
    void OKButton_Click();

    // Puts the defaults "0.250" and "0.000" into the two fields, through the model, which keeps
    // the values the fields show.
    void UseDefaultAutoLOD();

    // Shows the dialog modally, the focus on OK, and returns once it is hidden.
    void showModal();

    // Runs instead of the modal loop, with the dialog shown; for tests. An empty function
    // brings the real modal loop back.
    using ModalRunner = std::function<void(frmAdvancedSettings &dialog)>;
    static void setModalRunnerForTesting(ModalRunner runner);

protected:
    // The close box works as OK: the dialog hides and keeps both values.
    void closeEvent(QCloseEvent *event) override;
    // Neither button answers Escape, nor Enter typed in a field.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void mskAutoLOD_LostFocus(AutoLODField *field);
    void bindModel();
    void showAutoLOD();

    slt::ObjectModel &m_model;

    // Controls, by their names, which are their object names too: anything outside the dialog
    // finds them by those.
    QGroupBox *Frame1 = nullptr;
    QLabel *lblAutoLOD0 = nullptr;
    AutoLODField *mskAutoLOD0 = nullptr;
    QLabel *lblAutoLOD1 = nullptr;
    AutoLODField *mskAutoLOD1 = nullptr;
    QPushButton *btnUseDefault = nullptr;
    QPushButton *OKButton = nullptr;
};

} // namespace mwui
