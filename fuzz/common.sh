# Sourced by fuzz/run, scripts/fuzz and scripts/test: the fuzzing build, its
# seed corpus and the sanitizer settings of every fuzzing run.

# kavrin_fuzz_build <build-dir> <jobs>: configures and builds the fuzz target
# with clang's libFuzzer and the sanitizers.
kavrin_fuzz_build() {
  CC=clang-14 CXX=clang++-14 cmake -S "$(dirname "${BASH_SOURCE[0]}")/.." -B "$1" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVRIN_FUZZ=ON -DKAVRIN_CORE_ONLY=ON &&
    cmake --build "$1" -j "$2"
}

# kavrin_fuzz_seeds <build-dir>: writes the seed corpus to <build-dir>/fuzz/seeds
# and sets kavrin_fuzz_max_len to the input size limit: the largest seed,
# rounded up to 64 KiB, since a seed longer than the limit would be cut short
# and lose what makes it a seed.
kavrin_fuzz_seeds() {
  local seeds="$1/fuzz/seeds" largest
  rm -rf "$seeds"
  mkdir -p "$seeds"
  "$1/bin/sprite_seed_corpus" "$seeds" || return 1
  largest=$(find "$seeds" -type f -printf '%s\n' | sort -n | tail -n 1)
  kavrin_fuzz_max_len=$(( (${largest:-0} + 65535) / 65536 * 65536 ))
}

# kavrin_fuzz_regressions: the kept regression inputs, one a line.
kavrin_fuzz_regressions() {
  find "$(dirname "${BASH_SOURCE[0]}")/../tests/sprite/data/fuzz-regressions" -maxdepth 1 -type f ! -name '.*' | sort
}

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
