#!/bin/sh
# Writes its process id to the file named by KV_TOOLRUN_LOG, then sleeps far longer than any test waits.
echo $$ > "$KV_TOOLRUN_LOG.tmp"
mv "$KV_TOOLRUN_LOG.tmp" "$KV_TOOLRUN_LOG"
exec sleep 60
