#!/usr/bin/env bash
# Regenerates the compiled WMLScript fixtures (tests/fixtures/wmls/*.wmlsc) from their sources
# with the wmlsc compiler of the kannel package. The outputs are committed, so builds and CI
# do not need kannel.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
command -v wmlsc >/dev/null || { echo "wmlsc not found: apt-get install -y kannel" >&2; exit 1; }
cd "$top/tests/fixtures/wmls"
for source in *.wmls; do
    wmlsc "$source"
done
ls -l ./*.wmlsc
