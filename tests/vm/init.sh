#!/bin/busybox sh
# The VM's first process, from the initramfs that tests/vm/prepare.sh makes.
# It loads the modules, mounts the host's root (shared read-only over 9p) at
# /host with the kernel's file systems and fresh tmpfs folders on top, mounts
# the run folder (shared writable) at its own host path, and runs the command
# script that tests/vm/run.sh left there in a chroot of the host's tree. The
# command's output goes to the run folder; its status is the console line
# "dalvenix-vm-status: N". Then the VM powers off.
#
# dalvenix_run, from the kernel's command line, is the run folder's host path.
/bin/busybox --install -s /bin
export PATH=/bin

mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev

end() {
  echo "dalvenix-vm-status: $1"
  sync
  reboot -f
}

while read -r name; do
  insmod "/modules/$name.ko" || {
    echo "init: cannot load $name.ko"
    end 125
  }
done </modules/order

share() {
  mount -t 9p -o "trans=virtio,version=9p2000.L,msize=262144,$3" "$1" "$2" || {
    echo "init: cannot mount the 9p share $1 at $2"
    end 125
  }
}
share host /host ro,cache=loose

mount -t proc proc /host/proc
mount -t sysfs sysfs /host/sys
mount -t configfs configfs /host/sys/kernel/config
mount -t devtmpfs devtmpfs /host/dev
mkdir -p /host/dev/pts /host/dev/shm
mount -t devpts devpts /host/dev/pts
mount -t tmpfs -o mode=1777 tmpfs /host/dev/shm
# /tmp starts empty, but the host's folders in it stay where they are, read
# only as the rest: a source or build tree may lie under /tmp.
mkdir -p /hosttmp
mount -o bind /host/tmp /hosttmp
mount -t tmpfs -o mode=1777 tmpfs /host/tmp
for folder in /hosttmp/*; do
  [ -d "$folder" ] || continue
  mkdir -p "/host/tmp/${folder#/hosttmp/}"
  mount -o bind "$folder" "/host/tmp/${folder#/hosttmp/}"
done
mount -t tmpfs -o mode=755 tmpfs /host/run
hostname dalvenix-vm

# After the tmpfs folders, which would hide a run folder under /tmp.
run=/host$dalvenix_run
mkdir -p "$run"
share run "$run" rw

chroot /host /bin/bash "$dalvenix_run/command" >"$run/output" 2>&1 </dev/null
end $?
