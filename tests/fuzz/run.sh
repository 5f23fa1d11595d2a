#!/usr/bin/env bash
# Fuzzes one target for a bounded time, starting from its seeds and from what
# earlier runs found.
#   run.sh FUZZER SECONDS WORK SEEDS...
# Each of SEEDS is a folder, or FOLDER:SUFFIX for the files of a folder whose
# names end in SUFFIX (the shipped content in data/); arguments that start
# with a dash go to the fuzzer as they are (-max_len=N). A crash leaves the input
# in WORK as crash-* and fails the run; copy it into the target's regressions/.
set -euo pipefail
seconds=$2
fuzzer=$(realpath "$1")
work=$(mkdir -p "$3" && cd "$3" && pwd)
shift 3

rm -rf "$work/seeds"
mkdir -p "$work/corpus" "$work/seeds"
options=()
for source in "$@"; do
  if [[ $source == -* ]]; then
    options+=("$source")
    continue
  fi
  folder=${source%%:*}
  suffix=""
  [[ $source == *:* ]] && suffix=${source#*:}
  [[ -d $folder ]] || continue
  for file in "$folder"/*"$suffix"; do
    [[ -f $file ]] && cp "$file" "$work/seeds/"
  done
done

cd "$work"
# A fixed seed, so that a failure can be replayed with the same command.
exec "$fuzzer" -seed=1 -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
  -artifact_prefix="$work/" "${options[@]}" corpus seeds
