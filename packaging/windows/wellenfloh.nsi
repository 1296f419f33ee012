; The WELLENFLOH installer: the files of SHIPPED that FILES lists into the
; user's own programs folder, Start-menu entries for the game and its
; read-me, recordings (.wfr) opened by the game, and an uninstaller, for
; the user alone and without administrator rights.
;   makensis -DVERSION=V -DSHIPPED=FOLDER -DICON=FILE.ico -DFILES=LIST.nsh -DOUTFILE=SETUP.exe wellenfloh.nsi
; Silent: SETUP.exe /S, and /D=FOLDER (last) for another folder. A silent
; installation ends with code 3 while the game runs, instead of replacing it.

; A 64-bit installer for the 64-bit game.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true
; The files' own dates are the source's (the build dates them), not kept
; apart from it.
SetDateSave off

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\WELLENFLOH"
!define RECORDING_TYPE "Wellenfloh.Recording"
!define CLASSES "Software\Classes"
!define GAME_RUNS_CODE 3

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
UninstallText "WELLENFLOH wird von Ihrem Computer entfernt: genau die Dateien, die das Installationsprogramm angelegt hat. Ihre Bildschirmfotos, Aufnahmen und Einstellungen bleiben erhalten."

; Whether the game runs: while it does, it holds a mutex of this name. The
; error flag says it does.
!define RUNNING_MUTEX "Local\WELLENFLOH"
!macro GAME_RUNS
  ClearErrors
  System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${RUNNING_MUTEX}") p .r1'
  IntPtrCmp $1 0 +3
  System::Call 'kernel32::CloseHandle(p r1)'
  SetErrors
!macroend

; Waits until the game no longer runs: the player is asked to close it; a
; silent run ends instead.
!macro WAIT_FOR_THE_GAME PREFIX
  Function ${PREFIX}WaitForTheGame
    again:
      !insertmacro GAME_RUNS
      IfErrors 0 done
      IfSilent 0 +3
        SetErrorLevel ${GAME_RUNS_CODE}
        Quit
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "WELLENFLOH läuft noch und kann so nicht ersetzt werden. Bitte beenden Sie das Spiel und versuchen Sie es dann noch einmal." IDRETRY again
      SetErrorLevel ${GAME_RUNS_CODE}
      Quit
    done:
  FunctionEnd
!macroend
!insertmacro WAIT_FOR_THE_GAME ""
!insertmacro WAIT_FOR_THE_GAME "un."

; FILES lists the shipped files as ${SHIPPED_FILE} "NAME", a line each.
!macro INSTALL_FILE NAME
  File "${SHIPPED}\${NAME}"
!macroend
!macro REMOVE_FILE NAME
  Delete "$INSTDIR\${NAME}"
!macroend

Section "WELLENFLOH" Game
  SetShellVarContext current
  ; Nothing is replaced under a running game; an installation of before in
  ; another folder is removed by its own uninstaller.
  Call WaitForTheGame
  ReadRegStr $2 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  StrCmp $2 "" fresh
  StrCmp $2 "$INSTDIR" fresh
  IfFileExists "$2\uninstall.exe" 0 fresh
  ExecWait '"$2\uninstall.exe" /S _?=$2'
  Delete "$2\uninstall.exe"
  RMDir "$2"
  fresh:

  SetOutPath "$INSTDIR"
  !define SHIPPED_FILE "!insertmacro INSTALL_FILE"
  !include "${FILES}"
  !undef SHIPPED_FILE
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\WELLENFLOH.lnk" "$INSTDIR\wellenfloh.exe" "" "$INSTDIR\wellenfloh.exe" 0
  CreateShortcut "$SMPROGRAMS\WELLENFLOH Lies mich.lnk" "$INSTDIR\README.txt"

  WriteRegStr HKCU "${CLASSES}\.wfr" "" "${RECORDING_TYPE}"
  WriteRegStr HKCU "${CLASSES}\${RECORDING_TYPE}" "" "WELLENFLOH-Aufnahme"
  WriteRegStr HKCU "${CLASSES}\${RECORDING_TYPE}\DefaultIcon" "" "$INSTDIR\wellenfloh.exe,0"
  WriteRegStr HKCU "${CLASSES}\${RECORDING_TYPE}\shell\open\command" "" '"$INSTDIR\wellenfloh.exe" "%1"'
  ; Explorer shows the new type at once.
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

  SectionGetSize ${Game} $3
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "WELLENFLOH"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Knopfwerke"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\wellenfloh.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $3
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Exactly what the installer put there goes; the settings, pictures and
; recordings the game kept in the user's own folders stay.
Section "Uninstall"
  SetShellVarContext current
  Call un.WaitForTheGame
  Delete "$SMPROGRAMS\WELLENFLOH.lnk"
  Delete "$SMPROGRAMS\WELLENFLOH Lies mich.lnk"
  !define SHIPPED_FILE "!insertmacro REMOVE_FILE"
  !include "${FILES}"
  !undef SHIPPED_FILE
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; .wfr stays another program's if one took it meanwhile.
  ReadRegStr $1 HKCU "${CLASSES}\.wfr" ""
  StrCmp $1 "${RECORDING_TYPE}" 0 +2
  DeleteRegKey HKCU "${CLASSES}\.wfr"
  DeleteRegKey HKCU "${CLASSES}\${RECORDING_TYPE}"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DetailPrint "Ihre Bildschirmfotos, Aufnahmen und Einstellungen bleiben erhalten."
SectionEnd
