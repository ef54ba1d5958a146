; The Windows x64 installer: the VST3 bundle in Common Files\VST3, the Standalone app, the renderer,
; the presets and the pages in Program Files\Orvalen\VantorraCoilvox (the plug-in looks there), the
; VST3 presets in the user's Documents\VST3 Presets, Start-menu shortcuts, and an uninstaller that
; removes just those files and never the user's own presets and settings.
; scripts/package-windows.sh stages the files and writes the two file lists included below, then runs
;   makensis /DVERSION=x.y.z /DSTAGE=<staging folder> /DOUTFILE=<setup.exe> installer.nsi

!ifndef VERSION
  !error "VERSION is not defined (/DVERSION=x.y.z)"
!endif
!ifndef STAGE
  !error "STAGE is not defined (/DSTAGE=<staging folder>)"
!endif
!ifndef OUTFILE
  !error "OUTFILE is not defined (/DOUTFILE=<setup.exe>)"
!endif

Unicode true
; A 64-bit installer for a 64-bit plug-in: it sees the 64-bit registry and folders without
; redirection (so x64.nsh has nothing to do), and runs where only 64-bit programs run (Wine without
; wine32, too).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh

!define PRODUCT "Vantorra Coilvox"
!define PUBLISHER "Orvalen"
!define INSTALL_FOLDER "$PROGRAMFILES64\Orvalen\VantorraCoilvox"
!define VST3_BUNDLE "$COMMONFILES64\VST3\VantorraCoilvox.vst3"
; $DOCUMENTS is the user's own while the shell context is "current", the shared one under "all".
!define VST3_PRESETS "$DOCUMENTS\VST3 Presets\Orvalen\VantorraCoilvox"
!define START_MENU "$SMPROGRAMS\${PRODUCT}"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\VantorraCoilvox"

!include "${STAGE}/install-files.nsh"
!include "${STAGE}/uninstall-files.nsh"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "${INSTALL_FOLDER}"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

!define MUI_ABORTWARNING
!define MUI_UNCONFIRMPAGE_TEXT_TOP "${PRODUCT} will be removed. Your own presets, favourites and settings are kept."

!insertmacro MUI_PAGE_WELCOME
; The GPL asks for no acceptance to use the program: the licence is shown, not agreed to.
!define MUI_LICENSEPAGE_TEXT_BOTTOM "${PRODUCT} is free software under the GNU General Public License, version 3."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Start ${PRODUCT}"
!define MUI_FINISHPAGE_RUN_FUNCTION RunStandalone
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "GNU General Public License, version 3"

Function .onInit
  SetRegView 64
  ; The plug-in finds its presets and pages in this folder only, so /D= may not move it.
  StrCpy $INSTDIR "${INSTALL_FOLDER}"
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

; Through Explorer, so that the app runs with the user's rights rather than the installer's.
Function RunStandalone
  Exec '"$WINDIR\explorer.exe" "$INSTDIR\VantorraCoilvox.exe"'
FunctionEnd

Section "-${PRODUCT}" SectionMain
  ; An earlier installation goes first, by its own uninstaller's list, so that a file it had and this
  ; version dropped does not stay behind. (_?= keeps it in place, so ExecWait waits for it.)
  ${If} ${FileExists} "$INSTDIR\Uninstall.exe"
    ExecWait '"$INSTDIR\Uninstall.exe" /S _?=$INSTDIR'
  ${EndIf}

  !insertmacro InstallProgramFiles "$INSTDIR"
  SetOutPath "$INSTDIR"
  File "${STAGE}/LICENSE.txt"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  !insertmacro InstallVst3Bundle "${VST3_BUNDLE}"

  SetShellVarContext current
  !insertmacro InstallVst3Presets "${VST3_PRESETS}"

  SetShellVarContext all
  CreateDirectory "${START_MENU}"
  SetOutPath "$INSTDIR"
  CreateShortcut "${START_MENU}\${PRODUCT}.lnk" "$INSTDIR\VantorraCoilvox.exe"
  CreateShortcut "${START_MENU}\${PRODUCT} Manual.lnk" "$INSTDIR\Documentation\manual.html"
  CreateShortcut "${START_MENU}\Uninstall ${PRODUCT}.lnk" "$INSTDIR\Uninstall.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\VantorraCoilvox.exe,0"
  SectionGetSize ${SectionMain} $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Folders are removed only when empty, so whatever a user put into one stays; the VST3 bundle alone
; is ours throughout. The shared VST3 and "VST3 Presets" folders stay, and so does the user's
; settings folder (%APPDATA%\Application Support\Orvalen\VantorraCoilvox) with their own presets.
Section "Uninstall"
  RMDir /r "${VST3_BUNDLE}"

  !insertmacro UninstallProgramFiles "$INSTDIR"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  RMDir "$PROGRAMFILES64\Orvalen"

  SetShellVarContext current
  !insertmacro UninstallVst3Presets "${VST3_PRESETS}"
  RMDir "${VST3_PRESETS}"
  RMDir "$DOCUMENTS\VST3 Presets\Orvalen"

  SetShellVarContext all
  Delete "${START_MENU}\${PRODUCT}.lnk"
  Delete "${START_MENU}\${PRODUCT} Manual.lnk"
  Delete "${START_MENU}\Uninstall ${PRODUCT}.lnk"
  RMDir "${START_MENU}"

  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
