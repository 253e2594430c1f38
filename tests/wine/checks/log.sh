# shellcheck shell=bash
# Skyhatch.log of a flight, byte for byte: the example run, and the same
# without its stick.

EXAMPLE_RUN=(
    'control toggle bombing 47' 'control change camera 80' 'control change bomb model 74'
    'control return to game camera 79' 'control 74 is INPUT_VEH_HEADLIGHT' 'control 80 is INPUT_VEH_CIN_CAM'
    'control 79 is INPUT_VEH_LOOK_BEHIND' 'control 47 is INPUT_DETONATE' 'start camera' 'open bay doors'
    'drop bombs on target' 'close bay doors' 'stop camera when toggle bombing' 'stopping bomber camera')

check_log_example_run() { log_is "$EXAMPLE" "${EXAMPLE_RUN[@]}"; }
wine_check example-run-log "the example run (open, one stick, close) logs its 14 lines, CR LF" \
    check_log_example_run example_run

OPEN_CLOSE=$WORK/open-close
open_close_game() {
    set_up wine_prefix
    standin_game "$OPEN_CLOSE" "$HERE/open_close.sortie"
    wine_run "$OPEN_CLOSE" skyhatch_runner.exe open_close.sortie --log Skyhatch.log &
}
check_log_open_close() {
    local line lines=()
    for line in "${EXAMPLE_RUN[@]}"; do [ "$line" = 'drop bombs on target' ] || lines+=("$line"); done
    log_is "$OPEN_CLOSE" "${lines[@]}"
}
wine_check open-close-log "open and close log the example run's lines but the stick's, CR LF" \
    check_log_open_close open_close_game
