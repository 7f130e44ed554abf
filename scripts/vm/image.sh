#!/usr/bin/env bash
# image.sh OUT: makes the i386 guest that runs the 32-bit program: OUT/root.img
# (an ext4 root filesystem), OUT/vmlinuz and OUT/initrd.img, from Debian's
# packages.
#
# The packages are only unpacked, on the host, with no maintainer script run:
# those scripts are i386 code, and running them under user-mode emulation
# cost more than half an hour. What they would have done that the guest
# needs is done here instead (users, module index, linker cache at first
# boot). The kernel's modules live only in the initrd, and only those the
# guest boots with: virtio disk and 9p share, ext4.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# What the guest runs: a shell and the core tools for its init, the kernel
# and a static busybox for the initrd, 32-bit Wine with Mesa's GL (the same
# set the host's setup installs), an X server without a screen, and xdotool
# to find the window and press Esc.
packages=(base-files base-passwd bash coreutils dash util-linux mount sed grep
          findutils procps libc-bin
          linux-image-686 busybox-static
          wine wine32 libgl1 libgl1-mesa-dri libglx-mesa0
          xvfb xdotool)
mirror=http://deb.debian.org/debian

# Runs on the host with the unpacked tree as $1.
customize() {
  local root=$1 kver modules=()
  local kernels=("$root"/lib/modules/*)
  kver=$(basename "${kernels[0]}")
  cp "$root/boot/vmlinuz-$kver" "$out/vmlinuz"

  # The initrd: busybox, the modules the root needs and the 9p share's, and
  # a script that loads them and hands over to the root's own init.
  local ird="$out/initrd.d"
  rm -rf "$ird"
  mkdir -p "$ird"/{bin,dev,proc,sys,newroot,modules}
  cp "$root/bin/busybox" "$ird/bin/busybox"
  ln -s busybox "$ird/bin/sh"
  cp "$here/initrd-init" "$ird/init"
  chmod 755 "$ird/init"
  depmod -b "$root" "$kver"
  local want="virtio_pci virtio_blk ext4 9p 9pnet_virtio crc32c_generic"
  local m f dep
  for m in $want; do
    f=$(modinfo -b "$root" -k "$kver" -n "$m" 2>/dev/null || true)
    case "$f" in /*) ;; *) continue ;; esac   # built into the kernel
    local rel=${f#"$root/lib/modules/$kver/"}
    # shellcheck disable=SC2046  # modules.dep lists a module's needs separated by spaces
    for dep in "$rel" $(grep "^$rel:" "$root/lib/modules/$kver/modules.dep" | cut -d: -f2); do
      modules+=("$dep")
    done
  done
  for dep in $(printf '%s\n' "${modules[@]}" | sort -u); do
    case "$dep" in
      *.xz) xz -dc "$root/lib/modules/$kver/$dep" >"$ird/modules/$(basename "${dep%.xz}")" ;;
      *) cp "$root/lib/modules/$kver/$dep" "$ird/modules/" ;;
    esac
  done
  (cd "$ird" && find . | cpio -o -H newc --quiet | gzip -1) >"$out/initrd.img"
  rm -rf "$ird"

  # What the packages' scripts would have made.
  cp "$root/usr/share/base-passwd/passwd.master" "$root/etc/passwd"
  cp "$root/usr/share/base-passwd/group.master" "$root/etc/group"
  echo quarble-guest >"$root/etc/hostname"
  [ -e "$root/bin/sh" ] || ln -s dash "$root/bin/sh"
  # Wine's zlib: libwine's script copies the mingw build of zlib1.dll beside
  # Wine's own DLLs, marked as a builtin one (without it user32 fails to load).
  local dll=$root/usr/i686-w64-mingw32/lib/zlib1.dll
  local to=$root/usr/lib/i386-linux-gnu/wine/i386-windows/zlib1.dll
  { head -c 64 "$dll"; printf 'Wine builtin DLL'; head -c 16 /dev/zero; tail -c +97 "$dll"; } >"$to"
  # Not needed in the guest: the modules (the initrd has its own), the
  # documentation and translations.
  rm -rf "${root:?}"/lib/modules "${root:?}"/boot/* "${root:?}"/usr/share/{doc,man,info,locale}
  install -m 755 "$here/guest-init" "$root/sbin/quarble-init"

  # The root filesystem, with room for the Wine prefix and the jobs' files.
  local size
  size=$(du -sm "$root" | cut -f1)
  rm -f "$out/root.img"
  mkfs.ext4 -q -L quarble -d "$root" "$out/root.img" "$((size + 1536))M"
}

if [ "${1:-}" = --customize ]; then
  out=$3
  customize "$2"
  exit 0
fi
out=$1
mkdir -p "$out"
out=$(cd "$out" && pwd)

mmdebstrap --variant=extract --skip=chroot/mount --arch=i386 --include="$(IFS=,; echo "${packages[*]}")" \
  --extract-hook="'$here/image.sh' --customize \"\$1\" '$out'" \
  bookworm /dev/null \
  "deb $mirror bookworm main" "deb http://deb.debian.org/debian-security bookworm-security main"
