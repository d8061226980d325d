#!/bin/sh
# Zedo scan timing: the time one scan of all sensors takes, from the sensor count and the peripheral clock (Hz).
# Usage: zedocalc.sh SENSORS CLOCK_HZ. Prints param:scanPeriodUs=<microseconds>.
if [ "$#" -ne 2 ]; then
    echo "usage: zedocalc.sh SENSORS CLOCK_HZ" >&2
    exit 2
fi
mhz=$(($2 / 1000000))
if [ "$mhz" -le 0 ]; then
    echo "the peripheral clock must be at least 1 MHz" >&2
    exit 1
fi
echo "param:scanPeriodUs=$(($1 * 1000 / mhz))"
