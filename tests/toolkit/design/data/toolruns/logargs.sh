#!/bin/sh
# Appends one line to the file named by KV_TOOLRUN_LOG: how it was called (program and arguments, "|" between
# them) and where its output streams go. Then it prints to both streams, which nobody should see.
out=$(readlink /proc/$$/fd/1)
err=$(readlink /proc/$$/fd/2)
line="$0"
for argument in "$@"; do
    line="$line|$argument"
done
printf '%s out=%s err=%s\n' "$line" "$out" "$err" >> "$KV_TOOLRUN_LOG"
echo "noise on the output"
echo "noise on the error stream" >&2
