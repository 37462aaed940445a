#pragma once
// The main window: the whole work flow of the program, and out of sight its two documents.

#include "desktop/HelpLauncher.h"
#include "format/LineList.h"
#include "ui/MessageBox.h"
#include "object/ObjectModel.h"
#include "desktop/SettingsStore.h"

#include <QWidget>

#include <utility>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSlider;

namespace mwui {

class CommonDialog;
class DigitField;
class frmAdvancedSettings;
class SpinBar;
class StatusLine;
class ChecksWindow;
class ObjectsWindow;
class TextureView;
class TwoWayCheckBox;

class frmMeshwright : public QWidget {
    Q_OBJECT
    // First, so that the references to its documents below are bound to a model already made.
    slt::ObjectModel m_model;

public:
    // Loading the window runs Form_Load: centred, colour key 128, 128, 128. The file dialogs
    // open in defaultFolder and store every confirmed choice's folder there.
    explicit frmMeshwright(mw::DefaultFolder &defaultFolder = mw::DefaultFolder::forProcess(),
                           QWidget *parent = nullptr);
    ~frmMeshwright() override;

    // The object being finished, and its documents: the LOD 0 source whole, the LOD 1 source
    // from its "[LOD 0]" line on.
    slt::ObjectModel &model() { return m_model; }
    const slt::LineDocument &lstDataLOD0;
    const slt::LineDocument &lstDataLOD1;

    // Opens a file as the LOD 0 source through the checks of Browse, as for a file named at
    // start or dropped on the window; its folder becomes the default folder.
    void openFile(const QString &path);
    // A path named at start or dropped on the window: a folder, or a batch manifest (.csv,
    // .jsonl), lists its objects in the Objects window; anything else opens as openFile does.
    void openNamed(const QString &path);

    // The folder of the TGA last picked with Browse or dropped in this run; "" for none.
    QString browsedTextureFolder() const { return m_browsedTextureFolder; }

    // Event handlers.
    void Form_Load();
    void Form_QueryUnload();
    void btnExit_Click();
    void btnBrowseLOD0_Click();
    void chkAddLOD1_Click();
    void btnBrowseLOD1_Click();
    void btnSaveAs_Click();
    void btnBrowseTextureMap_Click();
    void btnAdvancedSettings_Click();
    void btnViewHelp_Click();

    // The colour key editor.
    void chkAddColorKey_Click();
    void mskColorKey_Change(int channel);
    void vscrlColorKey_Change(int channel);
    void sldColorKey_Scroll(int channel);
    // Program-side slider setting; the slider's own handler answers only the user.
    void setSliderValue(int channel, int value);
    // The swatch: the colour of the three spin bars.
    void paintColorKeySwatch();

    // The Advanced Settings dialog, made hidden on first use; it lives as long as the window.
    frmAdvancedSettings &advancedSettings();

    // The texture the TextureMap field names, with the colour key applied; Ctrl+T shows it.
    TextureView *textureView() const { return m_textureView; }
    void showTextureView();
    // The checks before saving, refreshed as values change; Ctrl+K shows them.
    ChecksWindow *checksWindow() const { return m_checks; }
    void showChecks();
    // A texel's colour as the colour key, through the same path as typing the three channels.
    void pickColorKey(int r, int g, int b);

    // The Objects window, where a whole folder of objects is finished at once; made hidden on
    // first use, it lives as long as this window.
    ObjectsWindow &objectsWindow();
    // Ctrl+Shift+O and the context menu: shows it; while it lists nothing, it asks for a folder
    // at once, as its Open Folder does.
    void showObjects();
    // A folder's objects, or a manifest's rows, in the Objects window, which is shown.
    void openObjects(const QString &path);
    // A row of the Objects window opened here to be finished by hand: its sources and values
    // carried out by the model as a script's request is, nothing written; what is refused is
    // shown as every other message.
    void openRequest(const slt::Request &request);

    // Where the help page is looked for and how it is opened; for tests. An empty folder
    // means the executable's own folder, an empty opener the desktop's default program.
    static void setHelpForTesting(const QString &folder, mw::FileOpener opener);

signals:
    // Exit and every way of closing the window: the program is to end now.
    void quitRequested();
    // Ctrl+T or the window's context menu.
    void textureViewRequested();
    // Ctrl+K or the window's context menu.
    void checksRequested();
    // Ctrl+Shift+O or the window's context menu.
    void objectsRequested();
    void textureFolderChanged(const QString &folder);

protected:
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    // An SLT file dropped opens as LOD 0, or on the LOD 1 frame is added as LOD 1 (refused, with
    // the reason, where none can be added); a TGA file sets the texture map name; a folder or a
    // manifest opens in the Objects window.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void buildControls();
    void setTabOrder();
    void setColorKeyRowEnabled(bool enabled);
    // The LOD 1 file the user picked, once it passed its check; "" for a cancel or a refusal.
    QString chooseLOD1Source();

    void bindColorKeyChannels();
    void addStandardKeys();
    void bindTextureView();
    void bindChecks();
    // The window follows the model: each step it takes shows in the controls, each change of a
    // control raising its handlers as the user's own would.
    void bindModel();
    void showModel(slt::ObjectModel::Change what);
    // The procedure an error while showing a step is reported for.
    const char *procedureShowing(slt::ObjectModel::Change what) const;
    // The fields of the plain keywords, each made, placed and described from its row.
    void buildPlainFields();
    void buildPlainCaptions();
    // Shows the model's value of the field's keyword, and sets it from what is typed.
    void bindPlainFields();
    // The field that shows the keyword's value.
    QLineEdit *plainField(const char *keyword) const;
    void openLOD0Source(const QString &path);
    // The context menu's recent LOD 0 sources, with a way to clear them, and the About box.
    void addRecentFilesAndAbout(QMenu &menu);
    // A recent entry chosen: opened as a dropped file is; one whose file is gone is taken off
    // the list, with a message.
    void openRecentFile(const QString &path);
    // A file dropped, once the drop is over: a TGA file as the texture map, an SLT file as LOD 1
    // when dropped on its frame (refused there where none can be added), else as LOD 0.
    void openDropped(bool texture, const QString &path, bool onLOD1);
    void useTextureFile(const QString &path);
    bool canTakeLOD1() const;
    // The program ends: a build of the Objects window stops as its Cancel stops it, the rows
    // being published finished, before the process goes.
    void endObjectsWork();
    // Runs a handler that Qt calls; a run-time error is reported, never thrown into Qt.
    template <class Handler>
    void guarded(const char *name, Handler &&handler)
    {
        showReport(this, mw::trapErrors(name, [&](mw::Report &) { handler(); }), m_droppedFile);
    }

    // Controls, by their names, which are their object names too: anything outside the window
    // finds them by those.
    QPushButton *btnViewHelp = nullptr;
    QCheckBox *chkAddColorKey = nullptr;
    TwoWayCheckBox *chkAddLOD1 = nullptr;
    QPushButton *btnAdvancedSettings = nullptr;
    QGroupBox *Frame4 = nullptr;
    QPushButton *btnBrowseLOD1 = nullptr;
    QLineEdit *txtFilePathLOD1 = nullptr;
    QPushButton *btnExit = nullptr;
    QPushButton *btnSaveAs = nullptr;
    QGroupBox *Frame3 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label1 = nullptr;
    QGroupBox *Frame1 = nullptr;
    QLineEdit *txtFilePathLOD0 = nullptr;
    QPushButton *btnBrowseLOD0 = nullptr;
    CommonDialog *CommonDialog1 = nullptr;
    QGroupBox *Frame2 = nullptr;
    QSlider *sldColorKey[3] = {};
    SpinBar *vscrlColorKey[3] = {};
    QPushButton *btnBrowseTextureMap = nullptr;
    DigitField *mskColorKey[3] = {};
    QLabel *lblShowColor = nullptr;
    QLabel *lblNumberOfLOD = nullptr;
    QLabel *lblLODnum = nullptr;
    QLabel *lblColorKey = nullptr;
    QLabel *lblR = nullptr;
    QLabel *lblG = nullptr;
    QLabel *lblB = nullptr;
    // Beside the credit line: what the last save did, for a few seconds.
    StatusLine *lblSaveStatus = nullptr;

    mw::DefaultFolder &m_defaultFolder;
    mw::RecentFiles m_recentFiles;
    int m_programSetsSlider = 0;
    QString m_droppedLOD1;
    QString m_droppedFile; // while a dropped or recent file is opened: its path, for the messages
    TextureView *m_textureView = nullptr;
    ChecksWindow *m_checks = nullptr;
    frmAdvancedSettings *m_advancedSettings = nullptr;
    ObjectsWindow *m_objects = nullptr;
    QString m_browsedTextureFolder;
    struct PlainField {
        const slt::PlainKeyword *row;
        QLineEdit *field;
        QLabel *caption; // nullptr where the row has none
    };
    std::vector<PlainField> m_plainFields;
};


} // namespace mwui
