# shellcheck shell=bash
# The demo sortie: the Windows DLL under Wine reports what the Linux build
# reports, call for call, and draws the same picture; and the comparison of
# the two reports is itself checked.

DEMO=$WORK/demo
wine_demo() {
    set_up wine_prefix
    standin_game "$DEMO" "$SORTIE"
    wine_run "$DEMO" skyhatch_runner.exe demo.sortie --svg sortie.svg "${FLIGHT_FILES[@]}" &
}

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

# The comparison itself, on the demo's Linux report against copies with one
# edit each: it forgives what sine and cosine may change and catches the rest.
check_comparison() {
    local report=$WORK/demo-linux.report matrix probe row verdict edit
    linux_report "$LINUX_DEMO" >"$report"
    matrix=$(grep -n -m1 '^matrix rotated { *0\.0, -50\.0,  -3\.0 } heading   0\.0 to { *0\.0, -50\.0,  -3\.0 }$' "$report" | cut -d: -f1)
    probe=$(awk '/  VMAG\(/ { vmag = NR } /  START_EXPENSIVE_SYNCHRONOUS_SHAPE_TEST_LOS_PROBE\(0\.000, [-0-9.]+, 130\.000, 0\.000, / && vmag == NR - 1 { print NR; exit }' "$report")
    { [ -n "$matrix" ] && [ -n "$probe" ]; } || { echo "the demo has no full chase position to edit"; return 1; }
    for row in \
        "same|${matrix}s/to {   0\.0, -50\.0,/to {  -0.0, -49.9,/" \
        "same|${probe}s/(\(0\.000, [-0-9.]*, 130\.000\), 0\.000, /(\1, -0.090, /" \
        "same|${matrix}s/ heading   0\.0 to {   0\.0, -50\.0,/ heading 12345678.9 to { 123.4,  -nan,/" \
        "differs|${matrix}s/to {   0\.0, -50\.0,/to {   0.0, -49.7,/" \
        "differs|${matrix}s/  -3\.0 }$/  -3.1 }/" \
        "differs|${probe}s/, -1, 7, 0)/, -1, 7, 1)/" \
        "differs|0,/GET_ENTITY_COORDS(7, false)/s//GET_ENTITY_COORDS(7, true)/" \
        "differs|$((probe + 1))d"; do
        verdict=${row%%|*} edit=${row#*|}
        sed "$edit" "$report" >"$WORK/edited.report"
        ! cmp -s "$WORK/edited.report" "$report" || { echo "the edit '$edit' changed nothing"; return 1; }
        # A huge heading is the same on both sides; only the values it turned may differ.
        if [ "$edit" != "${edit/12345678.9/}" ]; then
            sed "${matrix}s/ heading   0\.0 to / heading 12345678.9 to /" "$report" >"$WORK/base.report"
        else
            cp "$report" "$WORK/base.report"
        fi
        if same_report "$WORK/base.report" "$WORK/edited.report" >/dev/null; then
            [ "$verdict" = same ] || { echo "not caught: $edit"; return 1; }
        else
            [ "$verdict" = differs ] || { echo "not forgiven: $edit: $(same_report "$WORK/base.report" "$WORK/edited.report")"; return 1; }
        fi
    done
}
wine_check report-comparison "the comparison forgives only a sine's or cosine's last digits and catches a wrong argument or a missing line" \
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
