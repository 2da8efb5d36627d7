#!/usr/bin/env bash
# Fetches the Scintilla source that the Linux editor is built from (see
# scintilla-pin.sh) with apt-get source, through a private deb-src list made
# from the system's own sources (the system's apt configuration and lists
# stay as they are), and checks it against the pinned SHA-256. Set-up's job
# (scripts/setup.sh, the bench): configuring a build only unpacks what was
# fetched (unpack-scintilla.sh). Does nothing when the checked archive is
# already in build/downloads.
set -euo pipefail
. "$(dirname "$0")/scintilla-pin.sh"

mkdir -p "$downloads"
exec 9>"$downloads/.lock"
flock 9

# The system's deb lines and deb822 stanzas for its own release (not those
# of third-party repositories, which rarely carry sources), as deb-src.
source_list() {
  local codename
  codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
  local one_line=() stanzas=()
  [ -f /etc/apt/sources.list ] && one_line+=(/etc/apt/sources.list)
  for file in /etc/apt/sources.list.d/*.list; do [ -f "$file" ] && one_line+=("$file"); done
  for file in /etc/apt/sources.list.d/*.sources; do [ -f "$file" ] && stanzas+=("$file"); done
  if [ "${#one_line[@]}" -gt 0 ]; then
    awk -v release="$codename" '
      $1 == "deb" {
        i = 2
        if ($i ~ /^\[/) { while ($i !~ /\]$/ && i < NF) i++; i++ }
        if ($(i + 1) ~ ("^" release "([-/].*)?$")) { $1 = "deb-src"; print }
      }' "${one_line[@]}" >"$apt/sources.list"
  fi
  if [ "${#stanzas[@]}" -gt 0 ]; then
    awk -v release="$codename" '
      BEGIN { RS = ""; FS = "\n" }
      {
        types = 0; suites = ""; enabled = 1; out = ""
        for (i = 1; i <= NF; i++) {
          line = $i
          if (line ~ /^#/) continue
          if (tolower(line) ~ /^types:/ && line ~ /[: ]deb( |$)/) { types = 1; line = "Types: deb-src" }
          if (tolower(line) ~ /^enabled: *no/) enabled = 0
          if (tolower(line) ~ /^suites:/) {
            n = split(substr(line, 8), names, " ")
            for (k = 1; k <= n; k++)
              if (names[k] ~ ("^" release "([-/].*)?$")) suites = suites " " names[k]
            line = "Suites:" suites
          }
          out = out line "\n"
        }
        if (types && enabled && suites != "") print out
      }' "${stanzas[@]}" >"$apt/sources.list.d/system.sources"
  fi
}

fetch() {
  apt="$downloads/apt"
  rm -rf "$apt"
  mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial"
  touch "$apt/sources.list"
  source_list
  # Only the lists: the system's hooks that follow an update are not run.
  printf '#clear APT::Update::Post-Invoke-Success;\n#clear APT::Update::Post-Invoke;\n' \
    >"$apt/private.conf"
  local options=(-q -c "$apt/private.conf"
    -o Dir::Etc::sourcelist="$apt/sources.list" -o Dir::Etc::sourceparts="$apt/sources.list.d"
    -o Dir::State::lists="$apt/lists" -o Dir::Cache="$apt/cache")
  echo "Fetching Scintilla from Debian's $package $version source package"
  apt-get "${options[@]}" update
  # apt downloads as its own unprivileged user when run as root.
  mkdir -p "$apt/source"
  if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then chown _apt "$apt/source"; fi
  (cd "$apt/source" && apt-get "${options[@]}" source --download-only "$package=$version")
  mv "$apt/source/$archive" "$downloads/$archive"
  rm -rf "$apt"
}

if ! checked; then
  rm -f "$downloads/$archive"
  fetch
  if ! checked; then
    echo "error: $archive does not have the pinned SHA-256 $sha256" >&2
    rm -f "$downloads/$archive"
    exit 1
  fi
fi
