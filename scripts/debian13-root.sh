#!/bin/sh
# A Debian 13 (trixie) root made with debootstrap from Debian's packages,
# for building and testing this tree against what that release ships
# (Scilab 2024.1) on a machine that runs another release:
#   scripts/debian13-root.sh ensure        make the root, or reuse it; prints its path
#   scripts/debian13-root.sh run CMD...    run CMD in the root, as root, in a fresh
#                                          copy of this tree (its working dir,
#                                          removed afterwards); exits with CMD's status
#   scripts/debian13-root.sh path          print where the root lives
#   scripts/debian13-root.sh mirror        print the mirror it is made from
# With TAMRI_DEBIAN13_OUT=DIR, run shows the folder DIR of this machine
# at /out in the root, for what CMD makes that should outlive the copy.
# The root is cached outside the tree: $TAMRI_DEBIAN13_ROOT, else
# /var/cache/tamri/debian13-root (as root) or
# ${XDG_CACHE_HOME:-$HOME/.cache}/tamri/debian13-root. It is made again
# when it is missing or broken (no stamp, or the sanity check fails), and
# packages added to ROOT_PACKAGES below are installed into a cached root
# on the next use. The mirror is the one this machine's apt sources name.
# TAMRI_DEBIAN13_PACKAGES adds packages for one call (space-separated).
# `run` mounts /proc, /dev and /sys in a mount namespace of its own, so
# they go away with it however it ends; several runs may go on at once.
set -u
top=$(cd "$(dirname "$0")/.." && pwd)

# What the root has besides the minimal base, one package a line;
# installed without their recommended packages, so whatever a test needs
# is named here (scilab-doc, which scilab only recommends, among them).
ROOT_PACKAGES="
ca-certificates
dpkg-dev
cmake
g++
make
pkg-config
libgtest-dev
libgmock-dev
libbenchmark-dev
libxml2-utils
scilab-cli
scilab
scilab-doc
locales
xvfb
xauth
octave
octave-dev
texinfo
info
slurm-wlm
munge
python3
python3-dev
pybind11-dev
python3-numpy
python3-pytest
python3-pip
python3-venv
python3-setuptools
python3-wheel
"

SUITE=trixie
die() { echo "debian13-root: $*" >&2; exit 1; }

root_path() {
  if [ -n "${TAMRI_DEBIAN13_ROOT:-}" ]; then echo "$TAMRI_DEBIAN13_ROOT"
  elif [ "$(id -u)" = "0" ]; then echo /var/cache/tamri/debian13-root
  else echo "${XDG_CACHE_HOME:-$HOME/.cache}/tamri/debian13-root"
  fi
}

# The first Debian archive that the apt sources name (one-line .list
# entries and deb822 .sources stanzas alike), security archives aside.
apt_mirror() {
  local etc=${TAMRI_APT_ETC:-/etc/apt} files="" f
  [ -f "$etc/sources.list" ] && files="$etc/sources.list"
  for f in "$etc"/sources.list.d/*.list "$etc"/sources.list.d/*.sources; do
    [ -f "$f" ] && files="$files $f"
  done
  [ -n "$files" ] || return 1
  # shellcheck disable=SC2086
  awk '
    function take(uri) { if (uri !~ /security/ && uri ~ /^(https?|file):/ && !found) { print uri; found = 1 } }
    function flush(  n, k, u) { if (deb && !off && uris != "") { n = split(uris, u, " "); for (k = 1; k <= n; k++) take(u[k]) } deb = 0; off = 0; uris = "" }
    FNR == 1 { flush() }
    FILENAME ~ /\.list$/ || FILENAME ~ /sources\.list$/ {
      if ($1 == "deb") { i = 2; if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ } take($i) }
      next
    }
    /^[ \t]*$/ { flush(); next }
    /^Types:/ { deb = ($0 ~ /[ \t]deb([ \t]|$)/) }
    /^URIs:/ { uris = $0; sub(/^URIs:[ \t]*/, "", uris) }
    /^Enabled:[ \t]*no/ { off = 1 }
    END { flush() }
  ' $files 2>/dev/null | head -n 1
}

packages() {
  echo "$ROOT_PACKAGES ${TAMRI_DEBIAN13_PACKAGES:-}" | tr ' ' '\n' | sed '/^$/d' | sort -u
}

# Quick check that a root is whole: its stamp, its release, an apt that
# starts, and the Scilab it is for.
sane() {
  local r=$1
  [ -f "$r/.tamri-stamp" ] && grep -q '^VERSION_CODENAME=trixie' "$r/etc/os-release" 2>/dev/null &&
    [ -x "$r/usr/bin/apt-get" ] && [ -x "$r/usr/bin/scilab-cli" ] &&
    chroot "$r" /bin/true 2>/dev/null
}

# Runs a command in the root with /proc, /dev and /sys mounted, in a
# private mount namespace: the mounts end with it. The trap unmounts them
# too, for a shell that outlives the command.
in_root() {  # root, command...
  local r=$1; shift
  unshare --mount --propagation private sh -c '
    r=$1; out=$2; shift 2
    trap "umount -l \"$r/out\" \"$r/sys\" \"$r/dev\" \"$r/proc\" 2>/dev/null" EXIT
    mount -t proc proc "$r/proc" &&
    mount --rbind /dev "$r/dev" &&
    mount --rbind /sys "$r/sys" || exit 1
    if [ -n "$out" ]; then
      mkdir -p "$r/out" && mount --bind "$out" "$r/out" || exit 1
    fi
    cp /etc/resolv.conf "$r/etc/resolv.conf" 2>/dev/null
    chroot "$r" /usr/bin/env -i HOME=/root PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/sbin:/usr/sbin:/sbin \
      LANG=C.UTF-8 TERM=dumb DEBIAN_FRONTEND=noninteractive "$@"
  ' in_root "$r" "${TAMRI_DEBIAN13_OUT:-}" "$@"
}

apt_in_root() {  # root, packages...
  local r=$1; shift
  in_root "$r" sh -c 'apt-get update -qq && apt-get install -y -qq --no-install-recommends "$@"' apt "$@"
}

# Every mount of a root lives in the namespace of one run; one seen here
# means something else mounted it, and removing the root would reach
# through it into this machine's /dev or /proc.
remove_root() {  # root
  [ -e "$1" ] || return 0
  if awk -v r="$1/" 'index($2, r) == 1 { found = 1 } END { exit !found }' /proc/self/mounts; then
    die "$1 has something mounted in it: unmount it first"
  fi
  rm -rf --one-file-system "$1"
}

build_root() {  # root
  local r=$1 mirror new
  command -v debootstrap >/dev/null 2>&1 || die "debootstrap is not installed (scripts/setup-deps.sh installs it)"
  mirror=$(apt_mirror) || true
  [ -n "$mirror" ] || die "no Debian archive named in ${TAMRI_APT_ETC:-/etc/apt}/sources.list or sources.list.d/"
  new="$r.new"
  remove_root "$new"
  mkdir -p "$new"
  echo "debian13-root: debootstrap $SUITE from $mirror into $new" >&2
  debootstrap --variant=minbase "$SUITE" "$new" "$mirror" >"$new.log" 2>&1 ||
    { tail -n 20 "$new.log" >&2; die "debootstrap failed (whole log: $new.log)"; }
  echo "debian13-root: installing the root's packages" >&2
  # shellcheck disable=SC2046
  TAMRI_DEBIAN13_OUT="" apt_in_root "$new" $(packages) >>"$new.log" 2>&1 ||
    { tail -n 20 "$new.log" >&2; die "apt-get install in the root failed (whole log: $new.log)"; }
  in_root "$new" apt-get clean >/dev/null 2>&1
  packages >"$new/.tamri-packages"
  date -u +%Y-%m-%dT%H:%M:%SZ >"$new/.tamri-stamp"
  remove_root "$r"
  mv "$new" "$r"
  rm -f "$new.log"
}

# Installs into a cached root what the list has gained since it was made.
add_missing() {  # root
  local r=$1 missing
  missing=$(packages | comm -23 - "$r/.tamri-packages")
  [ -z "$missing" ] && return 0
  echo "debian13-root: adding" $missing >&2
  # shellcheck disable=SC2086
  apt_in_root "$r" $missing >/dev/null || die "apt-get install of$(echo " $missing" | tr '\n' ' ') in the root failed"
  packages | sort -u - "$r/.tamri-packages" >"$r/.tamri-packages.new" && mv "$r/.tamri-packages.new" "$r/.tamri-packages"
}

# Scilab 2024.1 hands LC_MESSAGES=en_US to every process it starts; the
# Scilab sessions that test_run and atomsTest start warn on the error
# output (and fail their test) where that locale is missing.
ensure_locale() {  # root
  local r=$1
  chroot "$r" locale -a 2>/dev/null | grep -qx en_US && return 0
  sed -i -E 's/^# *(en_US ISO-8859-1|en_US\.UTF-8 UTF-8)$/\1/' "$r/etc/locale.gen" &&
    chroot "$r" locale-gen >/dev/null || die "locale-gen in the root failed"
}

ensure() {
  local r
  [ "$(id -u)" = "0" ] || die "making or using the root needs root (chroot, mount)"
  r=$(root_path)
  mkdir -p "$(dirname "$r")"
  # One maker at a time; users of a whole root wait only for the check.
  exec 9>"$(dirname "$r")/.$(basename "$r").lock"
  flock 9
  if ! sane "$r"; then
    [ -e "$r" ] && echo "debian13-root: $r is missing its stamp or is broken: making it again" >&2
    build_root "$r"
    sane "$r" || die "the root made in $r does not pass its own check"
  fi
  add_missing "$r"
  ensure_locale "$r"
  flock -u 9
  exec 9>&-
  echo "$r"
}

# A fresh copy of this tree's sources (what git would track, untracked
# files included; build folders and made files left out) in the root.
copy_tree() {  # root -> prints the copy's path inside the root
  local r=$1 id inside
  # One copy per run: runs from one tree may go on at once.
  inside="/srv/tamri/$(basename "$top").$$"
  rm -rf "$r$inside"
  mkdir -p "$r$inside"
  if git -C "$top" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$top" ls-files -z --cached --others --exclude-standard |
      tar -C "$top" --null -T - --ignore-failed-read -cf - 2>/dev/null
  else
    tar -C "$top" --exclude=./.git --exclude=./build --exclude='./build-*' --exclude=./dist \
      --exclude=./lib --exclude=./jar --exclude='./macros/*.bin' --exclude=./macros/lib \
      --exclude=./macros/names --exclude=./help/en_US/master_help.xml \
      --exclude=./help/en_US/scilab_en_US_help -cf - .
  fi | tar -C "$r$inside" -xf - || die "copying $top into the root failed"
  echo "$inside"
}

cmd=${1:-}
[ $# -gt 0 ] && shift
case $cmd in
  path) root_path ;;
  mirror)
    m=$(apt_mirror) || true
    [ -n "$m" ] || die "no Debian archive named in ${TAMRI_APT_ETC:-/etc/apt}/sources.list or sources.list.d/"
    echo "$m" ;;
  ensure) ensure ;;
  run)
    [ $# -gt 0 ] || die "usage: $0 run command..."
    r=$(ensure) || exit 1
    inside=$(copy_tree "$r") || exit 1
    trap 'rm -rf --one-file-system "$r$inside"' EXIT
    trap 'exit 130' INT TERM
    in_root "$r" sh -c 'cd "$1" && shift && exec "$@"' run "$inside" "$@"
    ;;
  *) echo "usage: $0 ensure | run command... | path | mirror" >&2; exit 2 ;;
esac
