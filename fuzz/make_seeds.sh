#!/bin/sh
# Makes the binary seeds: MO catalogs compiled by msgfmt from seeds/*.po, and
# the version resource that the build placed in fuzz_versioninfo (made by
# cmake/JxVersionResource.cmake), raw and inside a small ELF object.
# Run after building the fuzz configuration: fuzz/make_seeds.sh [build-dir]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build-fuzz}
mo=$here/corpus/fuzz_mocatalog
vr=$here/corpus/fuzz_versioninfo

msgfmt --check -o "$mo/tiny-le.mo" "$here/seeds/tiny.po"
msgfmt --check --endianness=big -o "$mo/tiny-be.mo" "$here/seeds/tiny.po"
msgfmt -o "$mo/latin1.mo" "$here/seeds/latin1.po"
cp "$build/locale/catalogs/locale/de/LC_MESSAGES/jxkit.mo" "$mo/jxkit-de.mo"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
objcopy -O binary --only-section=jx_version "$build/fuzz/fuzz_versioninfo" "$tmp/resource"
# Flags byte first: bit 0 puts the bytes in an ELF section, bit 1 allows exceptions.
printf '\001' | cat - "$tmp/resource" > "$vr/resource-in-elf"
printf '\003' | cat - "$tmp/resource" > "$vr/resource-in-elf-exceptions"
# The same resource in an ELF object of its own, read as the file it is.
objcopy -I binary -O elf64-x86-64 --rename-section .data=jx_version,contents \
    "$tmp/resource" "$tmp/resource.o"
printf '\002' | cat - "$tmp/resource.o" > "$vr/elf-object"
# A file without a version resource.
printf '\000\177ELF' > "$vr/no-resource"
