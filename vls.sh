#!/usr/bin/env bash
# The project's one entry point: installs what is missing, builds, tests and runs.
#   ./vls.sh run [ARGS]   build and start VLS on the bundled demo course
#   ./vls.sh test         build with the sanitizers and run every test
#   ./vls.sh build        configure and build only
#   ./vls.sh deps         install the Debian packages the build and the tests need
#   ./vls.sh fuzz [SECS]  build the fuzz targets with clang's libFuzzer and run each for SECS seconds
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)
BUILD=${VLS_BUILD:-$ROOT/build}
JOBS=${VLS_JOBS:-$(nproc)}

PACKAGES=(
  g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libpng-dev zlib1g-dev libfreetype-dev libharfbuzz-dev libfribidi-dev libfontconfig-dev
  fonts-dejavu-core fonts-liberation2 fonts-noto-cjk fonts-tlwg-garuda-ttf
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libmpg123-dev libasound2-dev
  libpocketsphinx-dev pocketsphinx-en-us pocketsphinx antlr libantlr-dev dict-freedict-eng-fra
  espeak-ng sox lame ffmpeg xvfb xauth x11-apps imagemagick python3 python3-olefile libgsf-bin librsvg2-bin
)

deps() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "vls.sh: installing ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

# A compiler cache, when the machine has one, makes rebuilds in other work trees cheap.
LAUNCHER=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$ROOT")}
  LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

configure() {
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVLS_SANITIZE="${VLS_SANITIZE:-ON}" "${LAUNCHER[@]}" "$@" >/dev/null
}

build() {
  configure
  cmake --build "$BUILD" -j "$JOBS"
}

cmd=${1:-}
[ $# -gt 0 ] && shift
case "$cmd" in
  deps) deps ;;
  build) deps; build ;;
  test)
    deps
    build
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    (cd "$BUILD" && ctest --output-on-failure -j "$JOBS" --timeout 600 "$@")
    # The threaded code under ThreadSanitizer, which cannot share a build with the address sanitizer.
    if [ $# -eq 0 ]; then
      TB=$BUILD-tsan
      cmake -S "$ROOT" -B "$TB" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DVLS_SANITIZE=OFF -DVLS_TSAN=ON -DVLS_BENCH=OFF >/dev/null
      cmake --build "$TB" -j "$JOBS" --target test_screens_chrono_tsan
      (cd "$TB" && ctest --output-on-failure -L tsan --timeout 600)
    fi
    ;;
  run)
    deps
    build
    if [ -x "$BUILD/bin/VLS" ]; then
      exec "$BUILD/bin/VLS" "$@"
    fi
    # Until the main program exists: the demo course as the course tools see it, a text of the
    # language library, and the window kit's demonstration screen (a real window when there is a
    # display, else a snapshot written to build/uidemo.png).
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
    "$BUILD/bin/zqdump" "$BUILD/demo/ANG10001/cours.zq" | head -20
    "$BUILD/bin/lanquery" "$BUILD/bin/ANG45.LAN" 4055
    if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
      exec "$BUILD/bin/uidemo" "$@"
    fi
    "$BUILD/bin/uidemo" --headless --out "$BUILD/uidemo.png"
    echo "vls.sh: no display; the demonstration screen was written to $BUILD/uidemo.png"
    ;;
  fuzz)
    deps
    secs=${1:-60}
    FB=$ROOT/build-fuzz
    CC=clang CXX=clang++ cmake -S "$ROOT" -B "$FB" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DVLS_FUZZ=ON -DVLS_SANITIZE=ON -DVLS_BENCH=OFF -DVLS_TSAN=OFF >/dev/null
    cmake --build "$FB" -j "$JOBS"
    for f in "$FB"/fuzz/*; do
      [ -x "$f" ] || continue
      echo "== $(basename "$f")"
      mkdir -p "$FB/corpus/$(basename "$f")"
      "$f" -max_total_time="$secs" "$FB/corpus/$(basename "$f")"
    done
    ;;
  *)
    sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac
