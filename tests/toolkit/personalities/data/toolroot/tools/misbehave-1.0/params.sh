#!/bin/sh
# Reports parameters the way a tool does; the first value of a name counts.
echo "param:count=4"
echo "param:count=5"
echo "param:a b=1"
echo "param:x=hello world"
echo "param:args=$*"
echo "param:folder=$(pwd)"
exit 0
