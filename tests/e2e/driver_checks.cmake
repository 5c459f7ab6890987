# The driver's own checks must fail when the wizard differs: each row is a
# short scenario (lines joined by "|", run after "start" and "timeout 1",
# so its first line is line 3) and what the driver must report.
set(driver_checks
  "page|expect page Locatie"
    ":3: expect page Locatie[\r\n]+ +saw: page Start \\(waited 1 s\\)"
  "page-name|expect page 2"
    "saw: no page named 2. the pages are: SelectTaal Start .* \\(waited 1 s\\)"
  "front|expect front btFINISH"
    "saw: in front: btNEXT"
  "visibility|expect hidden btCANCEL"
    "saw: btCANCEL is visible"
  "text|expect text Label2 \"Welkom\""
    "saw: text \"Welkom bij het installatie programma \""
  "name|click btBACK"
    "saw: no window named btBACK"
  "dialog|click btCANCEL|expect dialog \"WAARSCHUWING\" \"Bent u zeker ?\""
    "saw: dialog \"WAARSCHUWING\" \"De installatie is niet voltooid.\\\\rBent u zeker \\?\""
  "no-dialog|click btCANCEL|expect no-dialog"
    "saw: dialog \"WAARSCHUWING\""
  "button|click btCANCEL|answer \"&Ja\""
    "saw: no button \"&Ja\" in dialog"
  "running|expect exited"
    "saw: Setup.exe is still running"
  "exit-code|close|expect exited 3"
    "saw: exit code 2"
  "ended|close|expect exited|expect page Start"
    ":5: expect page Start[\r\n]+ +saw: no window named Notebook1 \\(Setup.exe has ended with exit code 2\\)"
  "command|frobnicate"
    ":3: frobnicate[\r\n]+ +saw: unknown command"
  "same-file|write-file C:/e2e/check/a x|write-file C:/e2e/check/b yz|expect same-file C:/e2e/check/a C:/e2e/check/b"
    "saw: 1 bytes, 2 in the other file"
  "usage|expect page"
    ":3: expect page[\r\n]+ +saw: usage: expect page PAGE"
  "focus|expect focus btNEXT"
    "saw: focus on btCANCEL"
  "taskbar|expect taskbar \"Programma - Setup\""
    "saw: taskbar entries: \"Setup\""
  "default-button|click btCANCEL|expect default-button \"&No\""
    "saw: default button \"&Yes\""
  "key|key f13"
    "saw: no key named f13"
  "unseen|args /SILENT|run-unseen 30"
    "saw: shown: window of class"
  "file-line|write-file C:/e2e/check/l x|expect file-line C:/e2e/check/l 1 y"
    "saw: line \"x\""
  "file-lacks|write-file C:/e2e/check/p x|expect file-lacks C:/e2e/check/p x"
    "saw: found in the file"
  # start-at starts the wizard anew, within the timeout: 20 s for a start.
  "start-at-name|timeout 20|start-at Nergens"
    ":4: start-at Nergens[\r\n]+ +saw: no page named Nergens. the pages are: SelectTaal Start"
  "start-at-past|timeout 20|start-at SelectTaal"
    ":4: start-at SelectTaal[\r\n]+ +saw: page Start, past SelectTaal \\(waited 20 s\\)"
  # No file server here: the program step fails (or still tries) on
  # InstallMain, a page before Data.
  "start-at-step|timeout 20|start-at Data 3"
    "saw: page InstallMain after Next on ProxySettings(, its step still running|. dialog )")

set(folder ${CMAKE_CURRENT_BINARY_DIR}/driver-checks)
while(driver_checks)
  list(POP_FRONT driver_checks row expected)
  string(REPLACE "|" ";" lines "${row}")
  list(POP_FRONT lines name)
  string(REPLACE ";" "\n" text "start;timeout 1;${lines}")
  file(WRITE ${folder}/${name}.scn "${text}\n")
  e2e_scenario(e2e.driver-fails.${name} ${folder}/${name}.scn PASS "${expected}")
endwhile()
