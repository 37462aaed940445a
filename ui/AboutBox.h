#pragma once
// The About box: the program's version and licence, the Qt it runs on, and where its settings
// are kept.

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

namespace mwui {

class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget *owner);

    // Shows a box owned by owner, modally and centred on the screen, and returns once it is
    // closed.
    static void showModal(QWidget *owner);

    // Runs instead of the modal loop, with the box shown; for tests. An empty function brings
    // the real modal loop back.
    using ModalRunner = std::function<void(AboutBox &box)>;
    static void setModalRunnerForTesting(ModalRunner runner);

private:
    // Controls, by their names, which are their object names too: anything outside the box
    // finds them by those.
    QLabel *lblProgram = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblLicence = nullptr;
    QLabel *lblQtVersion = nullptr;
    QLabel *lblSettings = nullptr;
    QPushButton *btnOK = nullptr;
};

} // namespace mwui
