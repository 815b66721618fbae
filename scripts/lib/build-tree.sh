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

# reuse_or_configure_tree <build dir> <build type> <sanitizers>: a tree already configured
# with Ninja for this source, build type and sanitizers is only brought up to date (Ninja runs
# CMake again when a list file changed, so its test lists are current before anything reads
# them); any other is configured as configure_tree does.
reuse_or_configure_tree() {
    local cache="$1/CMakeCache.txt"
    if [ -f "$1/build.ninja" ] && [ -f "$cache" ] &&
        grep -qxF "CMAKE_HOME_DIRECTORY:INTERNAL=$root" "$cache" &&
        grep -qxF "CMAKE_GENERATOR:INTERNAL=Ninja" "$cache" &&
        grep -qxF "CMAKE_BUILD_TYPE:STRING=$2" "$cache" &&
        grep -qxF "DK_SANITIZE:STRING=$3" "$cache"; then
        mkdir -p "$root/build-logs"
        local log="$root/build-logs/configure-$(basename "$1").log"
        ninja -C "$1" build.ninja >"$log" 2>&1 || { cat "$log" >&2; return 1; }
        return 0
    fi
    configure_tree "$@"
}
