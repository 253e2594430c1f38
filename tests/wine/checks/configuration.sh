# shellcheck shell=bash
# Skyhatch.ini under Wine: start-up without it, the file as players' editors
# save it, and the controls of today's game numbers by their names in the log
# and the buttons the help box asks the game to draw.

# (No Skyhatch.ini is shipped beside this runner, nor in the folder above it:
# it flies without one, and says so.)
NO_INI=$WORK/no-ini
no_ini_game() {
    set_up wine_prefix
    game_folder "$NO_INI" "$DIST/sim/ScriptHookV.dll" "$DIST/sim/skyhatch_runner.exe"
    cp "$HERE/start_up.sortie" "$NO_INI/"
    wine_run "$NO_INI" skyhatch_runner.exe start_up.sortie --log Skyhatch.log &
}
check_log_without_ini() {
    log_is "$NO_INI" 'control toggle bombing 0' 'control change camera 0' \
        'control change bomb model 0' 'control return to game camera 0' || return 1
    grep -qx 'read              no Skyhatch.ini: none was shipped where the tool looks for it' "$NO_INI/out" ||
        { echo "the summary says: $(grep '^read ' "$NO_INI/out")"; return 1; }
    grep -q '^skyhatch_runner: no shipped Skyhatch.ini at .*; the plug-in flies without one$' "$NO_INI/err" ||
        { echo "stderr: $(head -c 200 "$NO_INI/err")"; return 1; }
}
wine_check no-ini "start-up without Skyhatch.ini logs the four controls as 0, CR LF, and the runner says it read none" \
    check_log_without_ini no_ini_game

# Skyhatch.ini as players' editors save it, beside the runner, read at
# start-up (load, start, unload): the shipped file, and byte-order marks as
# the Linux tests have them. NAME|the file (printf's escapes)|the four values read.
INI_FILES=(
    'shipped||47 80 74 79'
    'utf-8-mark|\xef\xbb\xbf47 80 74 79\r\n|47 80 74 79'
    'utf-16-le|\xff\xfe4\x007\x00 \x008\x000\x00 \x007\x004\x00 \x007\x009\x00\r\x00\n\x00|47 80 74 79'
    'utf-16-be|\xfe\xff\x004\x007\x00\n\x008\x000\x00\n\x007\x004\x00\n\x007\x009\x00\n|47 80 74 79'
    'mark-only|\xef\xbb\xbf|0 0 0 0'
    'mark-before-heading|\xef\xbb\xbf[Controls]\r\n47 80 74 79\r\n|0 0 0 0'
    'mark-in-the-middle|47 80 \xef\xbb\xbf74 79|47 80 0 0'
    'utf-16-character-of-cr-lf-bytes|\xff\xfe4\x00\r\n\x001\x002|4 0 0 0'
)
ini_games() {
    local ini name bytes
    set_up wine_prefix
    for ini in "${INI_FILES[@]}"; do
        IFS='|' read -r name bytes _ <<<"$ini"
        game_folder "$WORK/ini-$name" "$DIST/sim/ScriptHookV.dll" "$DIST/sim/skyhatch_runner.exe"
        if [ "$name" = shipped ]; then
            cp "$DIST/Skyhatch.ini" "$WORK/ini-$name/"
        else
            printf '%b' "$bytes" >"$WORK/ini-$name/Skyhatch.ini"
        fi
        cp "$HERE/start_up.sortie" "$WORK/ini-$name/"
        wine_run "$WORK/ini-$name" skyhatch_runner.exe start_up.sortie --log Skyhatch.log &
    done
}
check_ini_files() {
    local ini name values
    for ini in "${INI_FILES[@]}"; do
        IFS='|' read -r name _ values <<<"$ini"
        read -r -a values <<<"$values"
        log_is "$WORK/ini-$name" "control toggle bombing ${values[0]}" "control change camera ${values[1]}" \
            "control change bomb model ${values[2]}" "control return to game camera ${values[3]}" ||
            { echo "($name)"; return 1; }
    done
}
wine_check ini-files "Skyhatch.ini as shipped, and with a UTF-8 or UTF-16 mark, reads as on Linux" \
    check_ini_files ini_games

# Open and close with the game's own bomb-bay control (355) as the toggle, 337
# (now the hydraulics toggle) for the bomb type and 365, one past the last control.
NEW_NUMBERS=$WORK/new-numbers
new_numbers_game() {
    set_up wine_prefix
    standin_game "$NEW_NUMBERS"
    printf '355 80 337 365\r\n' >"$NEW_NUMBERS/Skyhatch.ini"
    sed 's/^press 47$/press 355/' "$HERE/open_close.sortie" >"$NEW_NUMBERS/new_numbers.sortie"
    wine_run "$NEW_NUMBERS" skyhatch_runner.exe new_numbers.sortie "${FLIGHT_FILES[@]}" &
}
check_new_numbers() {
    local help
    log_is "$NEW_NUMBERS" 'control toggle bombing 355' 'control change camera 80' 'control change bomb model 337' \
        'control return to game camera 365' 'control 337 is INPUT_VEH_HYDRAULICS_CONTROL_TOGGLE' \
        'control 80 is INPUT_VEH_CIN_CAM' 'control 365 is b~ERROR~w' 'control 355 is INPUT_VEH_FLY_BOMB_BAY' \
        'start camera' 'open bay doors' 'close bay doors' 'stop camera when toggle bombing' \
        'stopping bomber camera' || return 1
    help=$(sed -n 's/^frame .*  ADD_TEXT_COMPONENT_SUBSTRING_PLAYER_NAME(\(.*\))$/\1/p' "$NEW_NUMBERS/trace.txt")
    [ "$help" = '"~INPUT_VEH_HYDRAULICS_CONTROL_TOGGLE~ change bomb model~n~"
"~INPUT_VEH_CIN_CAM~ chnage camera mode~n~"
"~b~ERROR~w~ return to game camera~n~"
"~INPUT_VEH_FLY_BOMB_BAY~ toggle bombing mode~n~"' ] || { echo "the help box: $help"; return 1; }
}
wine_check new-numbers "controls 355, 337 and 365 by today's names (the bomb bay, hydraulics, ERROR) in log and help box" \
    check_new_numbers new_numbers_game
