#!/usr/bin/env bash
# Builds the game and runs the whole suite inside a Debian chroot, with that
# release's own compiler, CMake, GoogleTest, ncurses and tmux, warnings as
# errors:
#
#   tools/check-chroot.sh RELEASE      (bullseye = Debian 11, trixie = Debian 13, ...)
#
# Needs root and debootstrap. The chroot is kept between runs in
# $WILDJOG_CHROOT_CACHE/RELEASE (default /var/cache/wildjog-chroot), made when
# missing and given the packages again when the list below changes; the source
# (what git tracks, plus files not yet added) is copied in afresh and built
# from scratch each time. WILDJOG_JOBS sets the build's jobs (default: the
# processors), ctest runs four tests a job, as CI does; WILDJOG_CHROOT_MIRROR
# the Debian mirror.
set -euo pipefail
cd "$(dirname "$0")/.."

release=${1:?usage: tools/check-chroot.sh RELEASE (bullseye, bookworm, trixie)}
cache=${WILDJOG_CHROOT_CACHE:-/var/cache/wildjog-chroot}
mirror=${WILDJOG_CHROOT_MIRROR:-http://deb.debian.org/debian}
. tools/build-steps.sh
jobs=$(machine_jobs)
test_jobs=$(test_jobs "$jobs")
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

root=$cache/$release
mkdir -p "$cache"
# One run at a time on one chroot.
exec 9>"$cache/$release.lock"
flock 9

mounted=()
unmount_all() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" || true
  done
  mounted=()
}
trap unmount_all EXIT
trap 'exit 130' INT TERM  # the mounts go on these too
bind() {
  mountpoint -q "$root$1" || mount --bind "$1" "$root$1"  # one left by a killed run is reused
  mounted+=("$root$1")
}
in_root() {
  chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/sbin:/usr/sbin:/sbin \
    LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}

start=$SECONDS
if [ ! -x "$root/usr/bin/apt-get" ]; then
  echo "== debootstrap $release into $root"
  rm -rf --one-file-system "$root" "$root.new"
  debootstrap --variant=minbase "$release" "$root.new" "$mirror" >"$cache/$release.debootstrap.log" 2>&1 ||
    { tail -n 20 "$cache/$release.debootstrap.log" >&2; rm -rf --one-file-system "$root.new"; fail "debootstrap failed"; }
  mv "$root.new" "$root"
fi

bind /proc
bind /dev
bind /dev/pts

if [ "$(cat "$root/.wildjog-packages" 2>/dev/null)" != "$packages" ]; then
  echo "== installing in the chroot: $packages"
  in_root sh -c "apt-get update -qq && apt-get install -y -qq --no-install-recommends $packages" \
    >"$cache/$release.apt.log" 2>&1 || { tail -n 20 "$cache/$release.apt.log" >&2; fail "apt-get failed"; }
  echo "$packages" >"$root/.wildjog-packages"
fi
echo "== [$((SECONDS - start)) s] chroot ready: $(in_root sh -c 'g++ --version | head -n 1; cmake --version | head -n 1; tmux -V; dpkg-query -W -f "\${Package} \${Version}\n" libgtest-dev libncurses-dev' | tr '\n' ';')"

echo "== copying the source into $root/src"
rm -rf --one-file-system "$root/src"
mkdir -p "$root/src"
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
  tar --null -T - -cf - | tar -xf - -C "$root/src"

echo "== building and testing in $release with $jobs jobs"
in_root bash -c "cd /src && cmake -B build -S . -DWILDJOG_WERROR=ON >build.log 2>&1 ||
    { cat build.log; exit 1; }
  cmake --build build -j $jobs >>build.log 2>&1 || { cat build.log; exit 1; }
  cd build && ctest --output-on-failure -j $test_jobs"
echo "== [$((SECONDS - start)) s] $release: built and every test passed"
