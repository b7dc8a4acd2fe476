#!/usr/bin/env bash
# Checks the built vantro-cli and vantro .debs without changing the machine: lintian, the control
# fields, the debug symbols, the hardening, the systemd user units, and the programs run from dpkg -x
# copies in a temporary folder (vantro-cli alone, then the window beside it; the per-user files go to
# a temporary home; as root, the machine-wide record goes to a private /var). Installs with dpkg -i
# only on CI as root.
# Usage: tools/check-package.sh build-package/vantro-cli_VERSION_ARCH.deb build-package/vantro_VERSION_ARCH.deb
set -uo pipefail
[ $# -eq 2 ] || { echo "usage: $0 VANTRO-CLI.deb VANTRO.deb" >&2; exit 2; }
cli_deb=$(realpath "$1")
deb=$(realpath "$2")
source_dir=$(realpath "$(dirname "$0")/..")
passed=0
failed=0
check() {
  local what=$1; shift
  if "$@"; then
    echo "ok $what"; passed=$((passed + 1))
  else
    echo "FAIL $what"; failed=$((failed + 1))
  fi
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
version=2.0.0-1
arch=$(dpkg-deb -f "$deb" Architecture)
packages=$(dirname "$deb")

check "the packages are vantro-cli and vantro $version" test \
  "$(dpkg-deb -f "$cli_deb" Package Version | tr '\n' ' ')$(dpkg-deb -f "$deb" Package Version | tr '\n' ' ')" = \
  "Package: vantro-cli Version: $version Package: vantro Version: $version "
dbgsym=()
for name in vantro-cli vantro; do
  check "$name-dbgsym is beside it" test -f "$packages/${name}-dbgsym_${version}_$arch.deb"
  dbgsym+=("$packages/${name}-dbgsym_${version}_$arch.deb")
done

# lintian --pedantic over all four: no error, and no warning but the one a first upload gives.
lintian --pedantic --tag-display-limit 0 "$cli_deb" "$deb" "${dbgsym[@]}" >"$work/lintian.txt" 2>&1
sed 's/^/  lintian: /' "$work/lintian.txt"
check "lintian --pedantic reports no error and no warning but initial-upload-closes-no-bugs" \
  bash -c "! grep -E '^(E|W):' '$work/lintian.txt' | grep -v ' initial-upload-closes-no-bugs'"

cli_depends=$(dpkg-deb -f "$cli_deb" Depends)
depends=$(dpkg-deb -f "$deb" Depends)
echo "  vantro-cli Depends: $cli_depends"
echo "  vantro Depends: $depends"
for needed in libc6 libstdc++6 libfmt libglib2.0-0 libxxhash; do
  check "vantro-cli's Depends names $needed" grep -q "$needed" <<<"$cli_depends"
done
# A server that takes vantro-cli gets no Qt, X, Wayland or OpenGL.
check "vantro-cli's Depends holds no Qt, X or GL" bash -c "! grep -Eiq '(^|[ ,])(libqt|qt6|libx11|libxcb|libxkb|libwayland|libgl1|libglx|libegl|libopengl)' <<<'$cli_depends'"
for needed in "vantro-cli (= $version)" libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins qt6-translations-l10n; do
  check "vantro's Depends names $needed" grep -qF "$needed" <<<"$depends"
done
check "vantro recommends xdg-utils" grep -qw xdg-utils <<<"$(dpkg-deb -f "$deb" Recommends)"
check "vantro's postrm purges /var/lib/vantro" bash -c "dpkg-deb --ctrl-tarfile '$deb' | tar -xO ./postrm | grep -q 'rm -rf /var/lib/vantro'"

# Reproducible: every file time in both packages is the changelog's date, not the build's.
changelog_time=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Timestamp)
for package in "$cli_deb" "$deb"; do
  check "$(basename "$package")'s file times are the changelog's" bash -c "dpkg-deb --fsys-tarfile '$package' | \
    tar -tv --full-time | awk '{print \$4\" \"\$5}' | sort -u | while read -r when; do \
    [ \"\$(date -u -d \"\$when UTC\" +%s)\" -le $changelog_time ] || exit 1; done"
done

cli_root="$work/cli-root"
root="$work/root"
dpkg -x "$cli_deb" "$cli_root"
dpkg -x "$cli_deb" "$root"
dpkg -x "$deb" "$root"
dpkg-deb -c "$cli_deb" | awk '{print $6}' | sed 's|^\./|/|' | sort >"$work/cli-files.txt"
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' | sort >"$work/files.txt"
for path in /usr/bin/vantro-cli /usr/share/vantro/Vantro_License.txt /usr/share/vantro/Vantro_ReadMe.txt \
    /usr/share/man/man1/vantro-cli.1.gz /usr/share/bash-completion/completions/vantro-cli \
    /usr/share/zsh/vendor-completions/_vantro-cli /usr/share/fish/vendor_completions.d/vantro-cli.fish \
    /usr/lib/systemd/user/vantro-cli@.service /usr/lib/systemd/user/vantro-cli@.timer \
    /usr/share/doc/vantro-cli/copyright /usr/share/doc/vantro-cli/changelog.Debian.gz \
    /usr/share/doc/vantro-cli/LICENSE /usr/share/doc/vantro-cli/changelog.gz; do
  check "vantro-cli holds $path" grep -qx "$path" "$work/cli-files.txt"
done
for path in /usr/bin/vantro /usr/share/vantro/Vantro_Languages.ini /usr/share/vantro/Vantro_German.ini \
    /usr/share/vantro/Vantro_English.html /usr/share/vantro/Vantro_German.html /usr/share/vantro/Vantro_About.png \
    /usr/share/man/man1/vantro.1.gz /usr/share/bash-completion/completions/vantro \
    /usr/share/zsh/vendor-completions/_vantro /usr/share/fish/vendor_completions.d/vantro.fish; do
  check "vantro holds $path" grep -qx "$path" "$work/files.txt"
done
check "vantro-cli holds nothing of the window" bash -c "! grep -Eq '^/usr/bin/vantro$|/applications/|/metainfo/|/mime/|/icons/|Languages' '$work/cli-files.txt'"
check "vantro's documents are vantro-cli's" test "$(readlink "$root/usr/share/doc/vantro")" = vantro-cli

# Debug symbols: each program's build id has its .debug file in the matching -dbgsym package.
for name in vantro-cli vantro; do
  build_id=$(readelf -n "$root/usr/bin/$name" | sed -n 's/.*Build ID: //p')
  check "$name-dbgsym holds the debug file of the build id $build_id" bash -c "test -n '$build_id' && \
    dpkg-deb -c '$packages/${name}-dbgsym_${version}_$arch.deb' 2>/dev/null | grep -q '/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug$'"
  # hardening=+all: position independent, with immediate binding and a read-only relocation table.
  check "$name is a PIE linked with -z now and -z relro" bash -c "readelf -h '$root/usr/bin/$name' | grep -q 'DYN' && \
    readelf -d '$root/usr/bin/$name' | grep -q 'FLAGS.*BIND_NOW' && readelf -l '$root/usr/bin/$name' | grep -q GNU_RELRO"
done

desktop=$(grep -x '/usr/share/applications/.*\.desktop' "$work/files.txt")
app_id=$(basename "$desktop" .desktop)
check "the desktop entry is named by the id ($app_id)" test -n "$app_id" -a -f "$root/usr/share/metainfo/$app_id.metainfo.xml"
check "the hicolor SVG icon is named by the id" test -f "$root/usr/share/icons/hicolor/scalable/apps/$app_id.svg"
check "desktop-file-validate" desktop-file-validate "$root$desktop"
check "the desktop entry does not claim folders" bash -c "! grep -q 'inode/directory' '$root$desktop'"
# A file manager's selection of several tasks must not reach the command line: only the first
# argument is a task, and the second would be read as the word that asks for a run.
check "the desktop entry passes one file (%f)" grep -qx 'Exec=vantro %f' "$root$desktop"
metainfo="$root/usr/share/metainfo/$app_id.metainfo.xml"
appstreamcli validate --no-net --pedantic "$metainfo" >"$work/appstream.txt" 2>&1
check "appstreamcli validate --no-net" bash -c "appstreamcli validate --no-net --pedantic '$metainfo' >/dev/null"
# Debian 12's AppStream knows <developer_name>; it reads <developer> as an unknown tag.
check "the metainfo names its developer with <developer_name>" bash -c "grep -q '<developer_name>' '$metainfo' && \
  ! grep -q 'unknown-tag' '$work/appstream.txt'"
mkdir -p "$work/mime/packages" && cp "$root/usr/share/mime/packages/$app_id.xml" "$work/mime/packages/"
check "update-mime-database takes the MIME types" bash -c "update-mime-database '$work/mime' >/dev/null 2>&1 && \
  grep -q 'application/x-vantro-task:\\*.vtrt$' '$work/mime/globs2' && grep -q ':\\*.vtrta$' '$work/mime/globs2' && \
  grep -q 'application/x-vantro-content:\\*.vtrc$' '$work/mime/globs2'"
# The files are XML: a text editor may still open them, but as XML, never as plain text.
for kind in task autoexec-task content; do
  check "application/x-vantro-$kind is a subclass of application/xml only" bash -c \
    "grep '^application/x-vantro-$kind ' '$work/mime/subclasses' | sort | tr '\n' ' ' | \
    grep -qx 'application/x-vantro-$kind application/xml '"
done
check "the binaries are stripped" bash -c \
  "file '$root/usr/bin/vantro' '$root/usr/bin/vantro-cli' | grep -c ', stripped' | grep -qx 2"

# The man pages and completions as shipped.
for page in vantro vantro-cli; do
  check "man -l $page.1.gz renders" bash -c "MANWIDTH=80 man -l '$root/usr/share/man/man1/$page.1.gz' 2>&1 >/dev/null | \
    { ! grep .; } && MANWIDTH=80 man -l '$root/usr/share/man/man1/$page.1.gz' 2>/dev/null | grep -q 'EXIT STATUS'"
  check "groff -ww -z -man $page.1 has no warnings" bash -c "zcat '$root/usr/share/man/man1/$page.1.gz' | \
    groff -ww -z -man 2>&1 | { ! grep .; }"
  check "the shipped $page.1 is the source" bash -c "zcat '$root/usr/share/man/man1/$page.1.gz' | cmp -s - '$source_dir/packaging/man/$page.1'"
  check "bash completion of $page loads" bash -c "source '$root/usr/share/bash-completion/completions/$page' && complete -p $page >/dev/null"
  check "zsh completion of $page parses" zsh -n "$root/usr/share/zsh/vendor-completions/_$page"
  check "fish completion of $page parses" fish -n "$root/usr/share/fish/vendor_completions.d/$page.fish"
done
check "bash completes --date modes" bash -c "source '$root/usr/share/bash-completion/completions/vantro-cli'; \
  COMP_WORDS=(vantro-cli sync a b --date ''); COMP_CWORD=5; _vantro_cli; [[ \" \${COMPREPLY[*]} \" == *' older '* ]]"
check "bash completes --content methods" bash -c "source '$root/usr/share/bash-completion/completions/vantro-cli'; \
  COMP_WORDS=(vantro-cli sync a b --content s); COMP_CWORD=5; _vantro_cli; [[ \${COMPREPLY[*]} == sha1 ]]"
check "fish completes --content methods" bash -c "fish -c 'source $root/usr/share/fish/vendor_completions.d/vantro-cli.fish; \
  complete -C\"vantro-cli sync a b --content m\"' | grep -q md5"

# The programs from the unpacked copy, with a temporary home.
home="$work/home"
mkdir -p "$home"
run() {
  if [ "$(id -u)" -eq 0 ] && command -v unshare >/dev/null; then
    # A private, empty /var: the machine's /var/lib stays untouched; the record is looked at inside.
    unshare --mount --propagation private env HOME="$home" XDG_CONFIG_HOME= XDG_STATE_HOME= XDG_DATA_DIRS="$work/xdg" \
      bash -c 'mount -t tmpfs tmpfs /var && "$@"; status=$?; cp -r /var/lib/vantro "'"$work"'/state" 2>/dev/null; exit $status' run "$@"
  else
    env HOME="$home" XDG_CONFIG_HOME= XDG_STATE_HOME= XDG_DATA_DIRS="$work/xdg" "$@"
  fi
}
# vantro-cli from its own package alone: the share/vantro it holds makes it an installed program.
# A portable-use wish beside an installed program is set aside, and said so in the error log.
printf 'UseExeFilePath="1"\r\n' >"$cli_root/usr/share/vantro/SavePath.ini"
printf 'UseExeFilePath="1"\r\n' >"$root/usr/share/vantro/SavePath.ini"
cli_before=$(cd "$cli_root" && find . | sort | md5sum)
before=$(cd "$root" && find . | sort | md5sum)
check "vantro-cli --version" bash -c "'$cli_root/usr/bin/vantro-cli' --version | grep -q '2\\.0'"
mkdir -p "$work/source/photos" "$work/destination"
echo beach >"$work/source/photos/beach.jpg"
echo stale >"$work/destination/stale.txt"
check "vantro-cli sync of a small tree" run "$cli_root/usr/bin/vantro-cli" sync "$work/source" "$work/destination" --quiet
check "the destination mirrors the source" bash -c "diff -r '$work/source' '$work/destination'"
check "the error log says UseExeFilePath=1 was set aside" \
  grep -q "UseExeFilePath=1" "$home/.local/state/Orvane/Vantro/Vantro_Log/VantroErrorLog.txt"

# The systemd user units: systemd-analyze verify on an instance of each (the command's path moved
# to the unpacked copy, the man page looked for only after an install), then the service's command
# line as written, with %E, %h and %i expanded as a user manager does, against a temporary home.
units="$work/units"
mkdir -p "$units" "$work/runtime" && chmod 700 "$work/runtime"
for kind in service timer; do
  sed "s|/usr/bin/vantro-cli|$cli_root/usr/bin/vantro-cli|" "$cli_root/usr/lib/systemd/user/vantro-cli@.$kind" \
    >"$units/vantro-cli@nightly.$kind"
done
verify_units() {
  env HOME="$home" XDG_CONFIG_HOME= XDG_RUNTIME_DIR="$work/runtime" systemd-analyze verify --user "$@" \
    "$units/vantro-cli@nightly.timer" "$units/vantro-cli@nightly.service" >"$work/verify.txt" 2>&1
  local status=$?
  sed 's/^/  systemd-analyze: /' "$work/verify.txt"
  [ $status -eq 0 ] && [ ! -s "$work/verify.txt" ]
}
check "systemd-analyze verify passes on both units" verify_units --man=no
# Another schedule by a drop-in, as vantro-cli(1) shows it: it is read (one that only clears the
# daily time leaves the timer without one, which verify refuses), and the page's own passes.
dropin="$units/vantro-cli@nightly.timer.d"
mkdir -p "$dropin"
printf '[Timer]\nOnCalendar=\n' >"$dropin/schedule.conf"
verify_units --man=no >/dev/null 2>&1
cleared=$?
zcat "$cli_root/usr/share/man/man1/vantro-cli.1.gz" | sed -n '/^\[Timer\]$/,/^\.fi$/p' | grep -v '^\.fi$' | \
  sed 's/\\-/-/g' >"$dropin/schedule.conf"
sed 's/^/  drop-in: /' "$dropin/schedule.conf"
check "the drop-in of vantro-cli(1) gives the timer another schedule" bash -c \
  "[ $cleared -ne 0 ] && grep -qx 'OnCalendar=' '$dropin/schedule.conf' && grep -q '^OnCalendar=.' '$dropin/schedule.conf'"
check "systemd-analyze verify passes with that drop-in" verify_units --man=no
rm -r "$dropin"
check "vantro-cli(1) tells how to enable the timer" bash -c \
  "MANWIDTH=200 man -l '$cli_root/usr/share/man/man1/vantro-cli.1.gz' 2>/dev/null | grep -q 'systemctl --user enable --now vantro-cli@NAME.timer'"
timer="$cli_root/usr/lib/systemd/user/vantro-cli@.timer"
check "the timer runs daily, and a missed run at the next start" bash -c \
  "grep -qx 'OnCalendar=daily' '$timer' && grep -qx 'Persistent=true' '$timer' && grep -qx 'WantedBy=timers.target' '$timer'"
exec_start=$(sed -n 's/^ExecStart=//p' "$cli_root/usr/lib/systemd/user/vantro-cli@.service")
echo "  ExecStart=$exec_start"
check "the service runs the task of its instance with --yes -q" test \
  "$exec_start" = '/usr/bin/vantro-cli sync "%E/Orvane/Vantro/Tasks/%i.vtrt" --yes -q'
unit_home="$work/unit-home"
mkdir -p "$unit_home/.config/Orvane/Vantro/Tasks" "$work/unit-source/docs" "$work/unit-destination"
echo letter >"$work/unit-source/docs/letter.txt"
echo old >"$work/unit-destination/old.txt"
{
  printf '<?xml version="1.0" encoding="utf-8"?>\r\n<InitFile>\r\n  <VTRT_MASTER>%s/</VTRT_MASTER>\r\n' "$work/unit-source"
  printf '  <VTRT_SLAVE>%s/</VTRT_SLAVE>\r\n  <VTRT_ADDMASTER>1</VTRT_ADDMASTER>\r\n' "$work/unit-destination"
  printf '  <VTRT_CHECKSIZE>1</VTRT_CHECKSIZE>\r\n  <VTRT_REMOVESLAVE>1</VTRT_REMOVESLAVE>\r\n  <VTRT_ASK>1</VTRT_ASK>\r\n</InitFile>\r\n'
} >"$unit_home/.config/Orvane/Vantro/Tasks/nightly.vtrt"
run_unit_command() {
  local line=${exec_start//%E/$unit_home/.config}
  line=${line//%h/$unit_home}
  line=${line//%i/nightly}
  line=${line/#\/usr\/bin\//$cli_root/usr/bin/}
  eval "set -- $line"
  # A user manager's environment: HOME, no terminal, nothing on standard input.
  env -i PATH=/usr/bin:/bin HOME="$unit_home" LANG=C.UTF-8 "$@" </dev/null >"$work/unit-output.txt" 2>&1
}
check "the service's command line runs the task" run_unit_command
check "the service's run printed nothing" test ! -s "$work/unit-output.txt"
check "the service's run mirrored the task's tree" bash -c "diff -r '$work/unit-source' '$work/unit-destination'"
check "the service's run logged into the temporary home" \
  test -f "$unit_home/.local/state/Orvane/Vantro/Vantro_Log/VantroLog.txt"
check "nothing was written under the unpacked vantro-cli" test "$(cd "$cli_root" && find . | sort | md5sum)" = "$cli_before"
rm -rf "$home/.local/state"

# An unattended window task in German: the language list and the German texts must be found in
# share/vantro/ for the refusal below to come out in German.
mkdir -p "$home/.config/Orvane/Vantro" "$work/source/more"
echo more >"$work/source/more/notes.txt"
printf '<?xml version="1.0" encoding="utf-8"?>\r\n<InitFile>\r\n  <LanguageName>Deutsch</LanguageName>\r\n</InitFile>\r\n' \
  >"$home/.config/Orvane/Vantro/Vantro.ini"
task() {
  printf '<?xml version="1.0" encoding="utf-8"?>\r\n<InitFile>\r\n  <VTRT_MASTER>%s/</VTRT_MASTER>\r\n' "$1"
  printf '  <VTRT_SLAVE>%s/</VTRT_SLAVE>\r\n  <VTRT_ADDMASTER>1</VTRT_ADDMASTER>\r\n' "$work/destination"
  printf '  <VTRT_CHECKSIZE>1</VTRT_CHECKSIZE>\r\n  <VTRT_REMOVESLAVE>1</VTRT_REMOVESLAVE>\r\n  <VTRT_ASK>0</VTRT_ASK>\r\n</InitFile>\r\n'
}
task "$work/source" >"$work/nightly.vtrta"
task "$work/missing" >"$work/missing.vtrta"
window() { run env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR= timeout 120 "$root/usr/bin/vantro" "$@"; }
check "the window runs a task unattended offscreen" window "$work/nightly.vtrta"
check "the task's run mirrored the tree" bash -c "diff -r '$work/source' '$work/destination'"
window "$work/missing.vtrta" >"$work/window.txt" 2>&1
check "the window speaks German from share/vantro" grep -q "existiert nicht" "$work/window.txt"
check "the window's log is in the per-user state folder" test -f "$home/.local/state/Orvane/Vantro/Vantro_Log/VantroLog.txt"
if [ "$(id -u)" -eq 0 ]; then
  check "the installation record went to /var/lib/vantro, naming share/vantro" \
    grep -q "InstallationDirectory=\"$root/usr/share/vantro/\"" "$work/state/Installation.ini"
fi
check "nothing below the machine data folder of a build tree" test ! -e "$work/xdg/Orvane"
check "nothing was written under the unpacked prefix" test "$(cd "$root" && find . | sort | md5sum)" = "$before"

# A real install only on CI as root, and taken away again.
# Never over a vantro the machine already has, or its record.
if [ "${CI:-}" = true ] && [ "$(id -u)" -eq 0 ] && ! dpkg-query -W vantro vantro-cli >/dev/null 2>&1 && \
    [ ! -e /var/lib/vantro ]; then
  if dpkg -i "$cli_deb" "$deb" >"$work/install.txt" 2>&1; then
    check "the installed vantro-cli runs" bash -c "/usr/bin/vantro-cli --version >/dev/null"
    check "the installed vantro is found by its desktop entry" test -x /usr/bin/vantro -a -f "$desktop"
    # As installed: the command's own path and the man page the units name.
    for kind in service timer; do
      cp "/usr/lib/systemd/user/vantro-cli@.$kind" "$units/vantro-cli@nightly.$kind"
    done
    check "systemd-analyze verify passes on the installed units, man page included" verify_units
  else
    cat "$work/install.txt"; check "the packages install" false
  fi
  dpkg -r vantro vantro-cli >/dev/null 2>&1
  check "the packages are removed again" bash -c \
    "! dpkg-query -W -f='\${Status}\n' vantro vantro-cli 2>/dev/null | grep -q 'ok installed'"
  # A purge runs the postrm, which takes the machine-wide record away.
  mkdir -p /var/lib/vantro && touch /var/lib/vantro/Installation.ini
  dpkg --purge vantro vantro-cli >/dev/null 2>&1
  check "a purge removes /var/lib/vantro" test ! -e /var/lib/vantro
  check "a purge leaves no trace of either package" bash -c "! dpkg-query -W vantro vantro-cli >/dev/null 2>&1"
fi

echo "package checks: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
