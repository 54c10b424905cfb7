; The installer of the modules for SynthEdit, one 32-bit program for both kinds of Windows:
; each deliverable as NAME.sep (the 32-bit library) in the folder the user picks, and on 64-bit
; Windows also as NAME.sem (the 64-bit library) in 64-bit SynthEdit's own folder, an
; uninstaller beside the .sep files, and its entry in the system's list of programs. Built by the
; Windows build (tools/installer/CMakeLists.txt):
;
;   makensis -DZR_VERSION=1.0.0 -DZR_FILE_VERSION=1.0.0.0 -DZR_DELIVERABLES=deliverables.nsh \
;            -DZR_OUT=zr-modules-setup.exe zr-modules.nsi
;
; deliverables.nsh defines ZR_FOR_EACH_DELIVERABLE ACTION, which inserts the macro ACTION once
; per deliverable with its name, the paths of its two stripped libraries (.sep and .sem) and of
; the help page its .sem's description names (zr_NAME.htm, which 64-bit SynthEdit looks up in the
; help folder of its modules folder).
;
; Never both kinds in one folder: a host that finds a module in two libraries finds it twice.
;
; Nothing fails silently: a folder it cannot use or make, an argument it does not know, or a file
; it cannot write or remove, is reported (a message box, which /S suppresses, a line on standard
; error when the caller gives one, and the details list) and stops the run with exit code 2.
;
; The uninstaller, run in place with _?=FOLDER (the entry's QuietUninstallString), does its work
; itself and returns when done, with its real result. A running program cannot remove its own
; file, so it then starts a copy of itself from the temporary folder (internal switches
; /ZR-AFTER=HANDLE /ZR-UP=LEVELS) that waits for it to end and removes its file and the empty
; folders the installer made. Run without _?= (the entry's UninstallString), NSIS runs such a
; copy at once and returns before it is done.

Unicode true
!include MUI2.nsh
!include LogicLib.nsh
!include x64.nsh
!include "${ZR_DELIVERABLES}"

!define PRODUCT "ZR modules for SynthEdit"
!define PUBLISHER "ZR modules"
!define UNINSTALLER "zr-modules-uninstall.exe"
; HKLM: the default folders are shared by every user of the machine and need administrator
; rights, so the entry that removes them belongs to the machine, not to one user.
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\zr-modules"
; For each folder it installed into, the number of folder levels the installer made there (from
; the modules folder up; 0: none), the value's name being the folder: the uninstaller of each
; folder removes those, once empty, also after an install elsewhere took the entry.
!define PRODUCT_KEY "Software\zr-modules"
!define FOLDERS_KEY "${PRODUCT_KEY}\CreatedFolders"
; The folder each bitness of SynthEdit reads add-on modules from, under its Common Files.
!define HOST_FOLDER "SynthEdit\Modules"

Name "${PRODUCT}"
OutFile "${ZR_OUT}"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
; SynthEdit 1.2 and later, 32-bit, load modules from here; a 32-bit installer reads
; "C:\Program Files (x86)\Common Files" on 64-bit Windows. A reinstall offers the last folder.
InstallDir "$COMMONFILES32\${HOST_FOLDER}"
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

; The 64-bit modules' folder ("" on 32-bit Windows, and in the uninstaller when the entry is not
; this folder's), the folder levels the installer made above and at each modules folder (0: it
; made none), the files the uninstaller could not remove, the directory page's text, and the
; helper's switches.
Var Folder64
Var Made32
Var Made64
Var MadeHelp
Var Stayed
Var DirectoryText
Var AfterHandle
Var AfterLevels
Var UndoFolder
Var UndoLevels

!define MUI_DIRECTORYPAGE_TEXT_TOP "$DirectoryText"
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE DirectoryLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "The modules are installed. Restart SynthEdit: it looks for new \
modules when it starts. 64-bit SynthEdit lists them in its menu folder $\"ZR Modules$\"; if one \
is missing there, make SynthEdit rescan its modules."
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

!macro STOP text
  Push "${text}"
  !ifdef __UNINSTALL__
    Call un.Report
  !else
    Call Report
  !endif
  SetErrorLevel 2
  Abort
!macroend

; The functions both programs use, once each with the prefix "" and once with "un.".
!macro SHARED_FUNCTIONS prefix
; Report TEXT: the details list, standard error (a silent run has no other voice; a program
; started from Explorer has no standard error, and the line is left out) and a message box.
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

; TEXT CHAR -> the first index of CHAR in TEXT (letters in either case), or -1.
Function ${prefix}IndexOf
  Exch $1
  Exch
  Exch $0
  Push $2
  Push $3
  Push $4
  StrLen $3 $0
  StrCpy $2 0
  ${Do}
    ${If} $2 >= $3
      StrCpy $2 -1
      ${Break}
    ${EndIf}
    StrCpy $4 $0 1 $2
    ${IfThen} $4 == $1 ${|} ${Break} ${|}
    IntOp $2 $2 + 1
  ${Loop}
  StrCpy $0 $2
  Pop $4
  Pop $3
  Pop $2
  Exch $0
  Exch
  Pop $1
FunctionEnd

; TEXT -> TEXT without the spaces at its start and its end.
Function ${prefix}Trim
  Exch $0
  Push $1
  ${Do}
    StrCpy $1 $0 1
    ${IfThen} $1 S!= " " ${|} ${Break} ${|}
    StrCpy $0 $0 "" 1
  ${Loop}
  ${Do}
    StrCpy $1 $0 "" -1
    ${IfThen} $1 S!= " " ${|} ${Break} ${|}
    StrCpy $0 $0 -1
  ${Loop}
  Pop $1
  Exch $0
FunctionEnd

; -> the command line after the program's name, as Windows gave it (NSIS's $CMDLINE lacks what
; follows /D=, and NSIS reads only an upper-case /S and /D=).
Function ${prefix}Arguments
  Push $0
  Push $1
  System::Call "kernel32::GetCommandLineW() w .r0"
  StrCpy $1 $0 1
  ${If} $1 S== '"'
    StrCpy $0 $0 "" 1
    Push $0
    Push '"'
  ${Else}
    Push $0
    Push " "
  ${EndIf}
  Call ${prefix}IndexOf
  Pop $1
  ${If} $1 < 0
    StrCpy $0 ""
  ${Else}
    IntOp $1 $1 + 1
    StrCpy $0 $0 "" $1
  ${EndIf}
  Pop $1
  Exch $0
FunctionEnd

; LINE (no space at its start, not empty) -> the next argument, then the rest of the line. An
; argument in quotes runs to the closing quote; /D= and _?= take the rest of the line, as NSIS
; reads them.
Function ${prefix}NextArgument
  Exch $0
  Push $1
  Push $2
  StrCpy $1 $0 1
  StrCpy $2 $0 3
  ${If} $1 S== '"'
    StrCpy $0 $0 "" 1
    Push $0
    Push '"'
  ${ElseIf} $2 == "/D="
  ${OrIf} $2 == "_?="
    StrCpy $1 ""
    Goto done
  ${Else}
    Push $0
    Push " "
  ${EndIf}
  Call ${prefix}IndexOf
  Pop $2
  ${If} $2 < 0
    StrCpy $1 ""
  ${Else}
    IntOp $2 $2 + 1
    StrCpy $1 $0 "" $2
    IntOp $2 $2 - 1
    StrCpy $0 $0 $2
  ${EndIf}
  done:
  Push $1
  Call ${prefix}Trim
  Pop $1
  ; The stack ends with the rest under the argument.
  Pop $2
  Exch $1
  Exch
  Exch $0
FunctionEnd

; FOLDER LEVELS -> removes FOLDER and the folders above it, LEVELS in all, each only when empty:
; the first one that holds anything stays, and so do the folders above it.
Function ${prefix}RemoveFolders
  Exch $1
  Exch
  Exch $0
  Push $2
  ${DoWhile} $1 > 0
    RMDir "$0"
    ${IfThen} ${FileExists} "$0\*.*" ${|} ${Break} ${|}
    Push $0
    Push "\"
    Call ${prefix}LastIndexOf
    Pop $2
    ${IfThen} $2 < 0 ${|} ${Break} ${|}
    StrCpy $0 $0 $2
    IntOp $1 $1 - 1
  ${Loop}
  Pop $2
  Pop $0
  Pop $1
FunctionEnd

; TEXT CHAR -> the last index of CHAR in TEXT, or -1.
Function ${prefix}LastIndexOf
  Exch $1
  Exch
  Exch $0
  Push $2
  Push $3
  StrLen $2 $0
  ${Do}
    IntOp $2 $2 - 1
    ${IfThen} $2 < 0 ${|} ${Break} ${|}
    StrCpy $3 $0 1 $2
    ${IfThen} $3 S== $1 ${|} ${Break} ${|}
  ${Loop}
  StrCpy $0 $2
  Pop $3
  Pop $2
  Exch $0
  Exch
  Pop $1
FunctionEnd

; FOLDER -> FOLDER without the backslashes at its end (a drive's root keeps its own).
Function ${prefix}StripTrailingSlashes
  Exch $0
  Push $1
  ${Do}
    StrCpy $1 $0 "" -1
    ${IfThen} $1 S!= "\" ${|} ${Break} ${|}
    StrLen $1 $0
    ${IfThen} $1 <= 3 ${|} ${Break} ${|}
    StrCpy $0 $0 -1
  ${Loop}
  Pop $1
  Exch $0
FunctionEnd
!macroend
!insertmacro SHARED_FUNCTIONS ""
!insertmacro SHARED_FUNCTIONS "un."

; CODE -> the system's text for the Windows error CODE, without its line end.
Function SystemErrorText
  Exch $2
  Push $1
  Push $0
  System::Call "kernel32::FormatMessageW(i 0x1200, p 0, i r2, i 0, w .r1, i ${NSIS_MAX_STRLEN}, p 0) i .r0"
  ${If} $0 = 0
    StrCpy $1 "Windows error $2"
  ${EndIf}
  ${Do}
    StrCpy $0 $1 "" -1
    ${If} $0 S== "$\n"
    ${OrIf} $0 S== "$\r"
    ${OrIf} $0 S== " "
    ${OrIf} $0 S== "."
      StrCpy $1 $1 -1
    ${Else}
      ${Break}
    ${EndIf}
  ${Loop}
  StrCpy $2 $1
  Pop $0
  Pop $1
  Exch $2
FunctionEnd

; TEXT (as the user wrote it) -> the folder it means, then the fault ("" when there is none),
; which names the cause. A user's forward slashes, a trailing separator, quotes around the whole
; and "." or ".." parts are taken as meant; a relative path, a drive's root and a character no
; file name may hold are refused, never replaced by another folder.
Function NormalizeFolder
  Exch $0
  Push $1
  Push $2
  Push $3
  Push $0
  Call Trim
  Pop $0
  StrCpy $1 $0 1
  StrCpy $2 $0 "" -1
  StrLen $3 $0
  ${If} $1 S== '"'
  ${AndIf} $2 S== '"'
  ${AndIf} $3 >= 2
    StrCpy $0 $0 -1 1
    Push $0
    Call Trim
    Pop $0
  ${EndIf}
  StrCpy $1 ""
  ${If} $0 == ""
    StrCpy $1 "no folder is given"
    Goto done
  ${EndIf}
  ; Forward slashes are backslashes (as Windows itself reads them).
  StrCpy $2 0
  StrCpy $3 ""
  ${Do}
    StrCpy $1 $0 1 $2
    ${IfThen} $1 == "" ${|} ${Break} ${|}
    ${IfThen} $1 S== "/" ${|} StrCpy $1 "\" ${|}
    StrCpy $3 "$3$1"
    IntOp $2 $2 + 1
  ${Loop}
  StrCpy $0 $3
  StrCpy $1 ""
  ; A full path: a drive letter, a colon and a backslash, or \\server\share\.
  StrCpy $2 $0 2
  ${If} $2 S== "\\"
    StrCpy $2 2
  ${Else}
    StrCpy $2 $0 1
    Push "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    Push $2
    Call IndexOf
    Pop $2
    StrCpy $3 $0 2 1
    ${If} $2 < 0
    ${OrIf} $3 S!= ":\"
      StrCpy $1 "it is not a full path (give the drive too, as C:\Folder)"
      Goto done
    ${EndIf}
    StrCpy $2 3
  ${EndIf}
  ; No character that no file name may hold, after the root.
  ${Do}
    StrCpy $3 $0 1 $2
    ${IfThen} $3 == "" ${|} ${Break} ${|}
    Push '<>:"|?*'
    Push $3
    Call IndexOf
    Pop $1
    ${If} $1 >= 0
      StrCpy $1 "a folder's name cannot hold the character $3"
      Goto done
    ${EndIf}
    IntOp $2 $2 + 1
  ${Loop}
  StrCpy $1 ""
  ; The system's full form: "." and ".." parts resolved, doubled separators made single.
  System::Call "kernel32::GetFullPathNameW(w r0, i ${NSIS_MAX_STRLEN}, w .r2, p 0) i .r3"
  ${If} $3 = 0
  ${OrIf} $3 >= ${NSIS_MAX_STRLEN}
    StrCpy $1 "the path is too long"
    Goto done
  ${EndIf}
  Push $2
  Call StripTrailingSlashes
  Pop $0
  ; The root of a drive or a share is no folder for modules.
  StrCpy $2 $0 2
  ${If} $2 S== "\\"
    StrCpy $2 $0 "" 2
    Push $2
    Push "\"
    Call IndexOf
    Pop $3
    IntOp $3 $3 + 1
    StrCpy $2 $2 "" $3
    Push $2
    Push "\"
    Call IndexOf
    Pop $3
    ${If} $3 < 0
      StrCpy $1 "it is the root of a share (give a folder in it)"
    ${EndIf}
  ${Else}
    StrLen $2 $0
    ${If} $2 <= 3
      StrCpy $1 "it is the root of a drive (give a folder in it)"
    ${EndIf}
  ${EndIf}
  done:
  Pop $3
  Pop $2
  Exch $1
  Exch
  Exch $0
  Exch
FunctionEnd

; FOLDER -> why the 32-bit modules cannot go there ("" when they can): on 64-bit Windows not
; into 64-bit SynthEdit's folder nor a folder inside it, which it reads too.
Function Clash64
  Exch $0
  Push $1
  Push $2
  StrCpy $1 ""
  ${If} $Folder64 != ""
    StrLen $2 $Folder64
    StrCpy $1 $0 $2
    StrCpy $2 $0 1 $2
    ${If} $1 == $Folder64
    ${AndIf} "$2" S== ""
      StrCpy $2 "\"
    ${EndIf}
    ${If} $1 == $Folder64
    ${AndIf} $2 S== "\"
      StrCpy $1 "it is 64-bit SynthEdit's folder $Folder64 (or inside it), which gets the 64-bit \
modules, and a host that finds both kinds finds every module twice (give 32-bit SynthEdit's \
folder, as $COMMONFILES32\${HOST_FOLDER})"
    ${Else}
      StrCpy $1 ""
    ${EndIf}
  ${EndIf}
  StrCpy $0 $1
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

; FOLDER -> the number of folder levels made (0 when it was there), making every missing one
; from the top down; a file in the way, or a folder Windows does not make, stops the run with
; the cause, after removing the $UndoLevels folder levels made at $UndoFolder before.
Function MakeFolders
  Exch $0
  Push $1
  Push $2
  Push $3
  StrCpy $3 0
  ${Do}
    ; The topmost missing folder on the way to FOLDER.
    StrCpy $1 $0
    StrCpy $2 ""
    ${Do}
      ${IfThen} ${FileExists} "$1\*.*" ${|} ${Break} ${|}
      ${If} ${FileExists} "$1"
        Call UndoFolders
        !insertmacro STOP "Cannot install into $0: $1 is a file, not a folder. Nothing was \
installed."
      ${EndIf}
      StrCpy $2 $1
      Push $1
      Push "\"
      Call LastIndexOf
      Exch $2
      ${If} $2 < 0
        Pop $2
        ${Break}
      ${EndIf}
      StrCpy $1 $1 $2
      Pop $2
    ${Loop}
    ${IfThen} $2 == "" ${|} ${Break} ${|}
    System::Call "kernel32::CreateDirectoryW(w r2, p 0) i .r1 ?e"
    Pop $1
    ${IfNot} ${FileExists} "$2\*.*"
      Push $1
      Call SystemErrorText
      Pop $1
      Call UndoFolders
      !insertmacro STOP "Could not make the folder $2: $1. Nothing was installed."
    ${EndIf}
    IntOp $3 $3 + 1
  ${Loop}
  StrCpy $0 $3
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

Function UndoFolders
  ${If} $UndoFolder != ""
    Push $UndoFolder
    Push $UndoLevels
    Call RemoveFolders
  ${EndIf}
FunctionEnd

Function .onInit
  ${If} ${RunningX64}
    StrCpy $Folder64 "$COMMONFILES64\${HOST_FOLDER}"
    StrCpy $DirectoryText "The 64-bit modules (.sem, for 64-bit SynthEdit 1.4 and later) go \
into $Folder64, the folder it reads. The 32-bit modules (.sep, for 32-bit SynthEdit) go into the \
folder below: SynthEdit 1.2 and later reads the one offered, SynthEdit 1.1 the $\"modules$\" \
folder in its own folder."
  ${Else}
    StrCpy $DirectoryText "The modules (.sep, for 32-bit SynthEdit) go into the folder below: \
SynthEdit 1.2 and later reads the one offered, SynthEdit 1.1 the $\"modules$\" folder in its \
own folder."
  ${EndIf}

  ; The arguments, read in any case: /S, /NCRC and /D=FOLDER (last); any other is refused.
  Call Arguments
  Pop $R9
  StrCpy $R6 ""
  ${Do}
    Push $R9
    Call Trim
    Pop $R9
    ${IfThen} $R9 == "" ${|} ${Break} ${|}
    Push $R9
    Call NextArgument
    Pop $R8
    Pop $R9
    StrCpy $R7 $R8 3
    ${If} $R7 == "/D="
      StrCpy $R8 $R8 "" 3
      Push $R8
      Call NormalizeFolder
      Pop $R5
      Pop $R7
      ${If} $R5 == ""
        Push $R7
        Call Clash64
        Pop $R5
      ${EndIf}
      ; No name ends in a space, so " /" is a switch put after /D=, which takes the rest.
      StrCpy $R4 0
      ${Do}
        StrCpy $R3 $R8 2 $R4
        ${IfThen} $R3 == "" ${|} ${Break} ${|}
        ${If} $R3 S== " /"
        ${AndIf} $R5 == ""
          StrCpy $R5 "/D= must come last: all that follows it is the folder, and a switch after it is \
not read"
        ${EndIf}
        IntOp $R4 $R4 + 1
      ${Loop}
      ${If} $R5 != ""
      ${AndIf} $R6 == ""
        StrCpy $R6 "Cannot install into $R8: $R5. Nothing was installed."
      ${EndIf}
      StrCpy $INSTDIR $R7
    ${ElseIf} $R8 == "/S"
      SetSilent silent
    ${ElseIf} $R8 != "/NCRC"
    ${AndIf} $R6 == ""
      StrCpy $R6 "Unknown argument $R8: the installer takes /S (no questions) and /D=FOLDER \
(the 32-bit modules' folder, last). Nothing was installed."
    ${EndIf}
  ${Loop}
  ${If} $R6 != ""
    !insertmacro STOP "$R6"
  ${EndIf}
FunctionEnd

; The folder typed or picked on the directory page, read as /D= is (NSIS itself drops
; characters it does not take, such as "/", from it).
Function DirectoryLeave
  FindWindow $0 "#32770" "" $HWNDPARENT
  GetDlgItem $0 $0 1019
  System::Call "user32::GetWindowTextW(p r0, w .r1, i ${NSIS_MAX_STRLEN})"
  Push $1
  Call NormalizeFolder
  Pop $2
  Pop $0
  ${If} $2 == ""
    Push $0
    Call Clash64
    Pop $2
  ${EndIf}
  ${If} $2 != ""
    MessageBox MB_OK|MB_ICONEXCLAMATION "Cannot install into $1: $2."
    Abort
  ${EndIf}
  StrCpy $INSTDIR $0
FunctionEnd

; A write that fails sets the error flag: with the default AllowSkipFiles, the user's Ignore
; (chosen by itself in a silent run) sets it too, and the installation stops rather than
; leave a module out.
!macro INSTALL_SEP name sep sem help
  ClearErrors
  File "/oname=${name}.sep" "${sep}"
  ${If} ${Errors}
    !insertmacro STOP "Could not write $INSTDIR\${name}.sep (is SynthEdit running?). The \
installation stopped; the uninstaller removes what it wrote."
  ${EndIf}
!macroend
!macro INSTALL_SEM name sep sem help
  ClearErrors
  File "/oname=${name}.sem" "${sem}"
  ${If} ${Errors}
    !insertmacro STOP "Could not write $Folder64\${name}.sem (is SynthEdit running?). The \
installation stopped; the uninstaller removes what it wrote."
  ${EndIf}
!macroend
!macro INSTALL_HELP name sep sem help
  ClearErrors
  File "/oname=zr_${name}.htm" "${help}"
  ${If} ${Errors}
    !insertmacro STOP "Could not write $Folder64\help\zr_${name}.htm. The installation \
stopped; the uninstaller removes what it wrote."
  ${EndIf}
!macroend

; The levels made at FOLDER by this run or, when it made none, by an earlier install there (a
; reinstall keeps what the first install made), recorded for the uninstaller.
!macro RECORD_MADE var folder
  ${If} ${var} = 0
    ReadRegDWORD ${var} HKLM "${FOLDERS_KEY}" "${folder}"
    IntOp ${var} ${var} + 0
  ${EndIf}
  ClearErrors
  WriteRegDWORD HKLM "${FOLDERS_KEY}" "${folder}" ${var}
  ${If} ${Errors}
    !insertmacro STOP "Could not write HKLM\${FOLDERS_KEY}. Nothing was installed."
  ${EndIf}
!macroend

Section "Modules"
  ; The folders first: whatever stops the run there stops it before a file is written. The
  ; uninstaller removes a folder only if this installer made it (and only when empty): the
  ; modules folders are SynthEdit's, shared with other makers' modules.
  StrCpy $UndoFolder ""
  Push $INSTDIR
  Call MakeFolders
  Pop $Made32
  StrCpy $Made64 0
  StrCpy $MadeHelp 0
  ${If} $Folder64 != ""
    ; The help folder inside it, and what this made of the two.
    StrCpy $UndoFolder $INSTDIR
    StrCpy $UndoLevels $Made32
    Push "$Folder64\help"
    Call MakeFolders
    Pop $Made64
    ${If} $Made64 > 0
      StrCpy $MadeHelp 1
      IntOp $Made64 $Made64 - 1
    ${EndIf}
  ${EndIf}
  SetOutPath "$INSTDIR"

  ; The uninstaller and its entry come first, so that whatever lands after them can be
  ; removed by the usual way even when a later write fails.
  ClearErrors
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  ${If} ${Errors}
    !insertmacro STOP "Could not write $INSTDIR\${UNINSTALLER}. Nothing was installed."
  ${EndIf}
  !insertmacro RECORD_MADE $Made32 $INSTDIR
  ${If} $Folder64 != ""
    !insertmacro RECORD_MADE $Made64 $Folder64
    !insertmacro RECORD_MADE $MadeHelp "$Folder64\help"
  ${EndIf}
  ClearErrors
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${ZR_VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  ; Interactive: NSIS's way, which returns at once. Quiet: in place, so that it waits and its
  ; exit code is the result (_?= last and unquoted, as NSIS reads it).
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S _?=$INSTDIR'
  ${If} $Folder64 != ""
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation64" "$Folder64"
  ${EndIf}
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${If} ${Errors}
    !insertmacro STOP "Could not write the uninstall entry HKLM\${UNINSTALL_KEY}."
  ${EndIf}

  !insertmacro ZR_FOR_EACH_DELIVERABLE INSTALL_SEP
  ${If} $Folder64 != ""
    SetOutPath "$Folder64"
    !insertmacro ZR_FOR_EACH_DELIVERABLE INSTALL_SEM
    SetOutPath "$Folder64\help"
    !insertmacro ZR_FOR_EACH_DELIVERABLE INSTALL_HELP
  ${EndIf}
SectionEnd

; Removes FOLDER\NAME.EXT; one that stays (SynthEdit holding it) is reported, and the rest go
; on. Delete can succeed while the file stays (Wine deletes on close and does not report a
; failure there): what counts is whether the file is still there. A folder of that name is not
; ours.
!macro REMOVE_FILE folder file
  Delete "${folder}\${file}"
  ${If} ${FileExists} "${folder}\${file}"
  ${AndIfNot} ${FileExists} "${folder}\${file}\*.*"
    Push "Could not remove ${folder}\${file} (is SynthEdit running?)."
    Call un.Report
    IntOp $Stayed $Stayed + 1
  ${EndIf}
!macroend
!macro REMOVE_SEP name sep sem help
  !insertmacro REMOVE_FILE $INSTDIR ${name}.sep
!macroend
!macro REMOVE_SEM name sep sem help
  !insertmacro REMOVE_FILE $Folder64 ${name}.sem
  !insertmacro REMOVE_FILE "$Folder64\help" zr_${name}.htm
!macroend

; Starts a copy of this uninstaller from the temporary folder that waits for this one to end,
; then removes its file and the $Made32 folder levels at $INSTDIR that are empty. It gets this
; process's handle by inheritance, so that it cannot wait for another process of the same id.
Function un.RemoveAfterExit
  System::Call "kernel32::GetCurrentProcessId() i .r0"
  StrCpy $1 "$TEMP\zr-modules-uninstall-$0.exe"
  System::Call "kernel32::CopyFileW(w '$EXEPATH', w r1, i 0) i .r4"
  ${If} $4 = 0
    !insertmacro STOP "Could not copy the uninstaller to $1 to remove $INSTDIR\${UNINSTALLER}: \
delete it by hand."
  ${EndIf}
  System::Call "kernel32::GetCurrentProcess() p .r2"
  System::Call "kernel32::DuplicateHandle(p r2, p r2, p r2, *p .r3, i 0x00100000, i 1, i 0) i .r4"
  ; STARTUPINFOW (its size first) and PROCESS_INFORMATION, zeroed.
  System::Call "*(&l4, p, p, p, i, i, i, i, i, i, i, i, &i2, &i2, p, p, p, p) p .r5"
  System::Call "*(p, p, i, i) p .r6"
  StrCpy $7 '"$1" /S /ZR-AFTER=$3 /ZR-UP=$Made32 _?=$INSTDIR'
  System::Call "kernel32::CreateProcessW(p 0, w r7, p 0, p 0, i 1, i 0, p 0, p 0, p r5, p r6) i .r4"
  ${If} $4 <> 0
    System::Call "*$6(p .r7, p .r8)"
    System::Call "kernel32::CloseHandle(p r7)"
    System::Call "kernel32::CloseHandle(p r8)"
  ${EndIf}
  System::Free $5
  System::Free $6
  System::Call "kernel32::CloseHandle(p r3)"
  ${If} $4 = 0
    Delete "$1"
    !insertmacro STOP "Could not start $1 to remove $INSTDIR\${UNINSTALLER}: delete it by hand."
  ${EndIf}
FunctionEnd

Function un.onInit
  ; NSIS reads _?= itself (and refuses a folder it cannot use); the rest, in any case: /S, and
  ; the helper's /ZR-AFTER= and /ZR-UP=.
  StrCpy $AfterHandle ""
  StrCpy $AfterLevels 0
  Call un.Arguments
  Pop $R9
  StrCpy $R6 ""
  ${Do}
    Push $R9
    Call un.Trim
    Pop $R9
    ${IfThen} $R9 == "" ${|} ${Break} ${|}
    Push $R9
    Call un.NextArgument
    Pop $R8
    Pop $R9
    StrCpy $R7 $R8 3
    StrCpy $R5 $R8 10
    StrCpy $R4 $R8 7
    ${If} $R8 == "/S"
      SetSilent silent
    ${ElseIf} $R5 == "/ZR-AFTER="
      StrCpy $AfterHandle $R8 "" 10
    ${ElseIf} $R4 == "/ZR-UP="
      StrCpy $AfterLevels $R8 "" 7
    ${ElseIf} $R7 == "_?="
    ${OrIf} $R8 == "/NCRC"
      ; NSIS's own.
    ${ElseIf} $R6 == ""
      StrCpy $R6 "Unknown argument $R8: the uninstaller takes /S (no questions) and _?=FOLDER \
(last, without quotes: it then works in place and returns when done). Nothing was removed."
    ${EndIf}
  ${Loop}
  ${If} $R6 != ""
    !insertmacro STOP "$R6"
  ${EndIf}
  ; NSIS's own copy is given the folder with a backslash at its end.
  Push $INSTDIR
  Call un.StripTrailingSlashes
  Pop $INSTDIR

  ${If} $AfterHandle != ""
    ; The helper: once the uninstaller that started it has ended, its file and the empty
    ; folders; this copy itself goes when Windows restarts, as NSIS's own copies do.
    System::Call "kernel32::WaitForSingleObject(p $AfterHandle, i -1)"
    System::Call "kernel32::CloseHandle(p $AfterHandle)"
    Delete "$INSTDIR\${UNINSTALLER}"
    ${IfNot} ${FileExists} "$INSTDIR\${UNINSTALLER}"
      Push $INSTDIR
      Push $AfterLevels
      Call un.RemoveFolders
    ${EndIf}
    Delete /REBOOTOK "$EXEPATH"
    SetErrorLevel 0
    Abort
  ${EndIf}
FunctionEnd

Section "Uninstall"
  ; The entry and the 64-bit modules are this folder's only if the entry names it: after an
  ; install elsewhere they are that one's, and stay.
  StrCpy $Folder64 ""
  StrCpy $Stayed 0
  ReadRegStr $R0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $R0 == $INSTDIR
    ReadRegStr $Folder64 HKLM "${UNINSTALL_KEY}" "InstallLocation64"
  ${EndIf}
  !insertmacro ZR_FOR_EACH_DELIVERABLE REMOVE_SEP
  ${If} $Folder64 != ""
    !insertmacro ZR_FOR_EACH_DELIVERABLE REMOVE_SEM
  ${EndIf}
  ${If} $Stayed <> 0
    ; The entry and the uninstaller stay, for another try.
    SetErrorLevel 2
    Abort
  ${EndIf}
  ${If} $R0 == $INSTDIR
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    ${If} $Folder64 != ""
      ReadRegDWORD $MadeHelp HKLM "${FOLDERS_KEY}" "$Folder64\help"
      IntOp $MadeHelp $MadeHelp + 0
      DeleteRegValue HKLM "${FOLDERS_KEY}" "$Folder64\help"
      Push "$Folder64\help"
      Push $MadeHelp
      Call un.RemoveFolders
      ReadRegDWORD $Made64 HKLM "${FOLDERS_KEY}" "$Folder64"
      IntOp $Made64 $Made64 + 0
      DeleteRegValue HKLM "${FOLDERS_KEY}" "$Folder64"
      Push $Folder64
      Push $Made64
      Call un.RemoveFolders
    ${EndIf}
  ${EndIf}
  ReadRegDWORD $Made32 HKLM "${FOLDERS_KEY}" "$INSTDIR"
  IntOp $Made32 $Made32 + 0
  DeleteRegValue HKLM "${FOLDERS_KEY}" "$INSTDIR"
  DeleteRegKey /ifempty /ifnovalues HKLM "${FOLDERS_KEY}"
  DeleteRegKey /ifempty /ifnovalues HKLM "${PRODUCT_KEY}"
  Delete "$INSTDIR\${UNINSTALLER}"
  ${If} ${FileExists} "$INSTDIR\${UNINSTALLER}"
    ; This program itself, run in place.
    Call un.RemoveAfterExit
  ${Else}
    Push $INSTDIR
    Push $Made32
    Call un.RemoveFolders
  ${EndIf}
SectionEnd
