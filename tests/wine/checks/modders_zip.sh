# shellcheck shell=bash
# The modders' zip, Skyhatch-Sim-VERSION.zip, as a modder on Windows uses it:
# unpacked into an empty folder with nothing else from the build, the demo
# flown there from a command prompt as its README says, and a refused
# script; the runner refusing game folders; and the stand-in DLL loaded by
# a program other than the runner, which runs no script and says what it is.
# (VERSION and RELEASE_DATE come from release.sh, SHORT_FLIGHT from runner.sh.)

SIM_ZIP=$DIST/Skyhatch-Sim-$VERSION.zip
SIM_TOP=Skyhatch-Sim-$VERSION
SIM_FILES="README.txt ScriptHookV.dll Skyhatch.asi Skyhatch.ini demo.sortie skyhatch_runner.exe sortie-language.txt turn.sortie"
MODDERS=$WORK/modders
# Each run gets an empty folder of its own, the zip unpacked into it.
unzipped_for() {  # NAME: prints the zip's top folder, unpacked into MODDERS/NAME
    mkdir -p "$MODDERS/$1"
    (cd "$MODDERS/$1" && cmake -E tar xf "$SIM_ZIP")
    echo "$MODDERS/$1/$SIM_TOP"
}
# What FOLDER holds, sorted, on one line: its files but what wine_run writes
# (the screen and the exit status) and the list of what was there before.
files_in() {
    find "$1" -mindepth 1 -maxdepth 1 -printf '%P\n' | grep -vxE 'out|err|status|ms|before\.txt' | LC_ALL=C sort | paste -sd' '
}
# The command the README gives for the demo, as typed at the prompt.
readme_demo_command() {
    tr -d '\r' <"$1/README.txt" | sed -n 's/^    \(skyhatch_runner\.exe demo\.sortie .*\)$/\1/p' | head -1
}
modders_runs() {
    local folder command
    set_up wine_prefix
    folder=$(unzipped_for demo)
    command=$(readme_demo_command "$folder")
    # shellcheck disable=SC2086  # the README's words, as cmd reads them
    [ -z "$command" ] || wine_run "$folder" cmd /c $command &
    folder=$(unzipped_for refused)
    printf 'load\nstart\nadvance 700000ms\nunload\n' >"$folder/mine.sortie"
    files_in "$folder" >"$folder/before.txt"
    WINE_TIMEOUT=30 wine_run "$folder" cmd /c skyhatch_runner.exe mine.sortie --svg mine.svg --log mine.log &
    folder=$(unzipped_for help)
    WINE_TIMEOUT=30 wine_run "$folder" skyhatch_runner.exe --help &
}

check_modders_zip() {
    local names expected="" dates file top=$MODDERS/help/$SIM_TOP reference help
    [ -f "$SIM_ZIP" ] || { echo "no $SIM_ZIP"; return 1; }
    for file in $SIM_FILES; do expected+="$SIM_TOP/$file "; done
    names=$(cmake -E tar tf "$SIM_ZIP" | tr '\n' ' ')
    [ "$names" = "$expected" ] || { echo "the zip holds: $names"; return 1; }
    dates=$(zipinfo -T "$SIM_ZIP" | awk '$1 ~ /^-/ { print $7 }' | sort -u)
    [ "$dates" = "${RELEASE_DATE//-/}.000000" ] || { echo "its entries are dated: $(echo "$dates" | paste -sd' ')"; return 1; }
    for file in Skyhatch.asi Skyhatch.ini; do cmp "$top/$file" "$DIST/$file" || return 1; done
    for file in ScriptHookV.dll skyhatch_runner.exe; do cmp "$top/$file" "$DIST/sim/$file" || return 1; done
    for file in demo.sortie turn.sortie; do cmp "$top/$file" "$HERE/../../sim/sorties/$file" || return 1; done
    crlf_lines "$top/README.txt" || { echo "README.txt: a line without CR LF"; return 1; }
    [ "$(head -1 "$top/README.txt")" = "Skyhatch $VERSION, the simulated game for modders"$'\r' ] ||
        { echo "README.txt begins: $(head -1 "$top/README.txt")"; return 1; }
    [ "$(sed -n 4p "$top/README.txt")" = "Never put this ScriptHookV.dll in a game folder. It is not Script Hook V:"$'\r' ] ||
        { echo "README.txt does not begin by saying never to put its ScriptHookV.dll in a game folder"; return 1; }
    ! grep -q '@[A-Z_]*@' "$top/README.txt" || { grep '@[A-Z_]*@' "$top/README.txt"; return 1; }
    grep -q "Skyhatch-Sim-$VERSION\.zip, [^.]* is not Script Hook V" <<<"$(tr -d '\r' <"$DIST/Skyhatch-README.txt" | tr '\n' ' ')" ||
        { echo "the players' Skyhatch-README.txt does not say that Skyhatch-Sim-$VERSION.zip is not Script Hook V"; return 1; }
    # The language's reference: what the zip's own runner prints last with
    # --help, whole, as sim/sorties/README.md holds it.
    crlf_lines "$top/sortie-language.txt" || { echo "sortie-language.txt: a line without CR LF"; return 1; }
    # shellcheck disable=SC2016  # the backquotes of a Markdown fence
    tr -d '\r' <"$top/sortie-language.txt" | cmp -s - <(sed -n '/^```text$/,/^```$/p' "$HERE/../../sim/sorties/README.md" | sed '1d;$d') ||
        { echo "sortie-language.txt is not the reference sim/sorties/README.md holds"; return 1; }
    [ "$(cat "$MODDERS/help/$SIM_TOP/status")" = 0 ] || { echo "--help: exit status $(cat "$top/status")"; return 1; }
    reference=$(tr -d '\r' <"$top/sortie-language.txt"; echo .)
    help=$(cat "$top/out"; echo .)
    { [ "${#reference}" -gt 1000 ] && [ "${help%"$reference"}" != "$help" ]; } ||
        { echo "sortie-language.txt is not the end of the runner's --help"; return 1; }
}
wine_check modders-zip "Skyhatch-Sim-$VERSION.zip holds $SIM_TOP/ with $SIM_FILES (dated $RELEASE_DATE; the README and the reference CR LF, the reference the end of --help); the players' README says it is not Script Hook V" \
    check_modders_zip modders_runs

check_modders_flight() {
    local folder=$MODDERS/demo/$SIM_TOP left
    [ -n "$(readme_demo_command "$folder")" ] || { echo "README.txt gives no 'skyhatch_runner.exe demo.sortie ...' line"; return 1; }
    [ "$(readme_demo_command "$folder")" = "skyhatch_runner.exe demo.sortie --svg demo.svg --trace demo-trace.txt --log demo.log" ] ||
        { echo "README.txt flies the demo as: $(readme_demo_command "$folder")"; return 1; }
    ran "$folder" || return 1
    [ ! -s "$folder/err" ] || { echo "on stderr: $(head -2 "$folder/err")"; return 1; }
    tr -d '\r' <"$folder/demo.log" >"$MODDERS/demo/log-without-cr.txt"
    sha256sum <"$folder/demo-trace.txt" | cut -c1-64 >"$MODDERS/demo/trace.sha256"
    held demo.svg "$folder/demo.svg" || return 1
    held demo.log "$MODDERS/demo/log-without-cr.txt" || return 1
    held demo.trace.sha256 "$MODDERS/demo/trace.sha256" || return 1
    grep -qx 'read              the shipped Skyhatch.ini' "$folder/out" || { echo "not flown with the zip's Skyhatch.ini"; return 1; }
    left=$(files_in "$folder")
    [ "$left" = "$(echo "$SIM_FILES demo-trace.txt demo.log demo.svg" | tr ' ' '\n' | LC_ALL=C sort | paste -sd' ')" ] ||
        { echo "the folder holds: $left"; return 1; }
}
wine_check modders-flight "the zip unpacked into an empty folder: the README's command flies the demo there from cmd, drawing, logging and tracing what the reviewed copies hold, and leaves only the files it names" \
    check_modders_flight modders_runs

check_modders_refused() {
    local folder=$MODDERS/refused/$SIM_TOP
    [ "$(cat "$folder/status")" = 2 ] || { echo "exit status $(cat "$folder/status"), not 2"; return 1; }
    [[ $(head -1 "$folder/err") == "mine.sortie: line 3: "* ]] || { echo "stderr: $(head -c 200 "$folder/err")"; return 1; }
    [ ! -s "$folder/out" ] || { echo "flown: $(head -2 "$folder/out")"; return 1; }
    [ "$(files_in "$folder")" = "$(cat "$folder/before.txt")" ] || { echo "the folder holds: $(files_in "$folder")"; return 1; }
}
wine_check modders-refused "a refused script in the unpacked zip's folder: line 3 named, exit 2, nothing flown or written" \
    check_modders_refused modders_runs

# ---- The runner in or beside a game folder (GTA5.exe or GTA5_Enhanced.exe):
# refused, exit 2, before anything is read or written; unpacked into a
# folder of its own inside the game folder, it flies.
GAME_FOLDERS=$WORK/game-folders
# NAME|beside the runner|in the folder above|refused for (the game's program found, from the folder above the runner's) or "flies"
GAME_FOLDER_ROWS=(
    "legacy-beside|GTA5.exe asi ini||sim/GTA5.exe"
    "enhanced-beside|GTA5_Enhanced.exe asi ini||sim/GTA5_Enhanced.exe"
    "case-beside|gta5.exe asi ini||sim/GTA5.exe"
    "asi-above|ini|GTA5.exe asi|GTA5.exe"
    "ini-above|asi|GTA5_Enhanced.exe ini|GTA5_Enhanced.exe"
    "own-folder-in-game|asi ini|GTA5.exe asi ini|flies"
)
game_folder_runs() {
    local row name beside above
    set_up wine_prefix
    for row in "${GAME_FOLDER_ROWS[@]}"; do
        IFS='|' read -r name beside above _ <<<"$row"
        runner_beside_and_above "$GAME_FOLDERS/$name" sim "$SHORT_FLIGHT" "$beside" "$above" "$INI_LINE" "$INI_LINE"
        WINE_TIMEOUT=30 wine_run "$GAME_FOLDERS/$name/sim" skyhatch_runner.exe fly.sortie --log flown.log --facts facts &
    done
}
check_game_folders() {
    local row name refused folder found
    for row in "${GAME_FOLDER_ROWS[@]}"; do
        IFS='|' read -r name _ _ refused <<<"$row"
        folder=$GAME_FOLDERS/$name/sim
        if [ "$refused" = flies ]; then
            ran "$folder" || { echo "($name)"; return 1; }
            grep -qx $'open bay doors\r' "$folder/flown.log" || { echo "$name: not flown"; return 1; }
            [ -z "$(runner_facts "$folder" game_exe)" ] || { echo "$name: said it found $(runner_facts "$folder" game_exe)"; return 1; }
            continue
        fi
        [ "$(cat "$folder/status")" = 2 ] || { echo "$name: exit status $(cat "$folder/status"), not 2"; return 1; }
        found=$(unix_path "$(runner_facts "$folder" game_exe)")
        [ "$found" = "$GAME_FOLDERS/$name/$refused" ] || { echo "$name: refused for ${found:-nothing}, not $refused"; return 1; }
        [[ $(head -1 "$folder/err") == "skyhatch_runner: not flown: "*"$(basename "$refused") is there, so that is a game folder, and the runner" ]] ||
            { echo "$name: stderr: $(head -c 200 "$folder/err")"; return 1; }
        grep -q "put the real Script Hook V's ScriptHookV.dll back" "$folder/err" || { echo "$name: does not say to put Script Hook V back"; return 1; }
        [ ! -s "$folder/out" ] || { echo "$name: flown: $(head -2 "$folder/out")"; return 1; }
        [ ! -e "$folder/flown.log" ] || { echo "$name: its log was written"; return 1; }
    done
}
wine_check game-folders "the runner refuses, exit 2, a folder beside it or above it that it takes Skyhatch.asi or Skyhatch.ini from, holding GTA5.exe or GTA5_Enhanced.exe; it flies from a folder of its own inside one" \
    check_game_folders game_folder_runs

# ---- The stand-in loaded by a program other than the runner, as a game
# would: no script runs, and at the first registration, not at loading and
# not again, it writes ScriptHookV-standin.txt beside the program.
OTHER_PROGRAM=$WORK/standin-other-program
other_program_run() {
    set_up wine_prefix
    game_folder "$OTHER_PROGRAM" "$DIST/sim/ScriptHookV.dll" "$BUILD/standin-loader/standin_loader.exe"
    printf '%s' "$INI_LINE" >"$OTHER_PROGRAM/Skyhatch.ini"
    WINE_TIMEOUT=60 wine_run "$OTHER_PROGRAM" standin_loader.exe &
}
check_other_program() {
    local said=$OTHER_PROGRAM/first-said.txt expected
    ran "$OTHER_PROGRAM" || return 1
    expected=$(printf '%s\n' "loader: ScriptHookV.dll alone: nothing" "loader: a script registered: ScriptHookV-standin.txt" \
        "loader: register calls 1, native calls 0, waits 0" "loader: a script registered again: nothing" \
        "loader: register calls 2")
    [ "$(tr -d '\r' <"$OTHER_PROGRAM/out")" = "$expected" ] ||
        { diff <(echo "$expected") <(tr -d '\r' <"$OTHER_PROGRAM/out") | grep '^[<>]'; return 1; }
    [ ! -e "$OTHER_PROGRAM/Skyhatch.log" ] || { echo "a script ran: Skyhatch.log written"; return 1; }
    crlf_lines "$said" || { echo "ScriptHookV-standin.txt: a line without CR LF"; return 1; }
    [ "$(head -1 "$said")" = "The ScriptHookV.dll beside this program is not Script Hook V."$'\r' ] ||
        { echo "ScriptHookV-standin.txt begins: $(head -1 "$said")"; return 1; }
    grep -q "^It is Skyhatch's own stand-in, from Skyhatch-Sim-$VERSION.zip" "$said" || { echo "it does not say which stand-in"; return 1; }
    grep -q "^Script Hook V's ScriptHookV.dll back in its place" "$said" || { echo "it does not say to put Script Hook V back"; return 1; }
    grep -q '^The program: .*\\standin_loader\.exe'$'\r$' "$said" || { echo "it does not name the program"; return 1; }
    grep -q '^The script.s module: .*\\Skyhatch\.asi'$'\r$' "$said" || { echo "it does not name Skyhatch.asi"; return 1; }
}
wine_check standin-other-program "the stand-in loaded by another program runs no script and, at the first registration only, writes ScriptHookV-standin.txt beside it" \
    check_other_program other_program_run
