#!/usr/bin/env bash
# Makes what tests/vm/run.sh boots: Debian's own kernel, uncompressed, an
# initramfs with busybox and the modules the VM needs, and the gpio-sim
# module built out of tree from Debian's kernel source against Debian's
# headers of the same version. Nothing is installed on the machine: the
# packages are fetched with apt-get download and unpacked under CACHE-DIR.
#
# Usage: prepare.sh CACHE-DIR
#
# CACHE-DIR/current points at the folder of the kernel in use, holding
# vmlinux, initramfs.cpio and gpio-sim-all.ko. A second run with the same
# kernel version and the same scripts finds them there and does nothing. Where QEMU, the tools or
# the packages cannot be had, the reason is written to CACHE-DIR/skipped and
# the script ends with status 77, which CTest reports as skipped.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cache=$(mkdir -p "$1" && cd "$1" && pwd)
skip_status=77

skip() {
  echo "vm: SKIPPED: $*" >&2
  echo "$*" >"$cache/skipped"
  exit "$skip_status"
}

# One preparation at a time: the CTest tests and a developer's run may start
# together.
exec {lock}>"$cache/lock"
flock "$lock"
rm -f "$cache/skipped"

for tool in qemu-system-x86_64 cpio apt-get apt-cache dpkg-deb make gcc xz flock file; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/setup.sh installs it)"
done
# The guest's init needs a busybox that runs without the host's libraries.
busybox=$(command -v busybox || true)
if [[ -z $busybox ]] || [[ $(file -L "$busybox") != *'statically linked'* ]]; then
  skip "no statically linked busybox (the busybox-static package)"
fi

# The kernel Debian installs today: the headers metapackage names its ABI and
# version, and the image, the source and the build tools of that version.
kernel_package_of() {
  apt-cache show --no-all-versions linux-headers-amd64 2>/dev/null |
    sed -n 's/^Depends:.*linux-headers-\([0-9.]*-[0-9]*\)-amd64 (= \([^)]*\)).*/\1 \2/p' | head -n 1
}
read -r abi version <<<"$(kernel_package_of)" || true
if [[ -z ${abi:-} && $(id -u) -eq 0 ]]; then
  apt-get update -qq >/dev/null 2>&1 || true
  read -r abi version <<<"$(kernel_package_of)" || true
fi
[[ -n ${abi:-} && -n ${version:-} ]] ||
  skip "apt knows no linux-headers-amd64 package (no Debian package lists)"
kernel=$abi-amd64
series=${abi%%.0-*}

folder=$cache/$kernel
# What was made is kept while these scripts stay as they were.
recipe=$(cat "$here/prepare.sh" "$here/init.sh" "$here/Kbuild.gpio-sim" | sha256sum | cut -d' ' -f1)
if [[ -f $folder/ready && $(cat "$folder/ready") == "$recipe" ]]; then
  ln -sfn "$kernel" "$cache/current"
  exit 0
fi

echo "vm: preparing Debian's kernel $kernel ($version) in $folder"
rm -rf "$folder"
mkdir -p "$folder/debs" "$folder/root"
packages=(
  "linux-image-$kernel-unsigned=$version"
  "linux-headers-$kernel=$version"
  "linux-headers-$abi-common=$version"
  "linux-kbuild-$series=$version"
  "linux-source-$series=$version"
)
download() { (cd "$folder/debs" && apt-get download -qq "${packages[@]}" >"$folder/download.log" 2>&1); }
# Package lists older than the archive name files it no longer has: once
# more after apt-get update.
if ! download && ! { [[ $(id -u) -eq 0 ]] && apt-get update -qq >/dev/null 2>&1 && download; }; then
  cat "$folder/download.log" >&2
  rm -rf "$folder"
  skip "cannot download ${packages[*]}"
fi

# The image: the compressed kernel, its configuration and the modules the VM
# loads from the initramfs (9p over virtio for the host's files, configfs for
# gpio-sim), and no others.
modules_root=lib/modules/$kernel/kernel
dpkg-deb --fsys-tarfile "$folder"/debs/linux-image-*.deb |
  tar -x -C "$folder/root" --wildcards "./boot/vmlinuz-$kernel" "./boot/config-$kernel" \
    "./$modules_root/fs/configfs/*" "./$modules_root/fs/9p/*" "./$modules_root/net/9p/*" \
    "./$modules_root/fs/netfs/*" "./$modules_root/fs/fscache/*" \
    "./$modules_root/drivers/virtio/*"
for deb in "$folder"/debs/linux-headers-*.deb "$folder"/debs/linux-kbuild-*.deb; do
  dpkg-deb -x "$deb" "$folder/root"
done
# The two sources of the module and the private header of the GPIO core that
# gpio-sim includes, out of the source tarball.
dpkg-deb --fsys-tarfile "$folder"/debs/linux-source-*.deb |
  tar -xO "./usr/src/linux-source-$series.tar.xz" | xz -dc |
  tar -x -C "$folder" --strip-components=1 \
    "linux-source-$series/drivers/gpio/gpio-sim.c" \
    "linux-source-$series/drivers/gpio/gpiolib.h" \
    "linux-source-$series/kernel/irq/irq_sim.c"
rm -rf "$folder/debs"

# The kernel: an ELF image with a PVH entry, which QEMU boots directly. It is
# the xz stream after the first xz magic in vmlinuz.
vmlinuz=$folder/root/boot/vmlinuz-$kernel
offset=$(LC_ALL=C grep -m 1 -obUaP '\xfd\x37\x7a\x58\x5a\x00' "$vmlinuz" | cut -d: -f1)
[[ -n $offset ]] || { echo "vm: no xz stream in $vmlinuz" >&2; exit 1; }
# xz stops after the stream; what follows it is left unread.
xz -dc --single-stream < <(tail -c +$((offset + 1)) "$vmlinuz") >"$folder/vmlinux"
[[ $(file "$folder/vmlinux") == *'ELF 64-bit'* ]] || { echo "vm: $vmlinuz holds no ELF kernel" >&2; exit 1; }

# gpio-sim and the interrupt simulator it needs, which Debian's kernel lacks,
# as one module. irq_to_desc() is not exported to modules: the simulator's one
# call that uses it goes through generic_handle_irq(), which runs the same
# handler.
build=$folder/module
mkdir -p "$build"
mv "$folder/drivers/gpio/gpio-sim.c" "$folder/drivers/gpio/gpiolib.h" "$folder/kernel/irq/irq_sim.c" "$build/"
rm -rf "$folder/drivers" "$folder/kernel"
sed -i 's/handle_simple_irq(irq_to_desc(irqnum));/generic_handle_irq(irqnum);/' "$build/irq_sim.c"
grep -q 'generic_handle_irq(irqnum);' "$build/irq_sim.c" ||
  { echo "vm: the interrupt simulator's handler call was not found in irq_sim.c" >&2; exit 1; }
cp "$here/Kbuild.gpio-sim" "$build/Kbuild"
headers=$folder/root/usr/src/linux-headers-$kernel
# The headers' Makefile names the common headers by their installed path.
echo "include $folder/root/usr/src/linux-headers-$abi-common/Makefile" >"$headers/Makefile"
if ! make -C "$headers" M="$build" modules >"$folder/module.log" 2>&1; then
  cat "$folder/module.log" >&2
  echo "vm: building gpio-sim failed" >&2
  exit 1
fi
cp "$build/gpio-sim-all.ko" "$folder/"

# The initramfs: busybox, init.sh as /init and the modules in load order,
# each after those it depends on.
initramfs=$folder/initramfs
mkdir -p "$initramfs"/{bin,dev,proc,sys,host,modules}
cp "$busybox" "$initramfs/bin/busybox"
cp "$here/init.sh" "$initramfs/init"
chmod 755 "$initramfs/init"
modules=(netfs fscache 9pnet virtio_ring virtio virtio_pci_legacy_dev virtio_pci_modern_dev
  virtio_pci 9pnet_virtio 9p configfs)
for name in "${modules[@]}"; do
  file=$(find "$folder/root/$modules_root" -name "$name.ko" | head -n 1)
  [[ -n $file ]] || { echo "vm: the image has no $name.ko" >&2; exit 1; }
  cp "$file" "$initramfs/modules/"
  echo "$name" >>"$initramfs/modules/order"
done
cp "$folder/gpio-sim-all.ko" "$initramfs/modules/"
echo gpio-sim-all >>"$initramfs/modules/order"
(cd "$initramfs" && find . | LC_ALL=C sort | cpio -o -H newc --quiet) >"$folder/initramfs.cpio"

rm -rf "$folder/root" "$initramfs"
echo "$recipe" >"$folder/ready"
ln -sfn "$kernel" "$cache/current"
echo "vm: ready: $folder"
