#!/bin/sh
# Fails without saying anything.
exit 3
