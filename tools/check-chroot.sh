#!/usr/bin/env bash
# Builds the game and runs the whole suite inside a Debian chroot, with that
# release's own compiler, CMake, GoogleTest, ncurses and tmux, warnings as
# errors:
#
#   tools/check-chroot.sh RELEASE [ARCH]   (bullseye = Debian 11, trixie = Debian 13, ...;
#                                            ARCH a Debian architecture: i386, arm64, s390x, armhf)
#
# Needs root and debootstrap. An architecture the machine cannot run itself
# (arm64 on an x86-64 one) runs through qemu-user-static: qemu-user-static and
# binfmt-support are installed with apt-get when missing, and the binfmt_misc
# mount and the interpreter's entry these runs make are taken away again on
# any exit of the last one still using them. Emulated runs are slow: the tests are told so through
# WILDJOG_E2E_EMULATED=1 and WILDJOG_E2E_SLOWDOWN (default 4 there, see
# tests/e2e/README.md), which is passed into the chroot when set. The chroot
# is kept between runs in $WILDJOG_CHROOT_CACHE/RELEASE (or RELEASE-ARCH for
# another architecture; default /var/cache/wildjog-chroot), made when missing
# and given the packages again when the list below changes; the source
# (what git tracks, plus files not yet added) is copied in afresh and built
# from scratch each time. WILDJOG_JOBS sets the build's jobs (default: the
# processors), ctest runs four tests a job, as CI does, with TMPDIR a fresh
# folder that must be empty afterwards (tools/check-leftovers.sh);
# WILDJOG_TEST_RUNS runs the whole suite that many times over on the one build
# (default 1), each run to pass and to leave nothing; WILDJOG_CHROOT_MIRROR
# the Debian mirror.
set -euo pipefail
cd "$(dirname "$0")/.."

release=${1:?usage: tools/check-chroot.sh RELEASE [ARCH] (bullseye, bookworm, trixie; i386, arm64, s390x, armhf)}
host_arch=$(dpkg --print-architecture 2>/dev/null || echo amd64)
arch=${2:-$host_arch}
cache=${WILDJOG_CHROOT_CACHE:-/var/cache/wildjog-chroot}
mirror=${WILDJOG_CHROOT_MIRROR:-http://deb.debian.org/debian}
. tools/build-steps.sh
jobs=$(machine_jobs)
test_jobs=$(test_jobs "$jobs")
runs=${WILDJOG_TEST_RUNS:-1}
case $runs in '' | *[!0-9]* | 0) echo "check-chroot: WILDJOG_TEST_RUNS must be a count, not '$runs'" >&2; exit 2 ;; esac
# What a player installs to build and test, and the tools some tests use when
# they are there: valgrind, man (the manual page's warnings), dpkg-dev
# (dpkg-parsechangelog) and desktop-file-validate.
packages="g++ make cmake libncurses-dev libgtest-dev tmux valgrind man-db dpkg-dev desktop-file-utils"

fail() {
  echo "check-chroot: $*" >&2
  exit 1
}
[ "$(id -u)" -eq 0 ] || fail "needs root (debootstrap, chroot and mounts)"
command -v debootstrap >/dev/null || [ -x /usr/sbin/debootstrap ] ||
  fail "debootstrap is not installed (apt-get install debootstrap)"
export PATH=$PATH:/usr/sbin:/sbin

# The qemu-user name of an architecture this kernel does not run itself; empty
# when it does (i386 on x86-64, armhf on most arm64 machines).
qemu_name() {
  case $1 in
    "$host_arch") return ;;
    i386) [ "$host_arch" = amd64 ] && return ;;
    armhf | armel) [ "$host_arch" = arm64 ] && return ;;
  esac
  case $1 in
    amd64) echo x86_64 ;;
    i386) echo i386 ;;
    arm64) echo aarch64 ;;
    armhf | armel) echo arm ;;
    ppc64el) echo ppc64le ;;
    *) echo "$1" ;;  # s390x, riscv64, mips64el
  esac
}
qemu=$(qemu_name "$arch")
name=$release
[ "$arch" = "$host_arch" ] || name=$release-$arch
# Emulated, the processor is what the tests wait on: one test a job.
[ -z "$qemu" ] || test_jobs=$jobs

root=$cache/$name
mkdir -p "$cache"
# One run at a time on one chroot.
exec 9>"$cache/$name.lock"
flock 9

mounted=()
binfmt_in_use=
undo_all() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" || true
  done
  mounted=()
  [ -n "$binfmt_in_use" ] || return 0
  binfmt_in_use=
  # Runs of other architectures may share the binfmt set-up: the last one out
  # (no other holding the users' lock) takes away what these runs made, the
  # entries before the mount they live in.
  flock -x 7
  flock -n -x 8 || return 0
  local made
  while read -r made; do
    case $made in
      /proc/sys/fs/binfmt_misc) umount "$made" 2>/dev/null || true ;;
      /proc/sys/fs/binfmt_misc/*) if [ -e "$made" ]; then echo -1 >"$made" || true; fi ;;
    esac
  done < <(tac "$binfmt_made" 2>/dev/null)
  rm -f "$binfmt_made"
}
trap undo_all EXIT
trap 'exit 130' INT TERM HUP  # the mounts and binfmt entries go on these too
bind() {
  mountpoint -q "$root$1" || mount --bind "$1" "$root$1"  # one left by a killed run is reused
  mounted+=("$root$1")
}
# What the tests are told about the machine they run on.
test_env=()
[ -z "${WILDJOG_E2E_SLOWDOWN:-}" ] || test_env+=("WILDJOG_E2E_SLOWDOWN=$WILDJOG_E2E_SLOWDOWN")
if [ -n "$qemu" ]; then
  test_env+=(WILDJOG_E2E_EMULATED=1)
  [ -n "${WILDJOG_E2E_SLOWDOWN:-}" ] || test_env+=(WILDJOG_E2E_SLOWDOWN=4)
fi
# A 32-bit chroot on a 64-bit kernel is told the machine is 32-bit too, so
# that uname (and CMake's processor) agree with the compiler.
personality=()
case $arch in
  i386 | armhf | armel) [ -n "$qemu" ] || personality=(setarch linux32) ;;
esac
in_root() {
  "${personality[@]}" chroot "$root" /usr/bin/env -i HOME=/root \
    PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/sbin:/usr/sbin:/sbin \
    LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "${test_env[@]}" "$@"
}

# An emulated architecture: qemu-user-static's interpreter registered with
# binfmt_misc, its binary opened once here (the F flag) so that the chroot
# needs no copy of it.
binfmt_made=$cache/binfmt.made
if [ -n "$qemu" ]; then
  conf=/usr/lib/binfmt.d/qemu-$qemu.conf
  if [ ! -e "$conf" ] || ! command -v update-binfmts >/dev/null; then
    echo "== installing qemu-user-static and binfmt-support"
    { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq qemu-user-static binfmt-support; } \
      >"$cache/qemu-install.log" 2>&1 || { tail -n 20 "$cache/qemu-install.log" >&2; fail "apt-get failed"; }
  fi
  [ -e "$conf" ] || fail "qemu-user-static has no interpreter for $arch ($conf)"
  # Made and taken away under the set-up lock, used under the users' shared one.
  exec 7>"$cache/binfmt.setup.lock" 8>"$cache/binfmt.users.lock"
  flock -x 7
  flock -s 8
  binfmt_in_use=1
  if ! mountpoint -q /proc/sys/fs/binfmt_misc; then
    mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc || fail "cannot mount binfmt_misc"
    echo /proc/sys/fs/binfmt_misc >>"$binfmt_made"
  fi
  entry=/proc/sys/fs/binfmt_misc/qemu-$qemu
  if [ ! -e "$entry" ]; then
    grep -v '^#' "$conf" >/proc/sys/fs/binfmt_misc/register || fail "cannot register $conf with binfmt_misc"
    echo "$entry" >>"$binfmt_made"
  fi
  head -n 1 "$entry" | grep -qx enabled || fail "$entry is there but disabled"
  flock -u 7
fi
start=$SECONDS
if [ ! -x "$root/usr/bin/apt-get" ]; then
  echo "== debootstrap $release ($arch) into $root"
  rm -rf --one-file-system "$root" "$root.new"
  # With the interpreter registered, debootstrap runs its second stage in the
  # new root itself, emulated.
  debootstrap --variant=minbase --arch="$arch" "$release" "$root.new" "$mirror" >"$cache/$name.debootstrap.log" 2>&1 || {
    tail -n 20 "$cache/$name.debootstrap.log" >&2
    # A second stage that failed leaves its own mounts (proc) in the new root.
    findmnt -rn -o TARGET | grep "^$root.new/" | sort -r | xargs -r -n 1 umount -l
    rm -rf --one-file-system "$root.new"
    fail "debootstrap failed"
  }
  mv "$root.new" "$root"
fi

bind /proc
bind /dev
bind /dev/pts

if [ "$(cat "$root/.wildjog-packages" 2>/dev/null)" != "$packages" ]; then
  echo "== installing in the chroot: $packages"
  in_root sh -c "apt-get update -qq && apt-get install -y -qq --no-install-recommends $packages" \
    >"$cache/$name.apt.log" 2>&1 || { tail -n 20 "$cache/$name.apt.log" >&2; fail "apt-get failed"; }
  echo "$packages" >"$root/.wildjog-packages"
fi
echo "== [$((SECONDS - start)) s] chroot ready ($(in_root dpkg --print-architecture)${qemu:+, through qemu-$qemu}): $(in_root sh -c 'g++ --version | head -n 1; cmake --version | head -n 1; tmux -V; dpkg-query -W -f "\${Package} \${Version}\n" libgtest-dev libncurses-dev' | tr '\n' ';')"

echo "== copying the source into $root/src"
rm -rf --one-file-system "$root/src"
mkdir -p "$root/src"
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
  tar --null -T - -cf - | tar -xf - -C "$root/src"

echo "== building and testing in $release ($arch) with $jobs jobs${test_env[*]:+, ${test_env[*]}}"
in_root bash -c "cd /src && cmake -B build -S . -DWILDJOG_WERROR=ON >build.log 2>&1 ||
    { cat build.log; exit 1; }
  cmake --build build -j $jobs >>build.log 2>&1 || { cat build.log; exit 1; }
  cd build && for run in \$(seq $runs); do
    [ $runs -eq 1 ] || echo \"== run \$run of $runs\"
    bash ../tools/check-leftovers.sh ctest --output-on-failure -j $test_jobs || exit 1
  done"
passed="every test passed"
[ "$runs" -eq 1 ] || passed="every test passed in each of $runs runs"
echo "== [$((SECONDS - start)) s] $release ($arch): built and $passed"
