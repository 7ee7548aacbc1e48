# Shared by run.sh and test.sh: install what is missing, configure and build.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${RAVELUNE_BUILD_DIR:-$ROOT/build}"
# Jobs at once for the builds and test runs: every core unless RAVELUNE_JOBS
# asks for fewer.
JOBS="${RAVELUNE_JOBS:-$(nproc)}"
if ! [[ "$JOBS" =~ ^[1-9][0-9]*$ ]]; then
  echo "RAVELUNE_JOBS must be a whole number above 0, not '$JOBS'." >&2
  exit 2
fi

PACKAGES=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev libqt6multimedia6 libqt6svg6
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-ugly gstreamer1.0-libav
  libgstreamer1.0-dev gstreamer1.0-pulseaudio pulseaudio pulseaudio-utils
  libtag1-dev libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev
  xvfb xauth
  clang libclang-rt-14-dev
)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    # Another package manager at work (an automatic update) holds the lock:
    # wait for it rather than fail.
    local wait=(-o DPkg::Lock::Timeout=1800)
    local tries=0
    until "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "${wait[@]}" update -qq; do
      tries=$((tries + 1))
      if ((tries >= 90)); then
        echo "apt-get update kept failing; giving up." >&2
        return 1
      fi
      echo "Package lists busy or unreachable; trying again in 20 s..." >&2
      sleep 20
    done
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "${wait[@]}" install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# Builds the given targets, or everything when none are given.
build() {
  if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  fi
  local targets=()
  (($#)) && targets=(--target "$@")
  cmake --build "$BUILD" --parallel "$JOBS" "${targets[@]}"
}
