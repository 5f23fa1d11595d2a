# Measures of the program's screenshots, shared by the end-to-end scripts
# that source it. Each takes the name of a screenshot in "$work" (without
# ".png").

# Taking them: the program's window ("$window") as it shows, saved as NAME;
# and a check that no message box of the launched program ($program_pid) is
# up beside it: any other visible, named window of the program is one (every
# message has a caption), the unnamed ones are Wine's own drawables. Both end
# the script through its fail().
shot() {  # NAME
  import -window "$window" "$work/$1.png" || fail "no screenshot $1"
}
no_message_boxes() {
  local id name
  for id in $(xdotool search --all --onlyvisible --pid "$program_pid" --name '.+' 2>/dev/null); do
    [[ $id == "$window" ]] && continue
    name=$(xdotool getwindowname "$id" 2>/dev/null)
    [[ -n $name ]] && fail "a window \"$name\" appeared next to the main window"
  done
  return 0
}

# The share of the top half that is not black: sky is black, ground is not.
ground_top() {
  convert "$work/$1.png" -gravity north -crop 100%x50%+0+0 +repage -colorspace gray \
    -threshold 4% -format "%[fx:mean]" info:
}
# The share of one half, below the overlay's rows, that is the cats' orange
# fur, and the mean column of that fur as a fraction of the whole width.
orange_stats() {  # image left|right -> "share column"
  colour_stats "$1" "$2" "r > g + 0.12 && r > b + 0.2"
}
# The same for a blue model.
blue_stats() {  # image left|right -> "share column"
  colour_stats "$1" "$2" "b > r + 0.2 && b > g + 0.1"
}
colour_stats() {  # image left|right fx-condition -> "share column"
  local gravity offset mask share weighted
  if [[ $2 == left ]]; then gravity=southwest offset=0; else gravity=southeast offset=0.5; fi
  mask=(convert "$work/$1.png" -gravity "$gravity" -crop 50%x66%+0+0 +repage
        -fx "$3 ? 1 : 0")
  share=$("${mask[@]}" -format "%[fx:mean]" info:)
  weighted=$("${mask[@]}" -fx "u * i / w" -format "%[fx:mean]" info:)
  awk -v s="$share" -v m="$weighted" -v o="$offset" \
    'BEGIN { printf "%.4f %.4f\n", s, (s > 0) ? o + 0.5 * m / s : -1 }'
}

# How far two screenshots lie apart: the root mean square of the channel
# differences, 0 for the same picture and 1 for black against white.
difference() {  # image image
  compare -metric RMSE "$work/$1.png" "$work/$2.png" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p'
}

# The window shows before the program has loaded its content, and on a busy
# machine the loading can outlast a script's pause: until the first frame is
# presented the window shows its background (white, or black in full
# screen). So a run's first screenshot NAME is taken again, for up to 30 s,
# until it shows a cat on each side, as every scene these scripts start from
# does (or, with a second argument, what that measure finds: blue_stats for
# a blue model); the script's own checks then judge the last one, so a
# program that never draws them still fails.
shot_when_drawn() {  # NAME [MEASURE]
  local share_l share_r measure=${2:-orange_stats}
  for _ in $(seq 1 60); do
    shot "$1"
    read -r share_l _ < <("$measure" "$1" left)
    read -r share_r _ < <("$measure" "$1" right)
    awk "BEGIN { exit !($share_l > 0.005 && $share_r > 0.005) }" && return 0
    sleep 0.5
  done
}
