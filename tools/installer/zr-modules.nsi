; The installer of the modules for 32-bit SynthEdit: each deliverable as NAME.sep (the DLL
; itself) in the folder the user picks, an uninstaller beside them, and its entry in the
; system's list of programs. Built by the Windows build (tools/installer/CMakeLists.txt):
;
;   makensis -DZR_VERSION=1.0.0 -DZR_FILE_VERSION=1.0.0.0 -DZR_DELIVERABLES=deliverables.nsh \
;            -DZR_OUT=zr-modules-setup.exe zr-modules.nsi
;
; deliverables.nsh defines ZR_FOR_EACH_DELIVERABLE ACTION, which inserts the macro ACTION once
; per deliverable with its name and the path of its DLL.
;
; Nothing fails silently: a folder it cannot use or make, or a file it cannot write or remove, is
; reported (a message box, which /S suppresses, a line on standard error when the caller
; gives one, and the details list) and stops the run with exit code 2.

Unicode true
!include MUI2.nsh
!include LogicLib.nsh
!include "${ZR_DELIVERABLES}"

!define PRODUCT "ZR modules for SynthEdit"
!define PUBLISHER "ZR modules"
!define UNINSTALLER "zr-modules-uninstall.exe"
; HKLM: the default folder is shared by every user of the machine and needs administrator
; rights, so the entry that removes it belongs to the machine, not to one user.
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\zr-modules"

Name "${PRODUCT}"
OutFile "${ZR_OUT}"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
; SynthEdit 1.2 and later, 32-bit, load modules from here; a 32-bit installer reads
; "C:\Program Files (x86)\Common Files" on 64-bit Windows. A reinstall offers the last folder.
InstallDir "$COMMONFILES32\SynthEdit\Modules"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${ZR_FILE_VERSION}"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${ZR_VERSION}"
VIAddVersionKey "FileVersion" "${ZR_VERSION}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${PRODUCT} setup"
VIAddVersionKey "LegalCopyright" "${PUBLISHER}"

!define MUI_DIRECTORYPAGE_TEXT_TOP "The modules go into the folder from which SynthEdit loads \
modules. SynthEdit 1.2 and later (32-bit): the folder below. SynthEdit 1.1: the $\"modules$\" \
folder in SynthEdit's own folder. A 64-bit SynthEdit cannot load these 32-bit modules."
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Report TEXT: the details list, standard error (a silent run has no other voice; a program
; started from Explorer has no standard error, and the line is left out) and a message box.
!macro REPORT_FUNCTION prefix
Function ${prefix}Report
  Exch $0
  Push $1
  DetailPrint "$0"
  System::Call "kernel32::GetStdHandle(i -12) p .r1"
  ${If} $1 P<> 0
  ${AndIf} $1 P<> -1
    FileWrite $1 "$0$\r$\n"
  ${EndIf}
  MessageBox MB_OK|MB_ICONSTOP "$0" /SD IDOK
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro REPORT_FUNCTION ""
!insertmacro REPORT_FUNCTION "un."

!macro STOP text
  Push "${text}"
  Call Report
  SetErrorLevel 2
  Abort
!macroend

; NSIS puts the default folder in place of a /D= folder it cannot use (a relative path, or one
; that passes through a file) without a word: the modules would land where nobody asked.
Function .onInit
  System::Call "kernel32::GetCommandLine() t .r0"
  StrLen $1 $0
  StrCpy $2 0
  ${DoWhile} $2 < $1
    ; NSIS reads the folder as the rest of the line after the first " /D=" (upper case D).
    StrCpy $3 $0 4 $2
    ${If} $3 S== " /D="
      IntOp $2 $2 + 4
      StrCpy $3 $0 "" $2
      ${If} $3 != $INSTDIR
        !insertmacro STOP "Cannot install into $3: it must be a full path whose every part is \
a folder or does not exist yet. Nothing was installed."
      ${EndIf}
      ${Break}
    ${EndIf}
    IntOp $2 $2 + 1
  ${Loop}
FunctionEnd

; A write that fails sets the error flag: with the default AllowSkipFiles, the user's Ignore
; (chosen by itself in a silent run) sets it too, and the installation stops rather than
; leave a module out.
!macro INSTALL_MODULE name dll
  ClearErrors
  File "/oname=${name}.sep" "${dll}"
  ${If} ${Errors}
    !insertmacro STOP "Could not write $INSTDIR\${name}.sep (is SynthEdit running?). The \
installation stopped; the uninstaller removes what it wrote."
  ${EndIf}
!macroend

Section "Modules"
  ; The uninstaller removes the folder only if this installer made it (and only when empty):
  ; it is SynthEdit's, shared with other makers' modules. Only the innermost folder counts.
  StrCpy $1 0
  ${IfNot} ${FileExists} "$INSTDIR\*.*"
    StrCpy $1 1
  ${Else}
    ReadRegStr $2 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $2 == $INSTDIR
      ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "CreatedFolder"
    ${EndIf}
  ${EndIf}
  ClearErrors
  CreateDirectory "$INSTDIR"
  ${If} ${Errors}
  ${OrIfNot} ${FileExists} "$INSTDIR\*.*"
    !insertmacro STOP "Could not make the folder $INSTDIR. Nothing was installed."
  ${EndIf}
  SetOutPath "$INSTDIR"

  ; The uninstaller and its entry come first, so that whatever lands after them can be
  ; removed by the usual way even when a later write fails.
  ClearErrors
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  ${If} ${Errors}
    !insertmacro STOP "Could not write $INSTDIR\${UNINSTALLER}. Nothing was installed."
  ${EndIf}
  ClearErrors
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${ZR_VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "CreatedFolder" "$1"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${If} ${Errors}
    !insertmacro STOP "Could not write the uninstall entry HKLM\${UNINSTALL_KEY}."
  ${EndIf}

  !insertmacro ZR_FOR_EACH_DELIVERABLE INSTALL_MODULE
SectionEnd

; Removes NAME.sep; one that stays (SynthEdit holding it) is reported, and the rest go on.
; Delete can succeed while the file stays (Wine deletes on close and does not report a failure
; there): what counts is whether the file is still there. A folder of that name is not ours.
!macro REMOVE_MODULE name dll
  Delete "$INSTDIR\${name}.sep"
  ${If} ${FileExists} "$INSTDIR\${name}.sep"
  ${AndIfNot} ${FileExists} "$INSTDIR\${name}.sep\*.*"
    Push "Could not remove $INSTDIR\${name}.sep (is SynthEdit running?)."
    Call un.Report
    StrCpy $0 1
  ${EndIf}
!macroend

Section "Uninstall"
  StrCpy $0 0
  !insertmacro ZR_FOR_EACH_DELIVERABLE REMOVE_MODULE
  ${If} $0 <> 0
    ; The entry and the uninstaller stay, for another try.
    SetErrorLevel 2
    Abort
  ${EndIf}
  Delete "$INSTDIR\${UNINSTALLER}"
  ; The entry, and what it says of the folder, are this folder's only if it names it: after an
  ; install elsewhere they are that one's, and this folder stays.
  ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $1 == $INSTDIR
    ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "CreatedFolder"
    ${If} $1 == 1
      RMDir "$INSTDIR"
    ${EndIf}
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ${EndIf}
SectionEnd
