#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (preset "fuzz": AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a time budget, seeded from the shared corpus
# (../shared/corpus), the game's assets and the bad files beside the readers' tests (each
# fixture folder a target's seeds, the saves of the tests those of the save targets). Not part
# of the tests or of CI.
#
#   scripts/fuzz.sh [seconds per target, default 300] [target ...]
#
# FUZZ_RUNS=N stops each target after N executions (within the time budget); FUZZ_JOBS=N runs
# N targets at a time (default 1), each one process, so the machine keeps cores for others;
# FUZZ_FORK=N runs each target as N worker processes (libFuzzer's -fork) sharing its corpus,
# and its executions are those of all the workers together.
#
# The text target takes inputs of up to 512 bytes, the length of the texts the game shows: the
# cost of a run grows with the text (a sprite per character, a glyph per character drawn).
#
# Findings (crashes, leaks, timeouts, memory beyond 2 GB) are written to
# build/fuzz/findings/<target>/, the grown corpus to build/fuzz/corpus/<target>/, the log to
# build/fuzz/logs/<target>.log; at the end each target's executions and findings are listed.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
if ! command -v clang++ >/dev/null; then
  echo "scripts/fuzz.sh needs clang and its libFuzzer: apt-get install clang" >&2
  exit 1
fi
BUDGET=${1:-300}
shift || true
TARGETS=("$@")
((${#TARGETS[@]})) || TARGETS=(fuzz_image fuzz_atlas fuzz_tileset fuzz_map fuzz_ai fuzz_text fuzz_audio fuzz_clips
  fuzz_scml fuzz_definitions fuzz_save fuzz_settings)
RUNS=${FUZZ_RUNS:--1}
PARALLEL=${FUZZ_JOBS:-1}
FORK_OPTION=()
((${FUZZ_FORK:-0} > 0)) && FORK_OPTION=(-fork="$FUZZ_FORK")
CORPUS=${QUENDREL_CORPUS_DIR:-$ROOT/../shared/corpus}
OUT=$ROOT/build/fuzz
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null

configure fuzz
cmake --build --preset fuzz -j "$JOBS" --target "${TARGETS[@]}"

# seeds TARGET: the seed folder of a target, filled from the corpus and the assets.
seeds() {
  local dir=$OUT/seeds/$1
  rm -rf "$dir" && mkdir -p "$dir"
  case $1 in
    fuzz_image) find "$ROOT/assets" -name '*.png' ;;
    fuzz_atlas) find "$CORPUS/sparrow-atlas" "$ROOT/assets/spritesheets" "$ROOT/tests/engine/rendering/fixtures" -name '*.xml' ;;
    fuzz_map) find "$CORPUS/tiled-json" "$ROOT/assets/maps" "$ROOT/tests/engine/tiled/fixtures" -name '*.json' -o -name '*.tmj' ;;
    fuzz_tileset) find "$CORPUS/tiled-json" -name '*.tsj' ;;
    fuzz_ai) find "$ROOT/assets/ai" "$ROOT/assets/definitions" "$ROOT/tests/engine/ai/scripts" -type f ;;
    fuzz_text) find "$ROOT/assets/definitions" "$CORPUS" -name '*.hx' -o -name '*.md' ;;
    fuzz_audio) find "$ROOT/assets/audio" "$ROOT/tests/platform/fixtures" -name '*.wav' -o -name '*.ogg' ;;
    fuzz_clips) find "$ROOT/assets/audio" -name '*.json' ;;
    fuzz_scml) find "$CORPUS/spriter-scml" "$ROOT/assets" "$ROOT/tests/engine/spriter" -name '*.scml' ;;
    fuzz_definitions) find "$ROOT/assets/definitions" "$ROOT/tests/script" -name '*.hx' ;;
    fuzz_save | fuzz_settings) find "$ROOT/tests" -name '*.dat.json' ;;
  esac 2>/dev/null | while read -r f; do cp "$f" "$dir/$(echo "$f" | md5sum | cut -c1-12)-$(basename "$f")"; done
  if [[ $1 == fuzz_save || $1 == fuzz_settings ]]; then  # saves of the shapes the game writes
    printf '%s' '{"loot":1200,"goons":{"Zezi Dovod":{"nick":"Z","health":80,"maxHealth":100,"inventory":{"pistol":{"amount":1}},"visualName":"goonA","speedSkill":2,"accuracySkill":3,"healthSkill":1,"quote":"q","inventoryOrder":"pistol,"}},"levels":{"Minimart":{"items":[{"name":"cash","amount":2,"position":{"x":100,"y":200}}]}},"objectives":{"o":{"spawnedLevels":["Minimart"]}},"latestLevel":"Hideout","date":"2026-01-01 12:00:00"}' >"$dir/save.json"
    printf '%s' '{"halloween":true,"date":"2026-01-01 12:00:00"}' >"$dir/settings.json"
  fi
  if [[ $1 == fuzz_tileset ]]; then  # the tilesets of every map as seeds of their own
    find "$CORPUS/tiled-json" "$ROOT/assets/maps" -name '*.json' -o -name '*.tmj' 2>/dev/null | python3 -c '
import json, sys, hashlib
for path in sys.stdin.read().split():
    try:
        sets = json.load(open(path)).get("tilesets", [])
    except Exception:
        continue
    for t in sets if isinstance(sets, list) else []:
        text = json.dumps(t)
        open(sys.argv[1] + "/" + hashlib.md5(text.encode()).hexdigest()[:12] + ".json", "w").write(text)
' "$dir"
  fi
  echo "$dir"
}

# executions LOG: the executions a run's log reports (all workers' together in fork mode).
executions() {
  local n
  n=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$1" | awk '{print $2}')
  [[ -n $n ]] || n=$(grep -o 'fuzzed for [0-9]* iterations' "$1" | awk '{print $3}')
  [[ -n $n ]] || n=$(grep -oE '^#[0-9]+' "$1" | tail -1 | tr -d '#')
  echo "${n:-?}"
}

# run TARGET: one fuzzing run; its exit code goes to the log folder.
run() {
  local target=$1 seed_dir
  mkdir -p "$OUT/corpus/$target" "$OUT/findings/$target" "$OUT/logs"
  seed_dir=$(seeds "$target")
  echo "== $target: $BUDGET s, seeds $(ls "$seed_dir" | wc -l)"
  set +e
  local length=()
  [[ $target == fuzz_text ]] && length=(-max_len=512)
  "$OUT/fuzz/$target" -max_total_time="$BUDGET" -runs="$RUNS" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
    "${length[@]}" "${FORK_OPTION[@]}" -artifact_prefix="$OUT/findings/$target/" "$OUT/corpus/$target" "$seed_dir" \
    >"$OUT/logs/$target.log" 2>&1
  echo $? >"$OUT/logs/$target.exit"
  set -e
}

for target in "${TARGETS[@]}"; do
  while (($(jobs -rp | wc -l) >= PARALLEL)); do wait -n || true; done
  run "$target" &
done
wait
echo "== Summary"
for target in "${TARGETS[@]}"; do
  runs=$(executions "$OUT/logs/$target.log")
  found=$(find "$OUT/findings/$target" -type f | wc -l)
  printf '   %-17s executions %s, findings %s (exit %s)\n' "$target" "$runs" "$found" \
    "$(cat "$OUT/logs/$target.exit" 2>/dev/null || echo '?')"
done
