#!/usr/bin/env bash
# The project's one entry point: installs what is missing, builds, tests and runs.
#   ./vls.sh run [ARGS]   build (optimised) and start VLS on the bundled demo course
#   ./vls.sh test         build with the sanitizers and run every test
#   ./vls.sh build        configure and build only
#   ./vls.sh deps         install the Debian packages the build and the tests need
#   ./vls.sh fuzz [SECS]  build the fuzz targets with clang's libFuzzer and run each for SECS seconds
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)
BUILD=${VLS_BUILD:-$ROOT/build}
JOBS=${VLS_JOBS:-$(nproc)}
# One test more than there are cores: the end-to-end runs spend a quarter to most of their time
# waiting for the program (sounds play in real time), and one run more fills it.
TEST_JOBS=${VLS_TEST_JOBS:-$((JOBS + 1))}

PACKAGES=(
  g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libpng-dev zlib1g-dev libfreetype-dev libharfbuzz-dev libfribidi-dev libfontconfig-dev
  fonts-dejavu-core fonts-liberation2 fonts-noto-cjk fonts-tlwg-garuda-ttf
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libmpg123-dev libasound2-dev
  libpocketsphinx-dev pocketsphinx-en-us pocketsphinx antlr libantlr-dev espeak-ng flite sox lame ffmpeg
  praat soundstretch xvfb xauth x11-apps x11-utils xdotool strace openbox imagemagick python3 python3-olefile
  libgsf-bin librsvg2-bin dict-freedict-eng-fra libfluidsynth-dev timgm6mb-soundfont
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
    -DVLS_SANITIZE="${VLS_SANITIZE:-ON}" -DVLS_TESTS=ON "${LAUNCHER[@]}" "$@" >/dev/null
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
    (cd "$BUILD" && ctest --output-on-failure -j "$TEST_JOBS" --timeout 600 "$@")
    # The threaded code under ThreadSanitizer, which cannot share a build with the address sanitizer.
    if [ $# -eq 0 ]; then
      TB=$BUILD-tsan
      cmake -S "$ROOT" -B "$TB" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DVLS_SANITIZE=OFF -DVLS_TSAN=ON -DVLS_BENCH=OFF -DVLS_TESTS=ON >/dev/null
      cmake --build "$TB" -j "$JOBS" --target test_screens_chrono_tsan asr_stress_tsan
      (cd "$TB" && ctest --output-on-failure -L tsan --timeout 600)
    fi
    ;;
  run)
    deps
    # An optimised build without the sanitizers, in a folder of its own; the test build keeps them.
    # Only what the start needs (the target vls_run): the programs, the tools that make their files
    # and the demo course, without the tests and the benchmarks.
    RB=${VLS_RUN_BUILD:-$ROOT/build-run}
    cmake -S "$ROOT" -B "$RB" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVLS_SANITIZE=OFF -DVLS_TSAN=OFF \
      -DVLS_BENCH=OFF -DVLS_TESTS=OFF "${LAUNCHER[@]}" >/dev/null
    cmake --build "$RB" -j "$JOBS" --target vls_run
    # What a first start needs, as an installation leaves it: the settings with the demo course root.
    "$RB/bin/mkprofile" Ver35 "$RB/demo"
    if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
      exec "$RB/bin/VLS" "$@"
    fi
    echo "vls.sh: no display; the home screen is written to $RB/home.png"
    script=$(mktemp)
    printf 'idle\nshot %s\nquit\n' "$RB/home.png" > "$script"
    VLS_HEADLESS=1 "$RB/bin/VLS" --script "$script" "$@"
    status=$?
    rm -f "$script"
    exit $status
    ;;
  fuzz)
    deps
    secs=${1:-60}
    FB=$ROOT/build-fuzz
    CC=clang CXX=clang++ cmake -S "$ROOT" -B "$FB" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DVLS_FUZZ=ON -DVLS_SANITIZE=ON -DVLS_BENCH=OFF -DVLS_TSAN=OFF "${LAUNCHER[@]}" >/dev/null
    # Only the fuzz programs and what they need, not the tests.
    mapfile -t targets < <(cmake --build "$FB" --target help | sed -n 's/^\(fuzz_[A-Za-z0-9_]*\): phony$/\1/p')
    cmake --build "$FB" -j "$JOBS" --target "${targets[@]}"
    # The caches that system libraries (fontconfig) keep for the process's life are not leaks of
    # the readers under test: the leak check skips their frames, as in the test runs.
    export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$ROOT/cmake/lsan.supp}
    failed=()
    for f in "$FB"/fuzz/*; do
      # Only the programs: the folder also holds CMake's own folders, which are "executable" too.
      [ -f "$f" ] && [ -x "$f" ] || continue
      name=$(basename "$f")
      echo "== $name"
      mkdir -p "$FB/corpus/$name" "$FB/artifacts"
      # What a failure leaves (the input that shows it) goes beside the corpus, not into the sources.
      "$f" -max_total_time="$secs" -artifact_prefix="$FB/artifacts/$name-" "$FB/corpus/$name" || failed+=("$name")
    done
    if [ ${#failed[@]} -gt 0 ]; then
      echo "vls.sh: ${#failed[@]} fuzz target(s) failed: ${failed[*]}"
      exit 1
    fi
    echo "vls.sh: every fuzz target ran without a failure"
    ;;
  *)
    sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac
