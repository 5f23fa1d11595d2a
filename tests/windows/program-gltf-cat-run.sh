#!/usr/bin/env bash
# The shipped cat, exported as glTF the way a modelling program writes it
# (tests/native/GltfCat.cpp: right-handed, in centimetres, under turning and
# moving nodes) and converted back with the Windows `meshbuild gltf --fit`,
# shown by the program in place of data/cat.mesh: the scene must pass the
# checks of program-scene-run.sh, and its first screenshot must look like the
# one with the shipped cat: fitted and moved back by the offset that gltf_cat
# gives, the converted cat stands where the shipped one does, facing the
# camera.
#
# usage: program-gltf-cat-run.sh RUNNER EXE CLOSER DATA WORK MESHBUILD GLTF_CAT
#   the first five as for program-scene-run.sh; MESHBUILD the Windows
#   meshbuild.exe (run by RUNNER), GLTF_CAT the host build's (scripts/test
#   builds the host preset first)
set -uo pipefail
runner=$1 exe=$2 closer=$3 data=$4 work=$5 meshbuild=$6 gltf_cat=$7
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

fail() { echo "FAIL: $*"; exit 1; }
[[ -x $gltf_cat ]] || fail "no $gltf_cat: build the host preset first (scripts/test does)"

rm -rf "$work" && mkdir -p "$work/model" && cp -r "$data" "$work/data" || fail "cannot prepare $work"
offset=$("$gltf_cat" "$data/cat.mesh" "$work/model/cat.gltf") || fail "gltf_cat failed"
"$runner" "$meshbuild" gltf "$work/model/cat.gltf" "$work/data/cat.mesh" --fit --offset "$offset" ||
  fail "meshbuild gltf failed"

bash "$here/program-scene-run.sh" "$runner" "$exe" "$closer" "$data" "$work/shipped" ||
  fail "the scene with the shipped cat failed (see $work/shipped)"
bash "$here/program-scene-run.sh" "$runner" "$exe" "$closer" "$work/data" "$work/gltf" ||
  fail "the scene with the converted cat failed (see $work/gltf)"

. "$here/screenshot-measures.sh"
apart=$(difference gltf/start shipped/start)
echo "the converted cat's scene against the shipped one's: $apart"
# The same picture gives about 1e-5 (the fit's rounding); the cat turned
# away gives 0.05.
awk "BEGIN { exit !($apart < 0.005) }" ||
  fail "the converted cat does not look like the shipped one (turned, mirrored or moved?)"
echo "PASS: screenshots in $work"
