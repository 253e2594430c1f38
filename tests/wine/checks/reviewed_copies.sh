# shellcheck shell=bash
# The outputs people read, under Wine: each flight tests/data/reviewed/flights
# names, flown by the real DLL, draws, logs and sums up what its reviewed
# copies hold, byte for byte (the log without its CRs), and the runner's
# --help is its copy. The copies are the Linux build's, which the unit tests
# hold to them; ./dev refresh writes them.

REVIEWED=$HERE/../data/reviewed
REVIEWED_RUNS=$WORK/reviewed
# The list's flights, one "NAME|SCRIPT|trace" a line ("trace" when its trace is held).
reviewed_flights() {
    awk '!/^#/ && NF { print $1 "|" $2 "|" $3 }' "$REVIEWED/flights"
}
reviewed_games() {
    local name script
    set_up wine_prefix
    while IFS='|' read -r name script _; do
        standin_game "$REVIEWED_RUNS/$name" "$HERE/../../$script"
        # The Skyhatch.ini the Linux build flies with: the one the release ships.
        cp "$DIST/Skyhatch.ini" "$REVIEWED_RUNS/$name/"
        wine_run "$REVIEWED_RUNS/$name" skyhatch_runner.exe "$(basename "$script")" --svg sortie.svg \
            "${FLIGHT_FILES[@]}" </dev/null &
    done < <(reviewed_flights)
}

# held COPY FILE: FILE (a file, read twice) is tests/data/reviewed/COPY, byte for byte.
held() {
    [ -s "$REVIEWED/$1" ] || { echo "no copy tests/data/reviewed/$1"; return 1; }
    cmp -s "$REVIEWED/$1" "$2" && return 0
    echo "not as its reviewed copy $1, first apart at (< made, > the copy):"
    diff "$2" "$REVIEWED/$1" | grep -m2 '^[<>]' | cut -c1-200
    echo "(a change meant: ./dev refresh writes the copies anew, to be reviewed)"
    return 1
}

check_reviewed() {
    local name trace folder flights=0
    while IFS='|' read -r name _ trace; do
        folder=$REVIEWED_RUNS/$name
        flights=$((flights + 1))
        ran "$folder" || { echo "($name)"; return 1; }
        [ ! -s "$folder/err" ] || { echo "$name: on stderr: $(head -2 "$folder/err")"; return 1; }
        tr -d '\r' <"$folder/Skyhatch.log" >"$folder/log-without-cr.txt"
        sed '1,/^=== summary ===$/d' "$folder/out" >"$folder/summary.txt"
        held "$name.svg" "$folder/sortie.svg" || return 1
        held "$name.log" "$folder/log-without-cr.txt" || return 1
        held "$name.summary" "$folder/summary.txt" || return 1
        [ "$trace" != trace ] || {
            sha256sum <"$folder/trace.txt" | cut -c1-64 >"$folder/trace.sha256"
            held "$name.trace.sha256" "$folder/trace.sha256"
        } || return 1
    done < <(reviewed_flights)
    [ "$flights" -gt 0 ] || { echo "tests/data/reviewed/flights names no flight"; return 1; }
}
wine_check reviewed-flights "the reviewed flights (tests/data/reviewed/flights) draw, log and sum up under Wine what their copies hold, byte for byte" \
    check_reviewed reviewed_games

check_reviewed_help() {
    [ "$(cat "$HELP/status")" = 0 ] || { echo "exit status $(cat "$HELP/status")"; return 1; }
    held skyhatch_runner-help.txt "$HELP/out"
}
wine_check reviewed-help "skyhatch_runner --help is its reviewed copy, byte for byte" \
    check_reviewed_help help_runs
