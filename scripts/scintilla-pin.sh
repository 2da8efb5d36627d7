# The Scintilla source the Linux editor is built from, pinned: Debian 12's
# scite source package, its archive and the archive's SHA-256, kept in
# build/downloads. Sourced by fetch-scintilla.sh and unpack-scintilla.sh.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
downloads="$root/build/downloads"
package=scite
version=5.3.3-1
archive=scite_5.3.3.orig.tar.gz
sha256=79275a4a7e01bf429ff05e0fd699b79dc016d705335b393905b4f2cc43799a64

checked() {
  [ -f "$downloads/$archive" ] &&
    echo "$sha256  $downloads/$archive" | sha256sum --check --status
}
