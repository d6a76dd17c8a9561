#!/usr/bin/env bash
# Draws the guide's pictures and the README's moving picture into OUT_DIR
# (docs/pictures for `make pictures`): the guide's examples run against the
# stand-in host (the m32 unit test build, which must be built), each example
# followed by a picture line records what the plugin left in its pictures,
# and tools/drawGuidePictures.py lays them out and encodes them with Pillow
# (Debian's python3-pil), run by Debian's own Python. An example that fails
# fails this script, and its picture is not drawn.
# Usage: tools/makePictures.sh OUT_DIR
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$(realpath -m "${1:?usage: makePictures.sh OUT_DIR}")
tests="$root/build/m32/unitTests"
python=/usr/bin/python3

[[ -x $tests ]] || { echo "makePictures: $tests not built (cmake --preset m32 && cmake --build --preset m32)" >&2; exit 1; }
"$python" -c 'import PIL' 2>/dev/null || { echo "makePictures: Pillow not found for $python (tools/ensureTools.sh installs python3-pil)" >&2; exit 1; }

recordings="$root/build/guideRecordings"
rm -rf "$recordings"
mkdir -p "$recordings" "$out"
HALVOX_GUIDE_PICTURES=$recordings "$tests" --gtest_filter='authorsGuideExample.*' --gtest_brief=1 >"$recordings.log" 2>&1 ||
    { cat "$recordings.log" >&2; echo "makePictures: the guide's examples failed" >&2; exit 1; }
"$python" "$root/tools/drawGuidePictures.py" "$recordings" "$out"
echo "makePictures: $(ls "$out" | wc -l) pictures in ${out#$root/}"
