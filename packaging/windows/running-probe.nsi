; For test-setup.sh: exits with status 0 while a Meshwright program runs and 1 otherwise, by the
; setup's own check (running.nsh). makensis -DOUTFILE=probe.exe running-probe.nsi
Target amd64-unicode
RequestExecutionLevel user
SilentInstall silent
OutFile "${OUTFILE}"

!include "LogicLib.nsh"
!include "running.nsh"
!insertmacro MESHWRIGHT_RUNNING_CHECK ""

Function .onInit
  Call MeshwrightRunning
  ${If} $0 = 1
    SetErrorLevel 0
  ${Else}
    SetErrorLevel 1
  ${EndIf}
  Quit
FunctionEnd

Section
SectionEnd
