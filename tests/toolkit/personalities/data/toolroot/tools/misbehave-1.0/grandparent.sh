#!/bin/sh
# Starts a sleep of its own and names it, then sleeps far past any test's timeout itself.
sleep 60 &
echo "param:child=$!"
sleep 60
