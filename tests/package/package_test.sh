#!/bin/sh
# Package test: cpack -G DEB makes the command-line package and the window
# package; lintian, their fields (the command-line one needs no GUI), unpack
# both with dpkg-deb into a temporary root, check the installed files and run
# the installed program; install the command-line package alone with dpkg
# into a root of its own, format a file, then install the window package on
# top; last, a DESTDIR install that finds a catalog added under its share
# folder.
# Usage: package_test.sh CPACK BUILD_DIR FIXTURES [BUILT_EXE COMPLETION_TEST CMAKE]
# Exit 0 passed, 1 failed, 77 skipped (no executable target yet).
set -eu

cpack=$1 build=$2 fixtures=$3 built_exe=${4:-} completion_test=${5:-} cmake=${6:-cmake}
app_id=io.github.jxkit.DovUvavOdovaveva
exe_name=jxDovUvavOdovaveva

tmp=$(mktemp -d "${TMPDIR:-/tmp}/package-test.XXXXXX")
trap 'rm -rf "$tmp"' EXIT INT TERM
root=$tmp/root
checks=0

fail() { echo "FAIL: $*" >&2; exit 1; }
ok() { checks=$((checks + 1)); echo "ok: $*"; }
need() { # need COMMAND DEBIAN-PACKAGE
    command -v "$1" >/dev/null 2>&1 || fail "$1 not found; install the Debian package $2"
}
need dpkg-deb dpkg
need desktop-file-validate desktop-file-utils
need appstreamcli appstream
need man man-db
need file file
need lintian lintian
need msgfmt gettext
need msgunfmt gettext

# --- build and unpack the package -------------------------------------------
[ -f "$build/CPackConfig.cmake" ] || fail "no CPackConfig.cmake in $build"
if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1; then
    cat "$tmp/cpack.log" >&2
    fail "cpack -G DEB failed"
fi
set -- "$tmp"/out/*.deb
[ $# -eq 2 ] || { cat "$tmp/cpack.log" >&2; fail "cpack made $# packages, not 2: $*"; }
cli_deb=$(ls "$tmp"/out/jxdovuvavodovaveva_*.deb)
gui_deb=$(ls "$tmp"/out/jxdovuvavodovaveva-gui_*.deb)
ok "packages built: $(basename "$cli_deb") $(basename "$gui_deb")"

# Debian's own package checker: no errors, and no hardening tag (those are
# only shown with the informational tags).
for deb in "$cli_deb" "$gui_deb"; do
    lintian -I --fail-on error "$deb" >"$tmp/lintian.log" 2>&1 ||
        { cat "$tmp/lintian.log" >&2; fail "lintian finds errors in $(basename "$deb")"; }
    if grep -E '^E: |hardening-' "$tmp/lintian.log" >&2; then
        fail "lintian reports errors or missing hardening in $(basename "$deb")"
    fi
done
ok "lintian: no errors, no hardening tags"

field() { dpkg-deb -f "$1" "$2"; }
for deb in "$cli_deb" "$gui_deb"; do
    [ "$(field "$deb" Section)" = utils ] || fail "Section is '$(field "$deb" Section)'"
    [ -n "$(field "$deb" Maintainer)" ] || fail "no Maintainer"
    [ -n "$(field "$deb" Description)" ] || fail "no Description"
    if field "$deb" Depends | grep -q qt6-qpa-plugins; then
        fail "$(basename "$deb") depends on qt6-qpa-plugins"
    fi
done
[ "$(field "$cli_deb" Package)" = jxdovuvavodovaveva ] || fail "Package is '$(field "$cli_deb" Package)'"
[ "$(field "$gui_deb" Package)" = jxdovuvavodovaveva-gui ] || fail "Package is '$(field "$gui_deb" Package)'"
# The libraries come from the program's links, so only with a program. The
# command-line package needs Qt Core and no part of the desktop.
depends=$(field "$cli_deb" Depends)
libs="libqt6core6 libicu"
[ -n "$built_exe" ] || libs=""
for lib in $libs; do
    echo "$depends" | grep -q "$lib" || fail "the command-line package's Depends lacks $lib: $depends"
done
for lib in libqt6gui6 libqt6widgets6 libfontconfig libx11 libxcb qt6-translations-l10n; do
    if echo "$depends" | grep -q "$lib"; then
        fail "the command-line package depends on $lib: $depends"
    fi
done
[ -z "$(field "$cli_deb" Recommends)" ] || fail "the command-line package recommends $(field "$cli_deb" Recommends)"
gui_depends=$(field "$gui_deb" Depends)
version=$(field "$cli_deb" Version)
echo "$gui_depends" | grep -qF "jxdovuvavodovaveva (= $version)" ||
    fail "the window package does not depend on the command-line package of its version: $gui_depends"
gui_libs="libqt6widgets6"
[ -n "$built_exe" ] || gui_libs=""
for lib in $gui_libs; do
    echo "$gui_depends" | grep -q "$lib" || fail "the window package's Depends lacks $lib: $gui_depends"
done
[ "$(field "$gui_deb" Recommends)" = qt6-translations-l10n ] ||
    fail "the window package recommends '$(field "$gui_deb" Recommends)'"
ok "control fields (Depends: $depends; window: $gui_depends)"

for deb in "$cli_deb" "$gui_deb"; do
    dpkg-deb -x "$deb" "$root"
    dpkg-deb -c "$deb" >"$tmp/contents.txt"
    if grep -q '\./build\|/work/' "$tmp/contents.txt"; then
        fail "the package holds build paths: $(grep '\./build\|/work/' "$tmp/contents.txt")"
    fi
done
# What belongs to the desktop is in the window package only.
dpkg-deb -c "$cli_deb" >"$tmp/cli-contents.txt"
if grep -E 'applications/|metainfo/|icons/|mime/|\.so$' "$tmp/cli-contents.txt" >&2; then
    fail "the command-line package holds parts of the window"
fi
dpkg-deb -c "$gui_deb" >"$tmp/gui-contents.txt"
if grep -E 'usr/bin/|man1/|completion|locale/' "$tmp/gui-contents.txt" >&2; then
    fail "the window package holds parts of the command-line package"
fi
ok "files split between the command-line and the window package"

# --- desktop entry, metainfo, MIME type -------------------------------------
desktop=$root/usr/share/applications/$app_id.desktop
[ -f "$desktop" ] || fail "desktop entry missing: $desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
grep -qx "Exec=$exe_name %f" "$desktop" || fail "desktop entry: unexpected Exec line"
grep -qx "Icon=$app_id" "$desktop" || fail "desktop entry: unexpected Icon line"
grep -qx "MimeType=text/x-ini;" "$desktop" || fail "desktop entry: unexpected MimeType line"
ok "desktop entry"

metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
[ -f "$metainfo" ] || fail "metainfo missing: $metainfo"
appstreamcli validate --no-net "$metainfo" >"$tmp/as.log" 2>&1 || { cat "$tmp/as.log" >&2; fail "appstreamcli rejects the metainfo"; }
grep -q "<id>$app_id</id>" "$metainfo" || fail "metainfo id"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" || fail "metainfo launchable"
grep -q "<release version=\"[0-9][^\"]*\" date=\"[0-9-]*\"" "$metainfo" || fail "metainfo release"
appstreamcli validate-tree --no-net "$root" >"$tmp/as.log" 2>&1 || { cat "$tmp/as.log" >&2; fail "appstreamcli validate-tree rejects the installed tree"; }
ok "metainfo"

mime=$root/usr/share/mime/packages/$app_id.xml
[ -f "$mime" ] || fail "MIME package missing: $mime"
if command -v update-mime-database >/dev/null 2>&1; then
    mkdir -p "$tmp/mime/packages"
    cp "$mime" "$tmp/mime/packages/"
    update-mime-database "$tmp/mime" >/dev/null 2>&1 || fail "update-mime-database rejects $mime"
    grep -q '^[0-9]*:text/x-ini:\*\.ini$' "$tmp/mime/globs2" || fail "*.ini does not map to text/x-ini"
    ok "MIME type text/x-ini for *.ini"
fi

for package in jxdovuvavodovaveva jxdovuvavodovaveva-gui; do
    [ -f "$root/usr/share/doc/$package/copyright" ] || fail "no copyright file for $package"
done

# --- icons --------------------------------------------------------------------
icons=$root/usr/share/icons/hicolor
[ -f "$icons/scalable/apps/$app_id.svg" ] || fail "scalable icon missing"
for size in 16 22 24 32 48 64 128 256; do
    png=$icons/${size}x$size/apps/$app_id.png
    [ -f "$png" ] || fail "icon missing: ${size}x$size (rsvg-convert from librsvg2-bin at build time?)"
    file -b "$png" | grep -q "^PNG image data, $size x $size," || fail "not a ${size}x$size PNG: $(file -b "$png")"
done
ok "icons: scalable and 16 to 256"

# --- man page -------------------------------------------------------------------
manpage=$root/usr/share/man/man1/$exe_name.1.gz
[ -f "$manpage" ] || fail "man page missing: $manpage"
MANWIDTH=80 man --warnings -l "$manpage" >"$tmp/man.txt" 2>"$tmp/man.err" || fail "man -l failed: $(cat "$tmp/man.err")"
[ ! -s "$tmp/man.err" ] || fail "man page warnings: $(cat "$tmp/man.err")"
for word in NAME SYNOPSIS DESCRIPTION OPTIONS PARAMETERS "EXIT STATUS" EXAMPLES ENVIRONMENT \
        --help -? --SortSections= --SortItems= --template= --StartupLog= SrcFile DestFile \
        --check --diff --inplace --version --LineBreaks= \
        alpha template LANG "$exe_name [options] [SrcFile] [DestFile]"; do
    grep -qF -- "$word" "$tmp/man.txt" || fail "man page lacks '$word'"
done
ok "man page"

if [ -z "$built_exe" ]; then
    echo "SKIP: the build defines no $exe_name target yet; package and desktop files checked ($checks checks), the installed program not run"
    exit 77
fi

# --- shell completion, catalogs -------------------------------------------------
bash_completion=$root/usr/share/bash-completion/completions/$exe_name
zsh_completion=$root/usr/share/zsh/vendor-completions/_$exe_name
[ -f "$bash_completion" ] || fail "bash completion missing: $bash_completion"
[ -f "$zsh_completion" ] || fail "zsh completion missing: $zsh_completion"
ok "shell completion for bash and zsh"

catalogs=$root/usr/share/$exe_name/locale
for lang in de en fr; do
    for domain in default jxkit; do
        mo=$catalogs/$lang/LC_MESSAGES/$domain.mo
        [ -f "$mo" ] || fail "catalog missing: $mo"
        msgunfmt "$mo" >"$tmp/catalog.po" 2>"$tmp/catalog.err" || fail "msgunfmt rejects $mo: $(cat "$tmp/catalog.err")"
    done
done
msgunfmt "$catalogs/de/LC_MESSAGES/default.mo" | grep -qx 'msgstr "Schließen"' ||
    fail "the installed German catalog does not translate Close"
ok "catalogs de, en, fr installed under share/$exe_name/locale"

# --- the installed program ------------------------------------------------------
exe=$root/usr/bin/$exe_name
[ -x "$exe" ] || fail "program missing: $exe"
file -b "$exe" | grep -q '^ELF' || fail "not an ELF executable: $(file -b "$exe")"
# Stripping keeps the version resource section and its bytes.
if command -v readelf >/dev/null 2>&1 && readelf -S -W "$built_exe" | grep -q ' jx_version '; then
    readelf -x jx_version "$built_exe" >"$tmp/version-built.txt"
    readelf -x jx_version "$exe" >"$tmp/version-installed.txt" 2>&1 ||
        fail "the installed program lost its version resource"
    cmp -s "$tmp/version-built.txt" "$tmp/version-installed.txt" ||
        fail "the installed program's version resource differs from the built one's"
fi
ok "program installed"

# Console mode and the offscreen platform, whatever the caller's desktop.
run() { env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen LANG=C LC_ALL=C "$@"; }

work="$tmp/work dir"
mkdir -p "$work"
cp "$fixtures/source.ini" "$work/my source.ini"

batch() { # batch NAME EXPECTED DEST ARGS...: run, expect exit 0 and DEST = EXPECTED
    name=$1 expected=$2 dest=$3
    shift 3
    rc=0
    run "$exe" "$@" >"$tmp/out.txt" 2>"$tmp/err.txt" || rc=$?
    [ $rc -eq 0 ] || fail "$name: exit code $rc: $(cat "$tmp/err.txt")"
    [ -f "$dest" ] || fail "$name: nothing written"
    cmp "$expected" "$dest" || fail "$name: output differs from $(basename "$expected")"
    ok "batch, $name"
}
batch "alphabetical, names with blanks" "$fixtures/expected-alpha.ini" "$work/sorted out.ini" \
    "$work/my source.ini" "$work/sorted out.ini"
batch "UTF-8 source" "$fixtures/expected-alpha-utf8.ini" "$work/utf8.ini" \
    "$fixtures/source-utf8.ini" "$work/utf8.ini"
batch "unsorted" "$fixtures/expected-unsorted.ini" "$work/unsorted.ini" \
    --SortSections=no --SortItems=no "$fixtures/source.ini" "$work/unsorted.ini"
batch "by template" "$fixtures/expected-template.ini" "$work/template.ini" \
    --SortSections=template --SortItems=TEMPLATE "--template=$fixtures/template.ini" \
    "$fixtures/source.ini" "$work/template.ini"

rc=0
run "$exe" --SortSections=none "$fixtures/source.ini" "$work/invalid.ini" >"$tmp/out.txt" 2>"$tmp/err.txt" || rc=$?
[ $rc -eq 1 ] || fail "invalid sort value: exit code $rc, expected 1"
[ ! -e "$work/invalid.ini" ] || fail "invalid sort value: a destination was written"
grep -q 'none' "$tmp/err.txt" || fail "invalid sort value: the error does not name the value: $(cat "$tmp/err.txt")"
ok "invalid sort value: exit code 1, nothing written"

rc=0
run "$exe" --help >"$tmp/help.txt" 2>"$tmp/help.err" || rc=$?
[ $rc -eq 1 ] || fail "--help: exit code $rc, expected 1"
grep -qF "$exe_name [options] [SrcFile] [DestFile]" "$tmp/help.txt" ||
    fail "--help: no usage line in: $(cat "$tmp/help.txt" "$tmp/help.err")"
for word in --SortSections=value --SortItems=value --template=value --StartupLog=value SrcFile DestFile; do
    grep -qF -- "$word" "$tmp/help.txt" || fail "--help lacks '$word'"
done
ok "--help: exit code 1 and usage text"

# The packed program must behave as the one in the build tree (stripping must
# not lose the carried catalogs): compare the help in each carried language,
# both called by the same name.
built_dir=$(dirname "$built_exe")
for lang in C de_DE.UTF-8 fr_FR.UTF-8; do
    rc=0
    env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen LC_ALL= LANG=$lang PATH="$root/usr/bin:$PATH" \
        "$exe_name" --help >"$tmp/help-installed.txt" 2>&1 || rc=$?
    env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen LC_ALL= LANG=$lang PATH="$built_dir:$PATH" \
        "$exe_name" --help >"$tmp/help-built.txt" 2>&1 || rc=$?
    cmp -s "$tmp/help-installed.txt" "$tmp/help-built.txt" ||
        fail "LANG=$lang: the installed program's help differs from the built one's"
done
ok "help in C, de and fr as in the build tree"

if [ -n "$completion_test" ]; then
    bash "$completion_test" "$bash_completion" "$exe" "$zsh_completion" >"$tmp/completion.log" 2>&1 ||
        { cat "$tmp/completion.log" >&2; fail "the installed completion does not fit the installed program"; }
    ok "the installed completion offers every option of the installed program's help"
fi

# --- dpkg install: the command-line package alone, then the window package ------
# A root of its own whose package database lists what this machine has
# installed, so dpkg checks the packages' Depends for real; the files of
# those packages are the machine's own.
if [ -r /var/lib/dpkg/status ]; then
    droot=$tmp/dpkg-root
    mkdir -p "$droot/var/lib/dpkg/info" "$droot/var/lib/dpkg/updates"
    awk 'BEGIN { RS = ""; ORS = "\n\n" } !/^Package: jxdovuvavodovaveva/' /var/lib/dpkg/status \
        >"$droot/var/lib/dpkg/status"
    : >"$droot/var/lib/dpkg/available"
    dpkg_root() { dpkg --root="$droot" --force-not-root --log=/dev/null "$@"; }
    dpkg_root -i "$cli_deb" >"$tmp/dpkg.log" 2>&1 ||
        { cat "$tmp/dpkg.log" >&2; fail "dpkg cannot install the command-line package alone"; }
    installed_exe=$droot/usr/bin/$exe_name
    rc=0
    run "$installed_exe" "$fixtures/source.ini" "$work/dpkg.ini" >"$tmp/out.txt" 2>"$tmp/err.txt" || rc=$?
    [ $rc -eq 0 ] || fail "the command-line package's program: exit code $rc: $(cat "$tmp/err.txt")"
    cmp "$fixtures/expected-alpha.ini" "$work/dpkg.ini" || fail "the command-line package's program formats differently"
    rc=0
    run "$installed_exe" "$fixtures/source.ini" >"$tmp/out.txt" 2>"$tmp/err.txt" || rc=$?
    [ $rc -eq 1 ] && grep -qF "$droot/usr/lib/jxDovUvavOdovaveva/libjxDovUvavOdovavevaWindow.so: not found" "$tmp/err.txt" ||
        fail "without the window package a window run does not say where the window part is missing (exit code $rc): $(cat "$tmp/err.txt")"
    ok "the command-line package installs alone with dpkg and formats; a window asked for is refused with a message"

    # The window package's maintainer scripts would run ldconfig inside the
    # root, which holds no system: its dependencies are checked by a dry run,
    # its files unpacked.
    dpkg_root --dry-run -i "$gui_deb" >"$tmp/dpkg.log" 2>&1 ||
        { cat "$tmp/dpkg.log" >&2; fail "dpkg finds the window package's dependencies unmet on top of the command-line one"; }
    dpkg_root --unpack "$gui_deb" >"$tmp/dpkg.log" 2>&1 ||
        { cat "$tmp/dpkg.log" >&2; fail "dpkg cannot unpack the window package"; }
    rc=0
    run "$installed_exe" "$fixtures/source.ini" >"$tmp/out.txt" 2>"$tmp/err.txt" || rc=$?
    [ $rc -eq 1 ] && grep -q '(ENoDisplay)$' "$tmp/err.txt" ||
        fail "with the window package the program does not build its window (exit code $rc): $(cat "$tmp/err.txt")"
    ok "the window package installs on top: the program loads its window part from lib/jxDovUvavOdovaveva"
fi

# --- DESTDIR install: a catalog added for a language that is not carried ----------
dest=$tmp/destdir
DESTDIR=$dest "$cmake" --install "$build" --prefix /usr >"$tmp/install.log" 2>&1 ||
    { cat "$tmp/install.log" >&2; fail "cmake --install with DESTDIR failed"; }
installed=$dest/usr/bin/$exe_name
[ -x "$installed" ] || fail "DESTDIR install: no program at $installed"
[ -f "$dest/usr/share/$exe_name/locale/de/LC_MESSAGES/jxkit.mo" ] || fail "DESTDIR install: no catalogs"
italian=$dest/usr/share/$exe_name/locale/it/LC_MESSAGES
mkdir -p "$italian"
catalog_po() { # catalog_po MSGID MSGSTR
    printf 'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n\nmsgid "%s"\nmsgstr "%s"\n' "$1" "$2"
}
catalog_po "Source INI file to read and format" "File INI di origine da leggere e formattare" >"$tmp/default.po"
catalog_po "display parameter help" "mostra l'aiuto sui parametri" >"$tmp/jxkit.po"
msgfmt --check -o "$italian/default.mo" "$tmp/default.po" || fail "msgfmt: default.po"
msgfmt --check -o "$italian/jxkit.mo" "$tmp/jxkit.po" || fail "msgfmt: jxkit.po"
rc=0
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen LC_ALL= LANG=it_IT.UTF-8 \
    "$installed" --help >"$tmp/help-it.txt" 2>&1 || rc=$?
[ $rc -eq 1 ] || fail "LANG=it_IT.UTF-8 --help: exit code $rc: $(cat "$tmp/help-it.txt")"
grep -qF "SrcFile           : File INI di origine da leggere e formattare" "$tmp/help-it.txt" ||
    fail "the added Italian catalog of the program is not used: $(cat "$tmp/help-it.txt")"
grep -qF "mostra l'aiuto sui parametri" "$tmp/help-it.txt" ||
    fail "the added Italian catalog of the library is not used: $(cat "$tmp/help-it.txt")"
grep -qF "DestFile          : Destination INI file to write" "$tmp/help-it.txt" ||
    fail "a text without an Italian entry is not shown as written: $(cat "$tmp/help-it.txt")"
ok "DESTDIR install: catalogs added under share/$exe_name/locale/it are used"

echo "package test passed ($checks checks)"
