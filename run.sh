#!/bin/sh
# ./run.sh client [client arguments...]   installs, builds and runs the client on the sample data
#                                         against the game's peers on 127.0.0.1
# ./run.sh test [build dir] [cmake args]  installs, builds and runs every test
set -eu
root=$(cd "$(dirname "$0")" && pwd)
jobs=$(nproc)
cmd=${1:-client}
[ $# -gt 0 ] && shift
case "$cmd" in
    client)
        "$root/scripts/setup.sh" "$root/build"
        cmake --build "$root/build" -j "$jobs" --target client package devpackage peers
        # Without arguments: the whole road, with the login played, until the main scene runs.
        [ $# -eq 0 ] && set -- --login p03
        exec "$root/build/peers" --package "$root/build/package" -- \
            "$root/build/client" --package "$root/build/package" "$@"
        ;;
    test)
        build=${1:-"$root/build"}
        [ $# -gt 0 ] && shift
        "$root/scripts/setup.sh" "$build" "$@"
        cmake --build "$build" -j "$jobs"
        cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 600
        ;;
    *)
        echo "usage: ./run.sh client|test" >&2
        exit 2
        ;;
esac
