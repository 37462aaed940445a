; Whether a Meshwright program runs: both programs hold the named mutex below for as long as they
; run (mw::markRunning in platform/ProcessWindows.cpp, with the same name), in the session's
; namespace. Included by meshwright.nsi, and by test-setup.sh for its probe.

!define MESHWRIGHT_RUNNING_MUTEX "Meshwright.Running"

; !insertmacro MESHWRIGHT_RUNNING_CHECK "" (or "un." for the uninstaller) makes the function
; [un.]MeshwrightRunning, which sets $0 to 1 while a Meshwright program runs and to 0 otherwise;
; it changes $0 and $1 only.
!macro MESHWRIGHT_RUNNING_CHECK UN
Function ${UN}MeshwrightRunning
  ; SYNCHRONIZE access is all that opening needs; the mutex is never waited for.
  System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${MESHWRIGHT_RUNNING_MUTEX}") p .r0 ?e'
  Pop $1
  ${If} $0 != 0
    System::Call 'kernel32::CloseHandle(p r0)'
    StrCpy $0 1
  ${ElseIf} $1 = 5
    ; ERROR_ACCESS_DENIED: it exists, made by a program this one may not open.
    StrCpy $0 1
  ${Else}
    StrCpy $0 0
  ${EndIf}
FunctionEnd
!macroend
