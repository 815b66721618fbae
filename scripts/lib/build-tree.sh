# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by scripts/test and scripts/run (with $root set): configure_tree, the one way a build
# tree is configured (the compiler cache's settings come with the tree's compiler launcher).

# configure_tree <build dir> <build type> <sanitizers>: configures with Ninja, its output in
# build-logs/configure-<dir name>.log; on failure prints that log and returns 1.
configure_tree() {
    mkdir -p "$root/build-logs"
    local log="$root/build-logs/configure-$(basename "$1").log"
    cmake -S "$root" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE="$2" -DDK_SANITIZE="$3" >"$log" 2>&1 ||
        { cat "$log" >&2; return 1; }
}
