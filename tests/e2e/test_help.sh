#!/usr/bin/env bash
# The real program: "Anleitung" slides the help page in from the right, frame by frame
# as the headless build draws it, and the page scrolls: a short press of Down by a few
# lines, held Down to where line down stops, held Page Up back to the first line, held
# Page Down to its end, and a mouse button held on the upper or lower part of the page
# up or down, stopping where the button is released.
BUILD=$1
source "$(dirname "$0")/lib.sh"

# The headless build's frames: the slide sampled faster than its frames of 26 ms or
# more, the page at its first line, the first thirty pages held Down passes through (one
# a 24 ms tick), and the ends. It runs while the real program starts.
help_script() {
  echo "0 cursor screen 40 40"
  echo "300 cursor 206 309"
  echo "400 mouse down"
  echo "450 mouse up"
  for t in $(seq 350 20 1700); do echo "$t screenshot slide_$t.png"; done
  echo "2500 screenshot top.png"
  echo "3000 key down Down"
  for t in $(seq 3000 20 3720); do echo "$t screenshot line_$t.png"; done
  echo "5000 key up Down"
  echo "5500 screenshot down_end.png"
  echo "6000 key down Prior"
  echo "8000 key up Prior"
  echo "8500 screenshot page_up_end.png"
  echo "9000 key down Next"
  echo "11000 key up Next"
  echo "11500 screenshot page_down_end.png"
  echo "11600 quit"
}
sim_start help < <(help_script | sort -s -n -k1,1)
play_signature() { signatures $PLAY_AREA "$@"; }
is_top() { shows_ref "$(ref help/top.png)" $PLAY_AREA; }
is_down_end() { shows_ref "$(ref help/down_end.png)" $PLAY_AREA; }
# A page scrolled by a few lines: one of the first pages held Down passes through.
is_line_page() { ! is_top && grep -qx "$(play_signature "$SHOT")" <<<"$line_pages"; }

start_game
click_item 7  # "Anleitung"
frames=()
for ((n = 0; n < 40; n++)); do
  snap "slide_$n"
  frames+=("$SHOT")
done
sim_wait help
slide_frames=$(play_signature "$(ref help)"/slide_*.png | sort -u)
line_pages=$(play_signature "$(ref help)"/line_*.png | sort -u)
(($(wc -l <<<"$line_pages") >= 30)) || fail "the headless build scrolled through only $(wc -l <<<"$line_pages") pages"
same_pixels "$(ref help/page_up_end.png)" 642x460+0+0 "$(ref help/top.png)" 642x460+0+0 ||
  fail "in the headless build Page Up did not go back to the first line"
wait_shows 5 slide_end is_top || fail "the help page did not arrive at its first line (ref/help/top.png)"
# Every frame on the way is one of the slide's own, and the slide was seen moving.
before=$(play_signature "$(ref help/slide_350.png)") after=$(play_signature "$(ref help/top.png)")
seen=0
while read -r f sig; do
  grep -qx "$sig" <<<"$slide_frames" || fail "$(basename "$f") is no frame of the slide"
  [[ $sig == "$before" || $sig == "$after" ]] || seen=$((seen + 1))
done < <(paste -d' ' <(printf '%s\n' "${frames[@]}") <(play_signature "${frames[@]}"))
((seen >= 3)) || fail "only $seen frames of the slide on its way were seen"

# The keys: a short press scrolls a few lines; held, Down stops at the last full page.
hold Down 0.15
sleep 0.3
snap short_down
is_line_page || fail "a short press of Down did not scroll by lines"
xdotool keydown Down
wait_shows 10 down_end is_down_end || fail "held Down did not stop at the last full page (ref/help/down_end.png)"
sleep 0.3
xdotool keyup Down
snap down_end_held
is_down_end || fail "held Down went on past the last full page"
xdotool keydown Prior
wait_shows 10 page_up_end is_top || fail "held Page Up did not go back to the first line"
xdotool keyup Prior
xdotool keydown Next
wait_shows 10 page_down_end shows_ref "$(ref help/page_down_end.png)" $PLAY_AREA ||
  fail "held Page Down did not end where the headless build ends"
xdotool keyup Next

# The mouse: held on the upper part it scrolls up, on the lower part down, and the
# release stops it.
move_to 320 150
sleep 0.1
button_down 1
wait_shows 10 mouse_up is_top || { button_up; fail "a button held on the upper part did not scroll to the first line"; }
button_up
move_to 320 420
sleep 0.1
button_down 3
sleep 0.2
button_up
sleep 0.2
snap mouse_released
is_line_page || fail "a short press on the lower part did not scroll down by lines"
sleep 0.4
snap mouse_released_later
shows 0 0 642 460 "$E2E_DIR/mouse_released.png" || fail "the page went on scrolling after the release"
button_down 1
wait_shows 10 mouse_down is_down_end || { button_up; fail "a button held on the lower part did not scroll to the last full page"; }
button_up
passed
