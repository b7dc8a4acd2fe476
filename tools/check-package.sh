#!/usr/bin/env bash
# Checks a built vantro .deb without changing the machine: lintian, the control fields, and the
# programs run from a dpkg -x copy in a temporary folder (the per-user files go to a temporary home;
# as root, the machine-wide record goes to a private /var). Installs with dpkg -i only on CI as root.
# Usage: tools/check-package.sh build-package/vantro_VERSION_ARCH.deb
set -uo pipefail
deb=${1:?usage: $0 PACKAGE.deb}
deb=$(realpath "$deb")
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

# lintian: errors fail; warnings are shown.
lintian --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1
sed 's/^/  lintian: /' "$work/lintian.txt"
check "lintian reports no errors" bash -c "! grep -q '^E:' '$work/lintian.txt'"

depends=$(dpkg-deb -f "$deb" Depends)
echo "  Depends: $depends"
for needed in libc6 libstdc++6 libqt6widgets6 libqt6gui6 libqt6core6 libfmt libglib2.0-0 qt6-qpa-plugins \
    qt6-translations-l10n; do
  check "Depends names $needed" grep -q "$needed" <<<"$depends"
done
check "the package is named vantro 2.0.0-1" test "$(dpkg-deb -f "$deb" Package Version | tr '\n' ' ')" = \
  "Package: vantro Version: 2.0.0-1 "
check "postrm purges /var/lib/vantro" bash -c "dpkg-deb --ctrl-tarfile '$deb' | tar -xO ./postrm | grep -q 'rm -rf /var/lib/vantro'"

root="$work/root"
dpkg -x "$deb" "$root"
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' | sort >"$work/files.txt"
for path in /usr/bin/vantro /usr/bin/vantro-cli /usr/share/vantro/Vantro_Languages.ini \
    /usr/share/vantro/Vantro_German.ini /usr/share/vantro/Vantro_English.html /usr/share/vantro/Vantro_German.html \
    /usr/share/vantro/Vantro_About.png /usr/share/man/man1/vantro.1.gz /usr/share/man/man1/vantro-cli.1.gz \
    /usr/share/bash-completion/completions/vantro-cli /usr/share/zsh/vendor-completions/_vantro-cli \
    /usr/share/fish/vendor_completions.d/vantro-cli.fish /usr/share/doc/vantro/copyright \
    /usr/share/doc/vantro/changelog.Debian.gz /usr/share/doc/vantro/LICENSE /usr/share/doc/vantro/changelog.gz; do
  check "the package holds $path" grep -qx "$path" "$work/files.txt"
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
check "appstreamcli validate --no-net" appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/$app_id.metainfo.xml"
mkdir -p "$work/mime/packages" && cp "$root/usr/share/mime/packages/$app_id.xml" "$work/mime/packages/"
check "update-mime-database takes the MIME types" bash -c "update-mime-database '$work/mime' >/dev/null 2>&1 && \
  grep -q 'application/x-vantro-task:\\*.vtrt$' '$work/mime/globs2' && grep -q ':\\*.vtrta$' '$work/mime/globs2' && \
  grep -q 'application/x-vantro-content:\\*.vtrc$' '$work/mime/globs2'"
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
# A portable-use wish beside an installed program is set aside, and said so in the error log.
printf 'UseExeFilePath="1"\r\n' >"$root/usr/share/vantro/SavePath.ini"
before=$(cd "$root" && find . | sort | md5sum)
check "vantro-cli --version" bash -c "'$root/usr/bin/vantro-cli' --version | grep -q '2\\.0'"
mkdir -p "$work/source/photos" "$work/destination"
echo beach >"$work/source/photos/beach.jpg"
echo stale >"$work/destination/stale.txt"
check "vantro-cli sync of a small tree" run "$root/usr/bin/vantro-cli" sync "$work/source" "$work/destination" --quiet
check "the destination mirrors the source" bash -c "diff -r '$work/source' '$work/destination'"
check "the error log says UseExeFilePath=1 was set aside" \
  grep -q "UseExeFilePath=1" "$home/.local/state/Orvane/Vantro/Vantro_Log/VantroErrorLog.txt"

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
if [ "${CI:-}" = true ] && [ "$(id -u)" -eq 0 ] && ! dpkg-query -W vantro >/dev/null 2>&1 && [ ! -e /var/lib/vantro ]; then
  if dpkg -i "$deb" >"$work/install.txt" 2>&1; then
    check "the installed vantro-cli runs" bash -c "/usr/bin/vantro-cli --version >/dev/null"
  else
    cat "$work/install.txt"; check "the package installs" false
  fi
  dpkg -r vantro >/dev/null 2>&1
  check "the package is removed again" bash -c "! dpkg-query -W -f='\${Status}' vantro 2>/dev/null | grep -q 'ok installed'"
  # A purge runs the postrm, which takes the machine-wide record away.
  mkdir -p /var/lib/vantro && touch /var/lib/vantro/Installation.ini
  dpkg --purge vantro >/dev/null 2>&1
  check "a purge removes /var/lib/vantro" test ! -e /var/lib/vantro
fi

echo "package checks: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
