#!/usr/bin/env bash
# Installs what the project needs, builds everything twice (with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/, optimised in build/) and runs every test in both.
# Exits non-zero when any test fails. QVB_WERROR=ON turns compiler warnings into errors (CI).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
asan="${QVB_BUILD_DIR:-$top/build-asan}"
release="${QVB_RELEASE_BUILD_DIR:-$top/build}"
werror="-DQVB_WERROR=${QVB_WERROR:-OFF}"
"$top/scripts/build.sh" "$asan" -DCMAKE_BUILD_TYPE=Debug -DQVB_SANITIZE=ON "$werror"
"$top/scripts/build.sh" "$release" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$werror"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
status=0
for build in "$asan" "$release"; do
    echo "== tests in $build"
    ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 900 || status=1
done
exit $status
