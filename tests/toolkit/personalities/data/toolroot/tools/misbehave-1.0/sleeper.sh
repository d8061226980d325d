#!/bin/sh
# Writes its process id, then sleeps far past any test's timeout as that same process.
echo "param:pid=$$"
exec sleep 60
