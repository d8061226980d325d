#!/bin/sh
# Fails with a message on the error stream.
echo "param:partial=1"
echo "bad" >&2
exit 2
