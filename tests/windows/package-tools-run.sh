#!/usr/bin/env bash
# The content tools of the release package as a Windows user runs them: from
# a copy of the unzipped package, in a fresh Wine prefix, with the files in
# a user folder whose names have spaces and letters of several scripts.
#   1. The commands of README.txt that make the shipped files again make
#      every one of them, byte for byte.
#   2. A model from C:\users\José\Modèles\chat 2.obj becomes data\cat.mesh;
#      a glTF model there whose buffer's uri names données/carré.bin (percent-
#      escaped) becomes the same mesh as its copy with the buffer inside;
#      a picture goes from a Cyrillic folder to a Japanese one (through a
#      path with forward slashes) and a shader source from one to another,
#      each to the same bytes as the shipped file it was made from.
#   3. A missing input, an output folder that does not exist, a file that is
#      not what its name says, a glTF model's missing buffer, a device name
#      as the input, an output that is the input under another spelling and
#      a full disk each give one line that names the file as it was given
#      (the buffer with the model's backslashes), exit code 1, and leave no
#      file behind and the input as it was.
#   4. The program then shows the new model in place of the cat: more of its
#      fur colour on screen than with the shipped cat (screenshots).
#   5. A .glb with its picture inside, from a folder with a non-ASCII name,
#      comes in one step as the cat and its fur (--texture): the texture's
#      top level, read back through the package's texbuild, is the picture,
#      and the program shows the model in the picture's blue.
#   6. An output that is the model's .mtl or picture under another case,
#      two outputs that are one file as Windows names them, and a name with
#      a quote are refused with one line; an import run from tools\ with
#      every output named in UTF-8 writes a material that names its texture
#      data/fourrure été.dds, and that texture is the picture; README.txt's
#      "meshbuild all data" puts the shipped cat's material back.
#
# usage: package-tools-run.sh WINE64 PACKAGE CLOSER FIXTURES WORK PREFIX
#   WINE64   Wine's wine64;  PACKAGE  the unzipped package's folder
#   CLOSER   close-game-window.exe;  FIXTURES  tests/fixtures
#   WORK     a folder for this run;  PREFIX  the Wine prefix, made anew
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../../scripts/lib.sh"
wine64=$1 package=$2 program_closer=$3 fixtures=$4 work=$5 prefix=$6
wine_bin=$(dirname "$wine64") wine_runner=$wine64

fail() { echo "FAIL: $*"; exit 1; }
[[ -n ${DISPLAY:-} ]] || fail "no DISPLAY: run under scripts/test"

rm -rf "$work" "$prefix" && mkdir -p "$work" && cp -r "$package" "$work/game" ||
  fail "cannot prepare $work"
cd "$work/game" || exit 1

# Wine turns the Unix arguments into the wide command line with the Unix
# locale: without a UTF-8 one the names below would arrive mangled.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
cleanup() {
  [[ -n $program_pid ]] && kill "$program_pid" 2>/dev/null
  stop_all
}
trap cleanup EXIT
start_wine "$prefix"
[[ -n $started_wineserver ]] || fail "no wineserver for $prefix"

user='C:\users\José'
home="$prefix/drive_c/users/José"
mkdir -p "$home/Modèles" "$home/Картинки" "$home/テクスチャ" "$home/Шейдеры 1" "$home/シェーダー"
cp "$fixtures/cube.obj" "$home/Modèles/chat 2.obj"
cp content/shaders/MeshFragmentShader.asm "$home/Шейдеры 1/фрагмент.asm"

# Runs a tool; its exit code in $code, its standard error (lines ended
# with CR LF, as a Windows program writes them) in $errors.
tool() {
  "$wine64" "$@" >"$work/tool.out" 2>"$work/tool.err"
  code=$?
  errors=$(tr -d '\r' <"$work/tool.err")
}
works() {
  tool "$@"
  [[ $code == 0 && -z $errors ]] || fail "'$*' gave exit code $code and: $errors"
}
same() {  # made shipped
  cmp -s "$1" "$2" || fail "$1 is not the same as $2"
}
leftovers() {  # the temporary files of writes, anywhere the tools wrote
  find "$work/game" "$home" -name '*.part' | grep . && fail "a temporary file is left"
  return 0
}

# 1. The shipped files from README.txt's commands (all but those that take
# the user's own files).
shipped=$(tr -d '\r' <README.txt | grep '^  tools\\' | grep -v 'C:\\Users\\You')
[[ $(grep -c . <<<"$shipped") -ge 6 ]] || fail "README.txt has no commands to remake data\\"
rm -f data/*.mesh data/*.dds data/*.shd
while IFS= read -r line; do
  # The lines are as one types them at a Command Prompt: words split at
  # spaces, none of them quoted.
  read -r -a words <<<"$line"
  works "${words[@]}"
done <<<"$shipped"
for file in "$package"/data/*.mesh "$package"/data/*.dds "$package"/data/*.shd; do
  same "data/$(basename "$file")" "$file"
done
echo "README.txt's commands made data\\ again: $(grep -c . <<<"$shipped") commands"

# 2. Names with spaces and letters of several scripts, in and out.
mkdir -p "$home/Modèles/données"
cp "$fixtures/square-with-bin.gltf" "$home/Modèles/lampe 3d.gltf"
cp "$fixtures/square-with-bin.bin" "$home/Modèles/données/carré.bin"
cp "$fixtures/square-data-uri.gltf" "$home/Modèles/lampe d'un bloc.gltf"
works 'tools\meshbuild.exe' gltf "$user\\Modèles\\lampe 3d.gltf" "$user\\Modèles\\lampe.mesh"
works 'tools\meshbuild.exe' gltf "$user\\Modèles\\lampe d'un bloc.gltf" 'data\lampe.mesh'
same "$home/Modèles/lampe.mesh" data/lampe.mesh
rm data/lampe.mesh
works 'tools\texbuild.exe' topng 'data\fur.dds' "$user\\Картинки\\мех 1.png"
works 'tools\texbuild.exe' convert "C:/users/José/Картинки/мех 1.png" "$user\\テクスチャ\\毛皮.dds"
same "$home/テクスチャ/毛皮.dds" data/fur.dds
works 'tools\shaderasm.exe' "$user\\Шейдеры 1\\фрагмент.asm" -o "$user\\シェーダー\\断片.shd"
same "$home/シェーダー/断片.shd" data/MeshFragmentShader.shd
leftovers

# 3. Messages a user can act on, and no file left behind.
refused() {  # message file-that-must-not-exist tool arguments...
  local message=$1 absent=$2
  shift 2
  tool "$@"
  [[ $code == 1 ]] || fail "'$*' gave exit code $code, not 1"
  [[ $errors == "$message" ]] || fail "'$*' said '$errors', not '$message'"
  [[ -e $absent ]] && fail "'$*' left $absent"
  echo "refused: $errors"
}
refused "meshbuild: error: cannot open $user\\Modèles\\chat 3.obj: No such file or directory" \
  data/cat3.mesh 'tools\meshbuild.exe' obj "$user\\Modèles\\chat 3.obj" 'data\cat3.mesh'
refused "texbuild: error: cannot create $user\\Нет такой\\мех.dds: No such file or directory" \
  "$home/Нет такой" 'tools\texbuild.exe' convert "$user\\Картинки\\мех 1.png" "$user\\Нет такой\\мех.dds"
refused "texbuild: error: $user\\Modèles\\chat 2.obj is not an image that can be read (unknown image type)" \
  data/chat.dds 'tools\texbuild.exe' convert "$user\\Modèles\\chat 2.obj" 'data\chat.dds'
# A buffer that is not beside the model is named as the model's folder was given.
cp "$fixtures/square-with-bin.gltf" "$home/Картинки/lampe.gltf"
refused "meshbuild: error: $user\\Картинки\\lampe.gltf: cannot open $user\\Картинки\\données\\carré.bin: No such file or directory" \
  data/lampe.mesh 'tools\meshbuild.exe' gltf "$user\\Картинки\\lampe.gltf" 'data\lampe.mesh'
refused "meshbuild: error: $user\\Картинки\\мех 1.png holds binary data, not text; an OBJ file is UTF-8 or ASCII text" \
  data/fur.mesh 'tools\meshbuild.exe' obj "$user\\Картинки\\мех 1.png" 'data\fur.mesh'
refused "$user\\Картинки\\мех 1.png(0): error: the file holds binary data, not shader assembly text" \
  data/fur.shd 'tools\shaderasm.exe' "$user\\Картинки\\мех 1.png" -o 'data\fur.shd'

# What a command reads must be a plain disk file: a device name, in any
# folder and with any extension, is refused at once, not opened (a read of
# AUX would wait for ever).
refused "meshbuild: error: cannot open AUX: it is a device or a pipe, not a file on disk" \
  data/aux.mesh 'tools\meshbuild.exe' gltf AUX 'data\aux.mesh'
refused "meshbuild: error: cannot open $user\\Modèles\\com1.obj: it is a device or a pipe, not a file on disk" \
  data/com1.mesh 'tools\meshbuild.exe' obj "$user\\Modèles\\com1.obj" 'data\com1.mesh'
# No output may be one of the inputs, under another spelling: the source
# stays as it was.
cp "$home/Картинки/мех 1.png" "$work/мех-before.png"
refused "texbuild: error: $user\\Картинки\\..\\Картинки\\мех 1.png is the same file as $user\\Картинки\\мех 1.png, which this command reads; nothing is written" \
  "$home/Картинки/мех 1.dds" 'tools\texbuild.exe' convert "$user\\Картинки\\мех 1.png" "$user\\Картинки\\..\\Картинки\\мех 1.png"
same "$home/Картинки/мех 1.png" "$work/мех-before.png"
refused "meshbuild: error: $user\\MODÈLES\\CHAT 2.OBJ is the same file as $user\\Modèles\\chat 2.obj, which this command reads; nothing is written" \
  data/chat.mesh 'tools\meshbuild.exe' obj "$user\\Modèles\\chat 2.obj" "$user\\MODÈLES\\CHAT 2.OBJ"
same "$home/Modèles/chat 2.obj" "$fixtures/cube.obj"

# A device is written as it is, not replaced by a rename.
works 'tools\texbuild.exe' make wood NUL
# A full disk: a file-size limit makes the kernel refuse the write part-way
# as a full disk does, for any user (its signal ignored, as Windows sends
# none). Wine reports this refusal as "Invalid argument" (a name that leads
# to /dev/full cannot stand in for a full disk here: Wine takes it for a
# disk file). The older file stays whole.
(
  ulimit -f 64 && trap '' XFSZ && tool 'tools\texbuild.exe' make stone 'data\stone.dds' --seed 5 &&
    echo "$code" >"$work/full.code" && echo "$errors" >"$work/full.err"
)
[[ $(cat "$work/full.code") == 1 ]] || fail "a write to a full disk gave exit code $(cat "$work/full.code")"
full=$(cat "$work/full.err")
[[ $full == "texbuild: error: cannot write data\\stone.dds: "* && $full != *$'\n'* ]] ||
  fail "a write to a full disk said '$full'"
echo "refused: $full"
same data/stone.dds "$package/data/stone.dds"
leftovers

# 4. The program with the model in place of the cat, against the shipped cat.
. "$here/screenshot-measures.sh"
show() {  # screenshot-name [measure]: starts the program, takes one screenshot, closes it
  launch_program "$work/game" MyGame.exe "$work/$1.log"
  wait_for_window || fail "$program_problem"
  sleep 2
  window=$program_window
  shot_when_drawn "$1" "${2:-orange_stats}"
  close_program || fail "$program_problem"
  [[ $program_exit == 0 ]] || fail "the program ended with $program_exit"
}
show shipped-cat
works 'tools\meshbuild.exe' obj "$user\\Modèles\\chat 2.obj" 'data\cat.mesh' --fit
show own-model
read -r cat_left _ < <(orange_stats shipped-cat left)
read -r cat_right _ < <(orange_stats shipped-cat right)
read -r own_left _ < <(orange_stats own-model left)
read -r own_right _ < <(orange_stats own-model right)
echo "fur on screen: shipped cat $cat_left / $cat_right, own model $own_left / $own_right"
awk "BEGIN { exit !($cat_left > 0.01 && $cat_right > 0.01) }" || fail "no cats in the shipped scene"
awk "BEGIN { exit !($own_left > 1.3 * $cat_left && $own_right > 1.3 * $cat_right) }" ||
  fail "the program does not show the model in place of the cat"

# 5. The model with its picture, in one step.
mkdir -p "$home/Modèles/chaise bleue"
cp "$fixtures/blue-cube-embedded-png.glb" "$home/Modèles/chaise bleue/chaise.glb"
tool 'tools\meshbuild.exe' gltf "$user\\Modèles\\chaise bleue\\chaise.glb" 'data\cat.mesh' --fit \
  --texture 'data\fur.dds'
[[ $code == 0 && -z $errors ]] || fail "the import with --texture gave exit code $code and: $errors"
said=$(tr -d '\r' <"$work/tool.out")
[[ $said == "meshbuild: $user\\Modèles\\chaise bleue\\chaise.glb: the texture data\\fur.dds is made of the embedded image 0, the picture of material 'Bleu'" ]] ||
  fail "the import said '$said'"
works 'tools\texbuild.exe' topng 'data\fur.dds' "$user\\Modèles\\chaise bleue\\relu.png"
apart=$(compare -metric AE "$home/Modèles/chaise bleue/relu.png" "$fixtures/blue-cube.png" null: 2>&1)
[[ $apart == 0 ]] || fail "the texture's top level is not the picture ($apart texels differ)"
leftovers
show own-picture blue_stats
read -r blue_left _ < <(blue_stats own-picture left)
read -r blue_right _ < <(blue_stats own-picture right)
read -r shipped_blue _ < <(blue_stats shipped-cat left)
echo "blue on screen: shipped cat $shipped_blue, the model with its picture $blue_left / $blue_right"
awk "BEGIN { exit !($blue_left > 0.01 && $blue_right > 0.01 && $shipped_blue < 0.001) }" ||
  fail "the program does not show the model in its picture's colour"

# 6. Outputs as Windows names them, and names in any language end to end.
# A model's .mtl and its picture are files that no output may replace, under
# any case; two outputs that are one file as Windows names them are refused
# before either is there; a name with a quote is said to be one that the
# system does not take.
mkdir -p "$home/Modèles/o1/pics"
cp "$fixtures/cube.obj" "$home/Modèles/o1/model.obj"
sed -i '1i mtllib model.mtl' "$home/Modèles/o1/model.obj"
printf 'newmtl fur\nmap_Kd pics/quad.png\n' >"$home/Modèles/o1/model.mtl"
cp "$fixtures/blue-cube.png" "$home/Modèles/o1/pics/quad.png"
o1="$user\\Modèles\\o1"
refused "meshbuild: error: $o1\\O1\\..\\MODEL.MTL is the same file as $o1\\model.mtl, which this command reads; nothing is written" \
  data/none.mesh 'tools\meshbuild.exe' obj "$o1\\model.obj" "$o1\\O1\\..\\MODEL.MTL"
refused "meshbuild: error: $o1\\PICS\\QUAD.PNG is the same file as $o1\\pics\\quad.png, which this command reads; nothing is written" \
  data/none.mesh 'tools\meshbuild.exe' obj "$o1\\model.obj" "$o1\\PICS\\QUAD.PNG"
cmp -s "$home/Modèles/o1/pics/quad.png" "$fixtures/blue-cube.png" || fail "the model's picture was replaced"
refused "meshbuild: error: DATA\\NEU.MESH and data\\neu.mesh are one file, given as two of the outputs; nothing is written" \
  data/neu.mesh 'tools\meshbuild.exe' obj "$o1\\model.obj" 'data\neu.mesh' --texture 'DATA\NEU.MESH'
refused "meshbuild: error: cannot open data\\a\"b.obj: the system takes no such name (no \", *, ?, <, > or |)" \
  data/ab.mesh 'tools\meshbuild.exe' obj 'data\a"b.obj' 'data\ab.mesh'

# The picture and every output with letters outside ASCII, from the tools
# folder: the material names its texture from the game's folder, in UTF-8.
cp "$package/data/fur.dds" data/fur.dds
cp "$package/data/cat.mat.lua" data/cat.mat.lua
(
  cd tools && tool 'meshbuild.exe' gltf "$user\\Modèles\\chaise bleue\\chaise.glb" '..\data\chaise été.mesh' \
    --fit --texture '..\data\fourrure été.dds' --material '..\data\cat.mat.lua' &&
    echo "$code $errors" >"$work/utf8.said"
)
[[ $(cat "$work/utf8.said") == "0 " ]] || fail "the import with names in UTF-8 said: $(cat "$work/utf8.said")"
grep -qF 'texture = "data/fourrure été.dds",' data/cat.mat.lua ||
  fail "the material names its texture as: $(grep texture data/cat.mat.lua)"
works 'tools\texbuild.exe' topng 'data\fourrure été.dds' "$user\\Modèles\\chaise bleue\\été.png"
apart=$(compare -metric AE "$home/Modèles/chaise bleue/été.png" "$fixtures/blue-cube.png" null: 2>&1)
[[ $apart == 0 ]] || fail "the texture with a UTF-8 name is not the picture ($apart texels differ)"
leftovers
echo "the material with names in UTF-8: $(grep '^  texture' data/cat.mat.lua)"

# README.txt's way back restores every file that its steps changed, the
# cat's material among them.
works 'tools\meshbuild.exe' all data
same data/cat.mat.lua "$package/data/cat.mat.lua"
same data/cat.mesh "$package/data/cat.mesh"
echo "PASS: screenshots in $work"
