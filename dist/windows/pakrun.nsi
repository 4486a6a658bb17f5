; The Windows installer of Pakrun (scripts/package-windows.sh builds it with makensis).
; Defines: VERSION, STAGE (the laid-out program: bin\, share\, examples\), OUTFILE.
; Installs for all users into Program Files: the programs with Qt and the compiler's DLLs in
; bin\, README and examples, Start-menu entries and an uninstaller. The section that opens
; .txt scripts with Pakrun is not ticked unless the user ticks it (or /ASSOCIATE is given to
; a silent install).
; A 64-bit installer, as the programs are (and wine64 runs it without a 32-bit wine).
Target amd64-unicode
!include "MUI2.nsh"
!include "FileFunc.nsh"

Name "Pakrun ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Pakrun"
InstallDirRegKey HKLM "Software\Pakrun" "InstallDir"
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Pakrun"
!define PROG_ID "Pakrun.Script"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Japanese"

Section "Pakrun" SecProgram
  SectionIn RO
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "Software\Pakrun" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Pakrun"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\bin\pakrun.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  CreateDirectory "$SMPROGRAMS\Pakrun"
  CreateShortcut "$SMPROGRAMS\Pakrun\Pakrun.lnk" "$INSTDIR\bin\pakrun.exe"
  CreateShortcut "$SMPROGRAMS\Pakrun\README.lnk" "$INSTDIR\share\doc\pakrun\README.md"
  CreateShortcut "$SMPROGRAMS\Pakrun\Examples.lnk" "$INSTDIR\examples"
  CreateShortcut "$SMPROGRAMS\Pakrun\Uninstall Pakrun.lnk" "$INSTDIR\uninstall.exe"
SectionEnd

; Opens .txt files with Pakrun; the class .txt had before is kept and put back on uninstall.
Section /o "Open .txt scripts with Pakrun" SecAssociate
  ReadRegStr $0 HKCR ".txt" ""
  StrCmp $0 "${PROG_ID}" +2
  WriteRegStr HKLM "Software\Pakrun" "PreviousTxtClass" "$0"
  WriteRegStr HKCR "${PROG_ID}" "" "Pakrun script"
  WriteRegStr HKCR "${PROG_ID}\DefaultIcon" "" "$INSTDIR\bin\pakrun.exe,0"
  WriteRegStr HKCR "${PROG_ID}\shell\open\command" "" '"$INSTDIR\bin\pakrun.exe" "%1"'
  WriteRegStr HKCR ".txt" "" "${PROG_ID}"
  WriteRegStr HKCR ".txt\OpenWithProgids" "${PROG_ID}" ""
SectionEnd

Function .onInit
  SetRegView 64
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/ASSOCIATE" $1
  IfErrors +2
  SectionSetFlags ${SecAssociate} ${SF_SELECTED}
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Uninstall"
  SetShellVarContext all
  ; The .txt class goes back to what it was, if it is still ours.
  ReadRegStr $0 HKCR ".txt" ""
  StrCmp $0 "${PROG_ID}" 0 txt_done
  ReadRegStr $1 HKLM "Software\Pakrun" "PreviousTxtClass"
  StrCmp $1 "" 0 +3
  DeleteRegValue HKCR ".txt" ""
  Goto txt_done
  WriteRegStr HKCR ".txt" "" "$1"
txt_done:
  DeleteRegValue HKCR ".txt\OpenWithProgids" "${PROG_ID}"
  DeleteRegKey /ifempty HKCR ".txt\OpenWithProgids"
  DeleteRegKey HKCR "${PROG_ID}"
  RMDir /r "$SMPROGRAMS\Pakrun"
  RMDir /r "$INSTDIR\bin"
  RMDir /r "$INSTDIR\share"
  RMDir /r "$INSTDIR\examples"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "Software\Pakrun"
SectionEnd
