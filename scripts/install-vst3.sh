#!/usr/bin/env bash
# Copies the built VST 3 bundle into the user's VST 3 folder.
# Usage: scripts/install-vst3.sh [BUILD_DIR] (default build/ci)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/ci}
bundle="$build/KQ-Orvane.vst3"
if [ ! -d "$bundle/Contents" ]; then
  echo "install-vst3: no bundle at $bundle; build the orvane_vst3 target first" >&2
  exit 1
fi
dest="${HOME:?}/.vst3"
mkdir -p "$dest"
rm -rf "$dest/KQ-Orvane.vst3.new"
cp -R "$bundle" "$dest/KQ-Orvane.vst3.new"
rm -rf "$dest/KQ-Orvane.vst3"
mv "$dest/KQ-Orvane.vst3.new" "$dest/KQ-Orvane.vst3"
echo "installed $dest/KQ-Orvane.vst3"
