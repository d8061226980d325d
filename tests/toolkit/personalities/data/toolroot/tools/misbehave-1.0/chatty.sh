#!/bin/sh
# Writes 34000 bytes to each stream, with a parameter line first and last, then exits with the given code.
echo "param:first=1"
i=0
while [ $i -lt 2000 ]; do
    echo "0123456789abcdef"
    echo "0123456789abcdef" >&2
    i=$((i + 1))
done
echo "param:last=1"
exit "${1:-0}"
