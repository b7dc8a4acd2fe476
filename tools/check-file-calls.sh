#!/usr/bin/env bash
# Every file-system call on the trees goes through the held-folder layer: outside its POSIX files
# (src/fs/posix) no source file includes the system's file headers. The few that name a terminal or a
# child process's standard streams are listed here with what they use them for.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A terminal_and_process_io=(
  [src/cli/main.cpp]="isatty on standard error"
  [src/cli/cli_run.cpp]="isatty on standard input"
  [src/cli/terminal_host.cpp]="reads answers from the terminal"
  [src/cli/terminal_screen.cpp]="writes to and asks about the terminal"
  [src/run/end_action.cpp]="opens /dev/null for a started command's streams, reads the shutdown command's standard error"
)

status=0
while IFS= read -r file; do
  [[ $file == src/fs/posix/* ]] && continue
  [[ -n ${terminal_and_process_io[$file]:-} ]] && continue
  echo "file-call check: $file includes a system file header; reach files through src/fs instead:"
  grep -nE '#include <(fcntl\.h|sys/stat\.h|dirent\.h|unistd\.h|sys/file\.h|linux/openat2\.h)>' "$file"
  status=1
done < <(grep -rlE '#include <(fcntl\.h|sys/stat\.h|dirent\.h|unistd\.h|sys/file\.h|linux/openat2\.h)>' src | sort)
[ $status -eq 0 ] && echo "file-call check: no file outside src/fs/posix includes a system file header"
exit $status
