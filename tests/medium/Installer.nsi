; A real installer for the medium's tests, built by makensis: silent, it
; installs nothing and writes down how it was started, as the stand-in
; installer does (its working folder, its own path and its arguments, each
; NUL-terminated) in the file named by AUTORUN_STANDIN_RECORD.
;   makensis -DOUTFILE=.../Setup.exe Installer.nsi
Unicode true
Name "Velmora 5"
OutFile "${OUTFILE}"
RequestExecutionLevel user
SilentInstall silent
!include FileFunc.nsh

Section
  ReadEnvStr $0 AUTORUN_STANDIN_RECORD
  StrCmp $0 "" 0 +2
    Quit
  System::Call 'kernel32::GetCurrentDirectoryW(i ${NSIS_MAX_STRLEN}, w .r1)'
  ${GetParameters} $3
  ; Written aside and renamed, so the waiting test never reads half a record.
  FileOpen $2 "$0.partial" w
  FileWrite $2 $1
  FileWriteByte $2 0
  FileWrite $2 $EXEPATH
  FileWriteByte $2 0
  StrCmp $3 "" +3
    FileWrite $2 $3
    FileWriteByte $2 0
  FileClose $2
  Delete $0
  Rename "$0.partial" $0
SectionEnd
