# Shared by run.sh and test.sh: installs what is missing and configures a build.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
JOBS=${JOBS:-$(nproc)}

install_packages() {
  local missing=()
  while read -r pkg; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done < "$ROOT/scripts/packages.txt"
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [[ $(id -u) -ne 0 ]] && sudo="sudo"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
}

# Compiles through ccache when it is installed. The cache lives in the user's home (ccache's
# own default folder), so it outlives the build folder and a fresh clone; paths are hashed
# relative to the checkout, so a clone in another folder hits the same entries.
# The settings are exported here, by the script that sources this file, so the build steps
# (which ccache runs under) see them too, not only the command substitution below.
if command -v ccache >/dev/null; then
  export CCACHE_DIR=${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$ROOT}
  export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
  # What a precompiled header needs to be cached at all (-DQUENDREL_PRECOMPILE_HEADERS=ON).
  export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros}
fi
compiler_launcher_args() {
  command -v ccache >/dev/null || return 0
  echo "-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache"
}

# timed LABEL COMMAND...: runs the command and notes how long it took (see print_times).
PHASE_TIMES=()
timed() {
  local label=$1; shift
  local start=$SECONDS
  "$@"
  PHASE_TIMES+=("$(printf '%-22s %4d s' "$label" $((SECONDS - start)))")
  echo "== $label took $((SECONDS - start)) s"
}

print_times() {
  echo "== Times"
  printf '   %s\n' "${PHASE_TIMES[@]}"
}

# configure PRESET [cmake args...]. The common headers of the libraries and tests are not
# precompiled unless the arguments say so (test.sh does): without them every source's own includes
# are checked and g++ keeps the warnings it drops over them (cmake/Quendrel.cmake), and what clang
# compiles over a precompiled header is cached for that checkout alone (the header holds its paths).
configure() {
  local preset=$1; shift
  # shellcheck disable=SC2046  # the launcher arguments are meant to split
  cmake --preset "$preset" -S "$ROOT" $(compiler_launcher_args) -DQUENDREL_PRECOMPILE_HEADERS=OFF \
    -DQUENDREL_BENCH_UNOPTIMISED=OFF "$@" >/dev/null
}

# build PRESET [extra cmake args...]: configures once, then builds.
build() {
  local preset=$1; shift
  configure "$preset" "$@"
  cmake --build --preset "$preset" -j "$JOBS"
}

# What a build from a fresh clone takes on disk, in MB: the build folders of test.sh's two
# presets (build/default 3.4 GB and build/asan 2.4 GB when measured, with room to grow), and what
# the compilers write to $TMPDIR at once (g++'s assembly files, 24 MB at most when measured: 100
# MB for each job leaves room).
BUILD_SPACE_MB=${BUILD_SPACE_MB:-7500}
TMP_SPACE_MB_PER_JOB=${TMP_SPACE_MB_PER_JOB:-100}

# existing FOLDER: FOLDER, or its nearest parent that exists (a build folder not made yet).
existing() {
  local dir=$1
  while [[ ! -d "$dir" ]]; do dir=$(dirname "$dir"); done
  echo "$dir"
}

# free_mb FOLDER: the MB free on the file system of FOLDER.
free_mb() { df -Pm "$(existing "$1")" | awk 'NR == 2 { print $4 }'; }

# warn_if_short_of_space: warns (and goes on) when the build folder's file system or the
# temporary folder has less room than a build from scratch needs. What the build folder already
# holds counts as built; where both folders share a file system, their needs add up.
warn_if_short_of_space() {
  local build="$ROOT/build" tmp=${TMPDIR:-/tmp} have=0 shared=""
  [[ -d "$build" ]] && have=$(du -sm "$build" 2>/dev/null | cut -f1)
  local build_need=$((BUILD_SPACE_MB > have ? BUILD_SPACE_MB - have : 0))
  local tmp_need=$((TMP_SPACE_MB_PER_JOB * JOBS))
  if [[ $(stat -c %d "$(existing "$build")") == $(stat -c %d "$(existing "$tmp")") ]]; then
    build_need=$((build_need + tmp_need))
    shared=" (with the compilers' temporary files in $tmp)"
  elif (($(free_mb "$tmp") < tmp_need)); then
    echo "== Warning: the temporary folder $tmp has $(free_mb "$tmp") MB free; $JOBS compile jobs may need $tmp_need MB there (set TMPDIR to a folder with room)" >&2
  fi
  if (($(free_mb "$build") < build_need)); then
    echo "== Warning: the build folder $build has $(free_mb "$build") MB free on its file system; the build may need $build_need MB more$shared" >&2
  fi
  return 0
}
