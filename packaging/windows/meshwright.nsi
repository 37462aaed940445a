; The Windows setup program (makensis; made by make-packages.sh, which passes VERSION,
; PACKAGE_DIR with the programs and the lists of files, SIZE_KB and OUTFILE).
;
; Installs for the current user only, so no administrator rights are asked for: the programs in
; %LOCALAPPDATA%\Programs\Meshwright, a Start menu entry, and the .slt file type opening in
; Meshwright with its icon. The uninstaller removes all of that; the program's own settings
; (HKEY_CURRENT_USER\Software\Meshwright) stay, as the user may install it again.
; /S installs or uninstalls silently.
;
; Neither replaces nor removes the files of a running Meshwright (either program): interactive,
; they ask for it to be closed (Retry/Cancel) at the start and again before the files are touched;
; silent, they change nothing and exit with status 2. An interactive Cancel exits with status 1.

; A 64-bit setup for a 64-bit program; it also runs under a wine that runs only 64-bit programs.
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "running.nsh"

!define PRODUCT "Meshwright"
!define PROGID "Meshwright.slt"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Meshwright"
!define CLASSES "Software\Classes"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

!define MUI_ICON "${PACKAGE_DIR}\meshwright.ico"
!define MUI_UNICON "${PACKAGE_DIR}\meshwright.ico"
!define MUI_FINISHPAGE_RUN "$INSTDIR\meshwright.exe"
!define MUI_UNFINISHPAGE_NOAUTOCLOSE
!define MUI_UNCONFIRMPAGE_TEXT_TOP "${PRODUCT} will be removed from your computer: the programs, the Start menu entry and the .slt file type. Your own settings, the folder the file dialogs open in and the recent files (HKEY_CURRENT_USER\Software\${PRODUCT}), stay for when you install it again."

!define MUI_WELCOMEPAGE_TITLE "Welcome to ${PRODUCT} ${VERSION}"
!define MUI_WELCOMEPAGE_TEXT "${PRODUCT} finishes 3D objects stored as SLT files: the texture map, the colour key and a second level of detail.$\r$\n$\r$\nIt is installed for you alone, in a folder of your own, without administrator rights, with a Start menu entry and the .slt file type. If ${PRODUCT} is running, close it before you go on.$\r$\n$\r$\nClick Next to continue."
!insertmacro MUI_PAGE_WELCOME
; The program may have been started while a page was shown: asked again on leaving the last page
; before the files are touched.
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE StayWhileMeshwrightRuns
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE un.StayWhileMeshwrightRuns
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; A running program holds its executable and DLLs open: replacing some of them and not others
; would leave a mixed installation, removing them a half-removed one.
!macro MESHWRIGHT_CLOSED UN ACTION
!insertmacro MESHWRIGHT_RUNNING_CHECK "${UN}"

; Sets $0 to 0 once no Meshwright program runs; to 1 when one still runs and the user chose
; Cancel, or at once in a silent run, where nobody could close it. Changes $0 and $1 only.
Function ${UN}AskToCloseMeshwright
  again:
  Call ${UN}MeshwrightRunning
  ${If} $0 = 1
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Meshwright is running. Close every Meshwright window and every meshwright-cli command, then choose Retry to ${ACTION}.$\n$\nCancel stops here; nothing has been changed." /SD IDCANCEL IDRETRY again
  ${EndIf}
FunctionEnd

; At the start: nothing has been done yet, so a program still running ends the run.
Function ${UN}QuitWhileMeshwrightRuns
  Call ${UN}AskToCloseMeshwright
  ${If} $0 = 1
    ${If} ${Silent}
      SetErrorLevel 2
    ${Else}
      SetErrorLevel 1
    ${EndIf}
    Quit
  ${EndIf}
FunctionEnd

; Leaving the last page before the files: Cancel stays on the page.
Function ${UN}StayWhileMeshwrightRuns
  Call ${UN}AskToCloseMeshwright
  ${If} $0 = 1
    Abort
  ${EndIf}
FunctionEnd
!macroend
!insertmacro MESHWRIGHT_CLOSED "" "go on with the setup"
!insertmacro MESHWRIGHT_CLOSED "un." "go on with the removal"

Function .onInit
  SetShellVarContext current
  Call QuitWhileMeshwrightRuns
FunctionEnd

Function un.onInit
  SetShellVarContext current
  Call un.QuitWhileMeshwrightRuns
FunctionEnd

; Explorer shows a changed file type only once it is told.
!macro NotifyShell
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
!macroend

Section "Meshwright"
  SetOutPath "$INSTDIR"
  !include "${PACKAGE_DIR}\install-files.nsh"
  File "/oname=meshwright.ico" "${PACKAGE_DIR}\meshwright.ico"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\meshwright.exe" "" "$INSTDIR\meshwright.ico" 0

  ; The file type. The extension is only claimed; if another program takes it later, the
  ; uninstaller leaves that program's claim alone.
  WriteRegStr HKCU "${CLASSES}\${PROGID}" "" "SLT 3D object"
  WriteRegStr HKCU "${CLASSES}\${PROGID}\DefaultIcon" "" "$INSTDIR\meshwright.ico,0"
  WriteRegStr HKCU "${CLASSES}\${PROGID}\shell\open\command" "" '"$INSTDIR\meshwright.exe" "%1"'
  WriteRegStr HKCU "${CLASSES}\.slt" "" "${PROGID}"
  WriteRegStr HKCU "${CLASSES}\.slt\OpenWithProgids" "${PROGID}" ""
  !insertmacro NotifyShell

  ; Apps & features lists the program and starts its uninstaller.
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "the Meshwright authors"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\meshwright.ico"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"

  ReadRegStr $0 HKCU "${CLASSES}\.slt" ""
  ${If} $0 == "${PROGID}"
    DeleteRegValue HKCU "${CLASSES}\.slt" ""
  ${EndIf}
  DeleteRegValue HKCU "${CLASSES}\.slt\OpenWithProgids" "${PROGID}"
  DeleteRegKey /ifempty HKCU "${CLASSES}\.slt\OpenWithProgids"
  DeleteRegKey /ifempty HKCU "${CLASSES}\.slt"
  DeleteRegKey HKCU "${CLASSES}\${PROGID}"
  !insertmacro NotifyShell

  ; Only what the setup put there: a folder the user chose may hold other files.
  !include "${PACKAGE_DIR}\uninstall-files.nsh"
  Delete "$INSTDIR\meshwright.ico"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; Made by the setup when no program had made it before; removed only when empty.
  RMDir "$LOCALAPPDATA\Programs"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; Parents the setup may have made on a fresh system; kept whenever anything else is in them.
  DeleteRegKey /ifempty HKCU "Software\Microsoft\Windows\CurrentVersion\Uninstall"
  DeleteRegKey /ifempty HKCU "${CLASSES}"
SectionEnd
