; The WELLENFLOH installer: the programs and sprite files of SHIPPED into the
; user's own programs folder, a Start-menu entry with the fish icon and an
; uninstaller, for the user alone and without administrator rights.
;   makensis -DVERSION=V -DSHIPPED=FOLDER -DICON=FILE.ico -DOUTFILE=SETUP.exe wellenfloh.nsi
; Silent: SETUP.exe /S, and /D=FOLDER (last) for another folder.

; A 64-bit installer for the 64-bit game.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\WELLENFLOH"

Name "WELLENFLOH ${VERSION}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$LOCALAPPDATA\Programs\WELLENFLOH"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "WELLENFLOH"
VIAddVersionKey /LANG=0 "FileDescription" "WELLENFLOH ${VERSION} Setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "CompanyName" "Knopfwerke"
VIAddVersionKey /LANG=0 "LegalCopyright" "2026 Knopfwerke and the WELLENFLOH developers"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

LoadLanguageFile "${NSISDIR}\Contrib\Language files\German.nlf"

Section
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "${SHIPPED}\*.exe"
  File "${SHIPPED}\*.SPR"
  File "${SHIPPED}\LICENSE.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\WELLENFLOH.lnk" "$INSTDIR\wellenfloh.exe" "" "$INSTDIR\wellenfloh.exe" 0
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "WELLENFLOH"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Knopfwerke"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\wellenfloh.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Only what the installer put there goes; the settings and pictures the
; game kept in the user's own folders stay.
Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\WELLENFLOH.lnk"
  Delete "$INSTDIR\wellenfloh.exe"
  Delete "$INSTDIR\wellenfloh-sim.exe"
  Delete "$INSTDIR\*.SPR"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
