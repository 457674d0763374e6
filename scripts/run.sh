#!/usr/bin/env bash
# Installs what the project needs, builds it and runs the host qvb. Arguments go to qvb.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
build="${QVB_BUILD_DIR:-$top/build}"
"$top/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
exec "$build/host/qvb" "$@"
