# shellcheck shell=bash
# The demo sortie: the Windows DLL under Wine reports what the Linux build
# reports, call for call, and draws the same picture; so does a chase view
# turned off the axes, but for what the plug-in's sine and cosine give; and
# the comparison of the two reports is itself checked.

check_same_as_linux() {
    [ "$(cat "$DEMO/status")" = "$(cat "$LINUX_DEMO/status")" ] ||
        { echo "exit status $(cat "$DEMO/status") under Wine, $(cat "$LINUX_DEMO/status") on Linux"; return 1; }
    [ -s "$LINUX_DEMO/out" ] || { echo "no Linux report: $(head -c 200 "$LINUX_DEMO/err")"; return 1; }
    wine_report "$DEMO" >"$WORK/demo-wine.report"
    linux_report "$LINUX_DEMO" >"$WORK/demo-linux.report"
    same_report "$WORK/demo-wine.report" "$WORK/demo-linux.report"
}
wine_check demo-report "the demo sortie reports the same under Wine as on Linux" \
    check_same_as_linux wine_demo linux_demo

# The chase view at headings off the axes: where the two C libraries' sines
# agree and where they differ in the last bit.
TURNED=$WORK/turned LINUX_TURNED=$WORK/turned-linux
turned_flights() {
    set_up wine_prefix
    standin_game "$TURNED" "$HERE/turned_chase.sortie"
    wine_run "$TURNED" skyhatch_runner.exe turned_chase.sortie "${FLIGHT_FILES[@]}" &
    linux_game "$LINUX_TURNED" "$HERE/turned_chase.sortie"
    linux_run "$LINUX_TURNED" turned_chase.sortie "${FLIGHT_FILES[@]}" &
}
check_turned() {
    local headings
    ran "$TURNED" || return 1
    [ "$(cat "$LINUX_TURNED/status")" = 0 ] || { echo "the Linux build: exit status $(cat "$LINUX_TURNED/status")"; return 1; }
    # The turned branch ran at the headings where the sines agree and at those where they do not.
    headings=$(sed -n 's/^matrix rotated {.*} heading *\([0-9.]*\) to .*/\1/p' "$LINUX_TURNED/out" | sort -nu | paste -sd' ')
    [ "$headings" = "7.0 11.6 45.0 135.0 200.0" ] ||
        { echo "the chase view turned its offset at: ${headings:-no heading}, not at 7, 11.6, 45, 135 and 200"; return 1; }
    wine_report "$TURNED" >"$WORK/turned-wine.report"
    linux_report "$LINUX_TURNED" >"$WORK/turned-linux.report"
    same_report "$WORK/turned-wine.report" "$WORK/turned-linux.report"
}
# How many of the reports' lines differ, all of them forgiven.
turned_title() {
    echo "the chase view turned off the axes reports the same under Wine as on Linux, but for the last bits of the plug-in's sines in $(diff <(wine_report "$TURNED") <(linux_report "$LINUX_TURNED") 2>/dev/null | grep -c '^<') lines"
}
wine_check turned-report "the chase view turned off the axes reports the same under Wine as on Linux, but for the last bits of the plug-in's sines in N lines" \
    check_turned turned_flights
wine_check_title turned-report turned_title

# The comparison itself, on the demo's Linux report against copies with one
# edit each: it forgives what the plug-in's sine and cosine may change and
# catches the rest. The demo flies north, where both C libraries agree, but
# its report has every kind of line the comparison forgives a part of.

# nudged REPORT LINE:NUMBER:DELTA...: the report with the NUMBERth number of
# the call on that LINE moved by DELTA. Numbers count from the call's opening
# parenthesis, through the values the game wrote to its result, a vector's
# three one by one; flags and hashes are no numbers.
nudged() {
    local report=$1
    shift
    awk -v edits="$*" -f "$HERE/nudged.awk" "$report"
}

check_comparison() {
    local report=$WORK/demo-linux.report matrix probe fetch first vdist row verdict edit what
    linux_report "$LINUX_DEMO" >"$report"
    matrix=$(grep -n -m1 '^matrix rotated { *0\.0, -50\.0,  -3\.0 } heading   0\.0 to { *0\.0, -50\.0,  -3\.0 }$' "$report" | cut -d: -f1)
    # The chase view's calls after the turn: the second probe, the first of
    # them that found the ground (then placed the camera), a first probe's
    # fetch that found it, and a distance.
    read -r probe fetch first vdist < <(awk -f "$HERE/chase_lines.awk" "$report")
    for row in "$matrix" "$probe" "$fetch" "$first" "$vdist"; do
        [ "$row" -gt 0 ] 2>/dev/null || { echo "the demo has no full chase position, blocked second probe or distance to edit"; return 1; }
    done
    for row in "$((fetch + 1)) GET_OFFSET_FROM_ENTITY_GIVEN_WORLD_COORDS" "$((fetch + 2)) ATTACH_CAM_TO_VEHICLE_BONE" \
        "$((first + 3)) GET_OFFSET_FROM_ENTITY_GIVEN_WORLD_COORDS"; do
        sed -n "${row% *}p" "$report" | grep -q "  ${row#* }(" || { echo "line ${row% *} is no ${row#* }"; return 1; }
    done
    # At the demo's place the last bits of a float are: 3.8e-6 at the chase
    # distance (x), 6.1e-5 to 1.2e-4 along y, 1.5e-5 in z; eight of them are forgiven.
    for row in \
        "same|${matrix}s/to {   0\.0, -50\.0,/to {  -0.0, -49.9,/|the turned offset in the log, by one step" \
        "same|${matrix}s/ heading   0\.0 to {   0\.0, -50\.0,/ heading 12345678.9 to { 123.4,  -nan,/|anything at a huge heading" \
        "differs|${matrix}s/to {   0\.0, -50\.0,/to {   0.0, -49.7,/|the turned offset in the log, by three steps" \
        "differs|${matrix}s/  -3\.0 }$/  -3.1 }/|the offset's z, which is not turned" \
        "same|@$probe:4:-0.00002 $probe:5:0.0002|the second probe's aim, in its last bits" \
        "differs|@$probe:4:-0.0001|the second probe's aim x, by more" \
        "differs|@$probe:5:0.002|the second probe's aim y, by more" \
        "differs|@$probe:6:0.00001|the second probe's aim z, which is not turned" \
        "differs|@$probe:2:0.0002|the second probe's start" \
        "differs|${probe}s/, -1, 7, 0)/, -1, 7, 1)/|the second probe's options" \
        "same|@$fetch:2:0.00002 $fetch:3:0.0002 $fetch:4:0.00005|the end point the game wrote for the second probe, in its last bits" \
        "differs|@$fetch:3:0.002|that end point, by more" \
        "differs|${fetch}s/&out=true, /\&out=false, /|the hit flag the game wrote" \
        "differs|@$fetch:7:-0.00001|the normal the game wrote" \
        "same|@$((fetch + 1)):2:0.00002 $((fetch + 1)):3:0.0002 $((fetch + 1)):4:0.00005 $((fetch + 1)):6:0.0002|the point it turns into an offset, and the offset, in their last bits" \
        "differs|@$((fetch + 1)):1:1|the vehicle it is turned into an offset of" \
        "same|@$((fetch + 2)):7:0.00002 $((fetch + 2)):8:0.0002 $((fetch + 2)):9:0.00005|the offset the camera is placed at, in its last bits" \
        "differs|@$((fetch + 2)):4:0.00001|the camera's pitch" \
        "differs|@$first:2:0.00002|a first probe's end point, which is not turned" \
        "differs|@$((first + 3)):2:0.00002|the point a first probe's end point turns into an offset" \
        "differs|@$vdist:7:0.00001|a distance" \
        "differs|0,/GET_ENTITY_COORDS(7, false)/s//GET_ENTITY_COORDS(7, true)/|an argument anywhere else" \
        "differs|$((probe + 1))d|a missing line"; do
        verdict=${row%%|*} edit=${row#*|} what=${edit#*|} edit=${edit%%|*}
        if [ "${edit:0:1}" = @ ]; then
            # shellcheck disable=SC2086  # one LINE:NUMBER:DELTA a word
            nudged "$report" ${edit:1} >"$WORK/edited.report"
        else
            sed "$edit" "$report" >"$WORK/edited.report"
        fi
        ! cmp -s "$WORK/edited.report" "$report" || { echo "the edit '$edit' ($what) changed nothing"; return 1; }
        # A huge heading is the same on both sides; only the values it turned may differ.
        if [ "$edit" != "${edit/12345678.9/}" ]; then
            sed "${matrix}s/ heading   0\.0 to / heading 12345678.9 to /" "$report" >"$WORK/base.report"
        else
            cp "$report" "$WORK/base.report"
        fi
        if same_report "$WORK/base.report" "$WORK/edited.report" >/dev/null; then
            [ "$verdict" = same ] || { echo "not caught: $what ($edit)"; return 1; }
        else
            [ "$verdict" = differs ] || { echo "not forgiven: $what ($edit): $(same_report "$WORK/base.report" "$WORK/edited.report")"; return 1; }
        fi
    done
}
wine_check report-comparison "the comparison forgives only the last bits of what the plug-in's sine and cosine turn, and catches a wrong argument, written value or result and a missing line" \
    check_comparison linux_demo

# The picture of the demo sortie: drawn from the same trace, the same file.
check_same_picture() {
    ran "$DEMO" || return 1
    [ -s "$LINUX_DEMO/sortie.svg" ] || { echo "no picture from the Linux build"; return 1; }
    head -1 "$DEMO/sortie.svg" | grep -q '^<?xml ' || { echo "sortie.svg: $(head -c 80 "$DEMO/sortie.svg")"; return 1; }
    cmp "$DEMO/sortie.svg" "$LINUX_DEMO/sortie.svg"
}
wine_check demo-picture "the demo sortie's picture under Wine is the Linux build's, byte for byte" \
    check_same_picture wine_demo linux_demo
