#!/usr/bin/env bash
# Checks the Debian package: its control data and maintainer scripts, the files it installs, and
# the units, manual page, desktop entry and AppStream metadata as the system's own tools see them.
# Needs neither root nor network.
#   check-package.sh --build BUILD_DIR [--cpack CPACK]   package that build tree with cpack, then check
#   check-package.sh --deb FILE.deb                      check a package made already
# Exits 0 when every check passed, 1 when one failed, 77 when dpkg-deb is missing.
set -euo pipefail

build_dir=""
cpack=cpack
deb=""
while (($#)); do
    case "$1" in
    --build) build_dir=$2; shift 2 ;;
    --cpack) cpack=$2; shift 2 ;;
    --deb) deb=$2; shift 2 ;;
    *) echo "check-package: unknown argument $1" >&2; exit 2 ;;
    esac
done
if [[ -z "$build_dir" && -z "$deb" ]]; then
    echo "usage: check-package.sh --build BUILD_DIR [--cpack CPACK] | --deb FILE.deb" >&2
    exit 2
fi

if ! command -v dpkg-deb >/dev/null 2>&1; then
    echo "check-package: dpkg-deb is not installed: skipped"
    exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/vitrana-package.XXXXXX")
trap 'rm -rf -- "$work"' EXIT

if [[ -n "$build_dir" ]]; then
    # Into a directory of our own, so that the build tree gets no package or staging files.
    if ! "$cpack" --config "$build_dir/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
        cat "$work/cpack.log" >&2
        echo "FAIL: cpack could not build the package" >&2
        exit 1
    fi
    debs=("$work"/out/*.deb)
    if [[ ! -f "${debs[0]}" ]]; then
        cat "$work/cpack.log" >&2
        echo "FAIL: cpack made no .deb" >&2
        exit 1
    fi
    deb=${debs[0]}
fi

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
ok() {
    echo "ok: $*"
}
# same WHAT ACTUAL EXPECTED: compares one value.
same() {
    if [[ "$2" == "$3" ]]; then ok "$1: $2"; else fail "$1 is '$2', not '$3'"; fi
}
# check DESCRIPTION COMMAND...: runs the command quietly and reports it.
check() {
    local what=$1
    shift
    if "$@" >/dev/null 2>&1; then ok "$what"; else fail "$what"; fi
}

echo "package: $deb ($(du -h "$deb" | cut -f1))"

# --- Control data
field() {
    dpkg-deb -f "$deb" "$1"
}
same Package "$(field Package)" vitrana
arch=$(dpkg --print-architecture 2>/dev/null || true)
if [[ -n "$arch" ]]; then
    same Architecture "$(field Architecture)" "$arch"
fi
maintainer=$(field Maintainer)
maintainer_form='^[^<]+ <[^@>]+@[^>]+>$'
if [[ "$maintainer" =~ $maintainer_form ]]; then
    ok "Maintainer: $maintainer"
else
    fail "Maintainer is not 'Name <address>': '$maintainer'"
fi
depends=$(field Depends)
for needed in adduser libqt6core6 libqt6network6 libqt6sql6-sqlite libmariadb3; do
    one_of='(^|[ ,])'"$needed"'([ ,(]|$)'
    if [[ "$depends" =~ $one_of ]]; then ok "Depends on $needed"; else fail "Depends lacks $needed: $depends"; fi
done

dpkg-deb -e "$deb" "$work/control"
for script in postinst prerm postrm; do
    file="$work/control/$script"
    if [[ ! -f "$file" ]]; then
        fail "maintainer script $script missing"
        continue
    fi
    check "$script is executable" test -x "$file"
    check "$script is valid sh" sh -n "$file"
    if command -v shellcheck >/dev/null 2>&1; then
        check "$script passes shellcheck" shellcheck -s sh "$file"
    fi
done

# --- Contents
dpkg-deb -c "$deb" >"$work/contents"
listed() {
    # dpkg-deb -c: mode owner/group size date time path
    awk -v p="$1" '$6 == p { found = 1 } END { exit !found }' "$work/contents"
}
for path in ./usr/bin/vitrana \
    ./usr/lib/systemd/system/vitrana.service \
    ./usr/lib/systemd/system/vitrana@.service \
    ./usr/share/man/man1/vitrana.1.gz \
    ./usr/share/bash-completion/completions/vitrana \
    ./usr/share/metainfo/invalid.vitrana.vitrana.metainfo.xml \
    ./usr/share/applications/vitrana.desktop \
    ./usr/share/icons/hicolor/scalable/apps/vitrana.svg \
    ./usr/share/doc/vitrana/MONITOR.INI.example \
    ./usr/share/doc/vitrana/guia-do-operador.md \
    ./usr/share/doc/vitrana/copyright; do
    check "holds ${path#.}" listed "$path"
done
# Settings with passwords are the operator's; the package must never ship or replace them.
if awk '$6 ~ /^\.\/etc\// { found = 1 } END { exit !found }' "$work/contents"; then
    fail "the package ships files under /etc: $(awk '$6 ~ /^\.\/etc\// { print $6 }' "$work/contents" | tr '\n' ' ')"
else
    ok "ships nothing under /etc"
fi
if awk '$2 != "root/root" { found = 1 } END { exit !found }' "$work/contents"; then
    fail "files not owned by root/root"
else
    ok "every file owned by root/root"
fi
same "the program's mode" "$(awk '$6 == "./usr/bin/vitrana" { print $1 }' "$work/contents")" -rwxr-xr-x

# --- The installed tree
root="$work/root"
dpkg-deb -x "$deb" "$root"
check "the packaged program runs (--help)" "$root/usr/bin/vitrana" --help
if "$root/usr/bin/vitrana" --help | tail -n 1 | grep -q 'man vitrana'; then
    ok "--help ends by pointing to the manual page"
else
    fail "--help does not end by pointing to the manual page"
fi

units="$root/usr/lib/systemd/system"
# unit_value KEY [UNIT]: the value of KEY in the one-shop unit, or in UNIT.
unit_value() {
    sed -n "s/^$1=//p" "${2:-$units/vitrana.service}"
}
exec_start=$(unit_value ExecStart)
same ExecStart "$exec_start" "/usr/bin/vitrana --watch --config /etc/vitrana/MONITOR.INI"
binary=${exec_start%% *}
check "ExecStart's program is in the package" test -x "$root$binary"
template="$units/vitrana@.service"
same "template ExecStart" "$(unit_value ExecStart "$template")" "/usr/bin/vitrana --watch --config /etc/vitrana/%i.INI"
same "template SyslogIdentifier" "$(unit_value SyslogIdentifier "$template")" "vitrana@%i"
if grep -qxF '#LoadCredentialEncrypted=vitrana.senha:/etc/credstore.encrypted/vitrana-%i.senha' "$template"; then
    ok "the template shows how to load the password as a credential"
else
    fail "the template lacks the commented LoadCredentialEncrypted= example"
fi
# A program linked with libsystemd notifies systemd; one without it must not claim to.
links_systemd='(^|[ ,])libsystemd0([ ,(]|$)'
if [[ "$(field Depends)" =~ $links_systemd ]]; then service_type="notify"; else service_type="exec"; fi
for unit in "$units/vitrana.service" "$template"; do
    name=${unit##*/}
    same "$name Type" "$(unit_value Type "$unit")" "$service_type"
    same "$name User" "$(unit_value User "$unit")" vitrana
    same "$name Restart" "$(unit_value Restart "$unit")" on-failure
    same "$name RestartPreventExitStatus" "$(unit_value RestartPreventExitStatus "$unit")" 2
    same "$name After" "$(unit_value After "$unit")" network-online.target
    same "$name Wants" "$(unit_value Wants "$unit")" network-online.target
done

if command -v systemd-analyze >/dev/null 2>&1; then
    # verify wants ExecStart's program and the Documentation= manual page to exist: point it at
    # the unpacked ones. The template is verified as the instance vitrana@loja.
    mkdir -p "$work/unit"
    for unit in vitrana.service vitrana@.service; do
        sed "s#^ExecStart=$binary #ExecStart=$root$binary #" "$units/$unit" >"$work/unit/$unit"
    done
    for unit in vitrana.service vitrana@loja.service; do
        if verify=$(MANPATH="$root/usr/share/man" systemd-analyze verify "$work/unit/$unit" 2>&1) \
            && [[ -z "$verify" ]]; then
            ok "systemd-analyze verify $unit"
        else
            # Warnings (an unknown key, a bad value) count too: systemd would ignore the line.
            fail "systemd-analyze verify $unit: $verify"
        fi
    done
else
    echo "skipped: systemd-analyze verify (systemd-analyze is not installed)"
fi

manpage="$root/usr/share/man/man1/vitrana.1.gz"
if command -v man >/dev/null 2>&1; then
    # man-db says what groff finds wrong on standard error; a clean page says nothing.
    if report=$(MANWIDTH=80 man --warnings -l "$manpage" 2>&1 >/dev/null) && [[ -z "$report" ]]; then
        ok "man --warnings -l: no warnings"
    else
        fail "man --warnings -l: $report"
    fi
else
    echo "skipped: the manual page's warnings (man-db is not installed)"
fi

completion="$root/usr/share/bash-completion/completions/vitrana"
check "the bash completion is valid bash" bash -n "$completion"
if bash -c 'source "$1"; COMP_WORDS=(vitrana --sta); COMP_CWORD=1; _vitrana; [[ "${COMPREPLY[*]}" == --status ]]' \
    _ "$completion"; then
    ok "the bash completion completes --sta to --status"
else
    fail "the bash completion does not complete --sta to --status"
fi

metainfo="$root/usr/share/metainfo/invalid.vitrana.vitrana.metainfo.xml"
if command -v appstreamcli >/dev/null 2>&1; then
    if report=$(appstreamcli validate --no-net "$metainfo" 2>&1); then
        ok "appstreamcli validate --no-net"
    else
        fail "appstreamcli validate --no-net: $report"
    fi
else
    echo "skipped: appstreamcli validate (appstream is not installed)"
fi
if grep -q '<launchable type="desktop-id">vitrana.desktop</launchable>' "$metainfo"; then
    ok "the metainfo launches vitrana.desktop"
else
    fail "the metainfo does not name vitrana.desktop as its launchable"
fi

desktop="$root/usr/share/applications/vitrana.desktop"
if command -v desktop-file-validate >/dev/null 2>&1; then
    if report=$(desktop-file-validate "$desktop" 2>&1) && [[ -z "$report" ]]; then
        ok "desktop-file-validate"
    else
        fail "desktop-file-validate: $report"
    fi
else
    echo "skipped: desktop-file-validate (desktop-file-utils is not installed)"
fi
same "desktop entry Exec" "$(sed -n 's/^Exec=//p' "$desktop")" vitrana
same "desktop entry Icon" "$(sed -n 's/^Icon=//p' "$desktop")" vitrana

icon="$root/usr/share/icons/hicolor/scalable/apps/vitrana.svg"
if command -v python3 >/dev/null 2>&1; then
    check "the icon is well-formed SVG" python3 -c '
import sys, xml.etree.ElementTree as ET
sys.exit(ET.parse(sys.argv[1]).getroot().tag != "{http://www.w3.org/2000/svg}svg")' "$icon"
else
    echo "skipped: the icon's XML (python3 is not installed)"
fi

example="$root/usr/share/doc/vitrana/MONITOR.INI.example"
secrets=$(grep -E '^(SENHA|SENHA_I|WC_CONSUMER_SECRET)=.' "$example" || true)
if [[ -z "$secrets" ]]; then
    ok "the example settings hold no password"
else
    fail "the example settings hold secrets: $secrets"
fi
# The program must accept the example as it stands: a bad value ends with status 2 or, for a
# connection setting, a message on stderr. Monitoring off keeps it from connecting; the local
# host keeps even a faulty example off the network.
sed -e 's/^MONITORAECOMERCE=.*/MONITORAECOMERCE=0/' -e 's/^\(HOST\|HOST_I\)=.*/\1=127.0.0.1/' \
    "$example" >"$work/MONITOR.INI"
# As the package installs it: the file holds passwords, and one others may read is warned of.
chmod 0600 "$work/MONITOR.INI"
if QT_QPA_PLATFORM=offscreen "$root/usr/bin/vitrana" --sync --config "$work/MONITOR.INI" \
    >"$work/sync.out" 2>"$work/sync.err" </dev/null && [[ ! -s "$work/sync.err" ]]; then
    ok "the program reads the example settings"
else
    fail "the program does not take the example settings: $(cat "$work/sync.err")"
fi

# The licence: GPL-3.0-or-later, as the package's copyright file says.
if grep -q '^License: GPL-3+$' "$root/usr/share/doc/vitrana/copyright" 2>/dev/null; then
    ok "copyright: GPL-3+"
else
    fail "the copyright file does not name GPL-3+"
fi

# The service keeps its run history in its state folder, and may write the metrics file where
# the example settings put it: the unit and the example agree on that folder.
same StateDirectory "$(unit_value StateDirectory)" vitrana
metrics=$(sed -n 's/^METRICAS_ARQUIVO=//p' "$example")
# A folder (ending in /) gets one file per settings file in it.
if [[ "$metrics" == */ ]]; then metrics_dir=${metrics%/}; else metrics_dir=$(dirname -- "$metrics"); fi
writable=$(unit_value ReadWritePaths | tr ' ' '\n' | sed 's/^-//')
if [[ -n "$metrics" ]] && grep -qxF -- "$metrics_dir" <<<"$writable"; then
    ok "the unit may write the example's metrics file ($metrics)"
else
    fail "METRICAS_ARQUIVO of the example ($metrics) is outside the unit's ReadWritePaths ($writable)"
fi

if ((failures > 0)); then
    echo "check-package: $failures check(s) failed" >&2
    exit 1
fi
echo "check-package: all checks passed"
