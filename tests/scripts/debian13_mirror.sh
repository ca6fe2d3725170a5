#!/bin/sh
# The mirror that the Debian 13 root is made from is the first Debian
# archive that the apt sources name, in either format, security archives,
# source-only entries, comments and disabled stanzas aside:
#   debian13_mirror.sh <source-root>
set -u
[ $# -eq 1 ] || { echo "usage: $0 source-root" >&2; exit 2; }
script="$1/scripts/debian13-root.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# case name, expected mirror ("" for none), then files as name=content
check() {
  name=$1; want=$2; shift 2
  etc="$work/$name"
  mkdir -p "$etc/sources.list.d"
  for file in "$@"; do
    printf '%b' "${file#*=}" >"$etc/${file%%=*}"
  done
  got=$(TAMRI_APT_ETC="$etc" sh "$script" mirror 2>/dev/null)
  if [ "$got" != "$want" ]; then
    echo "FAILED: $name: got '$got', expected '$want'"
    failures=$((failures + 1))
  fi
}

check deb822_security_first http://deb.example.org/debian \
  "sources.list.d/debian.sources=Types: deb\nURIs: http://security.example.org/debian-security\nSuites: bookworm-security\n\nTypes: deb\nURIs: http://deb.example.org/debian\nSuites: bookworm\n"
check deb822_no_blank_line_at_end http://deb.example.org/debian \
  "sources.list.d/debian.sources=Types: deb\nURIs: http://deb.example.org/debian\nSuites: bookworm"
check deb822_disabled_stanza http://second.example.org/debian \
  "sources.list.d/debian.sources=Enabled: no\nTypes: deb\nURIs: http://first.example.org/debian\n\nTypes: deb\nURIs: http://second.example.org/debian\n"
check deb822_sources_only http://deb.example.org/debian \
  "sources.list.d/a.sources=Types: deb-src\nURIs: http://src.example.org/debian\n" \
  "sources.list.d/b.sources=Types: deb deb-src\nURIs: http://deb.example.org/debian http://other.example.org/debian\n"
check one_line_options http://ftp.example.org/debian \
  "sources.list=# deb http://commented.example.org/debian bookworm main\ndeb-src http://src.example.org/debian bookworm main\ndeb [arch=amd64 signed-by=/k.gpg] http://ftp.example.org/debian bookworm main\n"
check one_line_before_the_folder http://list.example.org/debian \
  "sources.list=deb http://list.example.org/debian bookworm main\n" \
  "sources.list.d/debian.sources=Types: deb\nURIs: http://deb.example.org/debian\n"
check other_suffixes_ignored http://deb.example.org/debian \
  "sources.list.d/old.list.disabled=deb http://disabled.example.org/debian bookworm main\n" \
  "sources.list.d/debian.sources=Types: deb\nURIs: http://deb.example.org/debian\n"
check no_archive "" \
  "sources.list=deb http://security.example.org/debian-security bookworm-security main\n"

[ $failures -eq 0 ] || exit 1
echo "mirror choice: every case as expected"
