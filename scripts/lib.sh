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

# configure PRESET [cmake args...]. The libraries' common headers are not precompiled unless
# the arguments say so (test.sh does): without them every source's own includes are checked and
# g++ keeps the warnings it drops over them (cmake/Quendrel.cmake), and what clang compiles over
# a precompiled header is cached for that checkout alone (the header holds its paths).
configure() {
  local preset=$1; shift
  # shellcheck disable=SC2046  # the launcher arguments are meant to split
  cmake --preset "$preset" -S "$ROOT" $(compiler_launcher_args) -DQUENDREL_PRECOMPILE_HEADERS=OFF "$@" >/dev/null
}

# build PRESET [extra cmake args...]: configures once, then builds.
build() {
  local preset=$1; shift
  configure "$preset" "$@"
  cmake --build --preset "$preset" -j "$JOBS"
}
