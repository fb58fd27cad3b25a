#!/usr/bin/env bash
# Sets up this machine (Debian packages, a German locale for the locale test
# run), builds the suite and either starts a program or runs every test.
#
#   ./build.sh run [xloomtrain|xloomsight|loomshell]   build the three programs, start one
#   ./build.sh test                                   build and run all tests twice:
#                                                     normal (also under de_DE) and sanitized
set -euo pipefail
cd "$(dirname "$0")"
top=$(pwd)

packages=(cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6opengl6-dev libgl-dev libglu1-mesa-dev
  libpugixml-dev libgtest-dev libgmock-dev libbenchmark-dev libboost-graph-dev
  xvfb xauth locales fonts-dejavu-core libgl1-mesa-dri)

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

install_packages() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    as_root apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
  fi
}

ensure_german_locale() {
  if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    as_root sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
    as_root locale-gen >/dev/null
  fi
}

jobs=$(nproc)

configure() {  # configure DIR [cmake options...]
  local dir=$1; shift
  cmake -S "$top" -B "$dir" -G Ninja "$@" >/dev/null
}

build() {  # build DIR [targets...]: every target when none is named
  local dir=$1; shift
  local targets=()
  for t in "$@"; do targets+=(--target "$t"); done
  cmake --build "$dir" -j "$jobs" "${targets[@]}"
}

run_tests() {  # run_tests DIR [env assignments...]
  local dir=$1; shift
  # Test processes run side by side: OpenMP threads that wait must sleep, not
  # spin, or they starve each other.
  # No standard input: a console prompt returns at once instead of waiting.
  # LP_NUM_THREADS=0: the software OpenGL renderer draws on the test's own
  # thread, which the leak checker can follow.
  # -noreset: by default the X server resets whenever its last client leaves,
  # and a window test that connects during that reset fails to start.
  env OMP_WAIT_POLICY=PASSIVE LP_NUM_THREADS=0 "$@" xvfb-run -a -s "-screen 0 1600x1200x24 -noreset" \
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 900 </dev/null
}

case "${1:-}" in
  run)
    install_packages
    # Only the programs and their libraries: the tests and benchmarks would
    # keep a first start waiting many minutes.
    configure "$top/build"
    build "$top/build" xloomtrain xloomsight loomshell
    prog=${2:-xloomtrain}
    exec "$top/build/$prog/$prog"
    ;;
  test)
    install_packages
    ensure_german_locale
    status=0
    configure "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    build "$top/build"
    echo "== tests =="
    run_tests "$top/build" || status=1
    echo "== tests under LC_ALL=de_DE.UTF-8 =="
    run_tests "$top/build" LC_ALL=de_DE.UTF-8 || status=1
    echo "== sanitized build =="
    configure "$top/build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUITE_SANITIZE=ON -DSUITE_BENCH=OFF
    build "$top/build-asan"
    run_tests "$top/build-asan" \
      ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
      LSAN_OPTIONS="suppressions=$top/tests/lsan.supp:print_suppressions=0" \
      UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 || status=1
    if [ $status -ne 0 ]; then echo "SOME TESTS FAILED"; else echo "ALL TESTS PASSED"; fi
    exit $status
    ;;
  *)
    echo "usage: $0 run [xloomtrain|xloomsight|loomshell] | $0 test" >&2
    exit 2
    ;;
esac
