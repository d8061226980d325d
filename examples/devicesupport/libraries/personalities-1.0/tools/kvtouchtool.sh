#!/bin/sh
# Example configuration tool of the touch block. A board tool opens the touch configurator on the block's
# configuration here; when the design road runs from the configurator itself, that work is already done, so the
# example's stand-in only checks that it was given a configuration file name.
# Arguments: --generate --config <configuration file>.
[ "$#" -eq 3 ] && [ -n "$3" ]
