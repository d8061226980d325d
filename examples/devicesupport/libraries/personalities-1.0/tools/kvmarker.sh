#!/bin/sh
# Example configuration tool kept inside the library: it leaves a marker in the generated-code folder, naming the
# personality instance that ran it, so that a code generation run can be seen to have started it.
# Arguments: the generated-code folder, the instance name.
[ -d "$1" ] || exit 1
printf '%s\n' "$2" > "$1/kvmarker.txt"
