# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by scripts/test and scripts/run (with $root set): the one compiler cache of every clone
# on this machine, and configure_tree, the one way a build tree is configured.

# Paths under the tree hash relative to it, so clones share compiled objects.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}

# configure_tree <build dir> <build type> <sanitizers>: configures with Ninja, its output in
# build-logs/configure-<dir name>.log; on failure prints that log and returns 1.
configure_tree() {
    mkdir -p "$root/build-logs"
    local log="$root/build-logs/configure-$(basename "$1").log"
    cmake -S "$root" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE="$2" -DDK_SANITIZE="$3" >"$log" 2>&1 ||
        { cat "$log" >&2; return 1; }
}
