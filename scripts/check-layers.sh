#!/bin/sh
# Fails when an include crosses a layer the wrong way: the engine (and its tests and benchmarks)
# never includes the game or the client, the game never includes the client, and inside the
# engine a folder includes only the folders listed before it below.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root" || exit 2
game="core|data|resources|ui|net|world|entities|combat|script|interp|sdk|tools"
engine_order="core codec reflect platform time facade storage lua web assets scene java physics
audio render ui motion programs"
status=0

report() {
    # $1: what is wrong, $2: the offending grep lines
    [ -z "$2" ] && return
    echo "$1:"
    echo "$2" | sed 's/^/    /'
    status=1
}

sources() {
    [ -d "$1" ] && find "$1" -name '*.h' -o -name '*.cpp' -o -name '*.c'
}

includes() {
    # $1: extended pattern of what follows '#include "'; the rest: folders searched
    pattern=$1
    shift
    for folder in "$@"; do sources "$folder"; done | xargs -r grep -nE "^#include \"($pattern)/" || true
}

report "the engine includes the game or the client" \
    "$(includes "$game|app" engine tests/engine tests/support bench/engine)"
report "the game includes the client" "$(includes "app" $(echo "$game" | tr '|' ' '))"

allowed=""
for folder in $engine_order; do
    allowed="$allowed${allowed:+|}$folder"
    others=$(for other in $engine_order; do
        echo "$allowed" | tr '|' '\n' | grep -qx "$other" || printf '%s|' "$other"
    done)
    others=${others%|}
    [ -z "$others" ] && continue
    report "engine/$folder includes a folder above it (order: $(echo $engine_order))" \
        "$(includes "engine/($others)" "engine/$folder")"
done

# Inside the interpreter: the hot-fix host above the runtime above the assembly reader.
report "interp/metadata includes the runtime or the host" \
    "$(includes "interp/(runtime|host)" interp/metadata)"
report "interp/runtime includes the host" "$(includes "interp/host" interp/runtime)"
for file in interp/*; do
    [ -f "$file" ] && { echo "$file lies outside interp/metadata, interp/runtime and interp/host"; status=1; }
done

for folder in engine/*/; do
    name=$(basename "$folder")
    echo " $engine_order " | tr '\n' ' ' | grep -q " $name " ||
        { echo "engine/$name has no place in the layer order of $0"; status=1; }
done
exit $status
