#!/bin/busybox sh
# /init of the kernel test's initramfs: loads the HID and USB modules, runs each test program
# and reports on the serial console in lines that scripts/kernel-test reads, then powers off.
/bin/busybox --install -s /bin
export PATH=/bin

mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mkdir -p /tmp /run
mount -t tmpfs tmpfs /tmp
mount -t tmpfs tmpfs /run
chmod 1777 /tmp

echo
echo "KERNEL-TEST: booted $(uname -r) in $(cut -d" " -f1 /proc/uptime)s"

while read -r module; do
    insmod "/lib/modules/$module.ko" || echo "KERNEL-TEST: insmod $module failed"
done </lib/modules/load-order
if [ ! -e /dev/uhid ]; then
    echo "KERNEL-TEST: no /dev/uhid after loading the modules"
fi
# Gadgets are made in configfs; USB/IP goes over the loopback network.
mount -t configfs configfs /sys/kernel/config
ip link set lo up

# What scripts/kernel-test hands over: the programs, those that run with udevd, their time
# limit, and the tools the programs call.
. /kernel-tests/environment
export QT_QPA_PLATFORM=offscreen HOME=/root XDG_RUNTIME_DIR=/run/user/0
mkdir -p "$XDG_RUNTIME_DIR" "$HOME"
chmod 700 "$XDG_RUNTIME_DIR"

# A program that hangs is stopped, and the others still run.
udevd_running=0
for program in $DDS_KERNEL_TESTS; do
    case " $DDS_UDEVD_PROGRAMS " in
    *" $program "*)
        if [ "$udevd_running" -eq 0 ]; then
            /usr/lib/systemd/systemd-udevd --daemon
            sleep 1
            pidof systemd-udevd >/dev/null || echo "KERNEL-TEST: udevd did not start"
            udevd_running=1
        fi
        ;;
    esac
    echo "KERNEL-TEST: start $program at $(cut -d" " -f1 /proc/uptime)s"
    timeout "$DDS_PROGRAM_TIMEOUT" "/kernel-tests/$program" 2>&1
    status=$?
    if [ "$status" -eq 124 ] || [ "$status" -eq 143 ]; then
        echo "KERNEL-TEST: $program hung and was stopped after ${DDS_PROGRAM_TIMEOUT}s"
    fi
    echo "KERNEL-TEST: exit $program $status"
done

echo "KERNEL-TEST: done"
# Nothing to sync: the root is the initramfs and the results went to the console.
poweroff -f
