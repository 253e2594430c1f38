# shellcheck shell=bash
# The release: the files in dist/ and the zip, and a second build that gives
# the same bytes.

VERSION=$(cache_value CMAKE_PROJECT_VERSION)
check_release() {
    local zip=$DIST/Skyhatch-$VERSION.zip names file
    { [ -n "$VERSION" ] && [ -f "$zip" ]; } || { echo "no $zip"; return 1; }
    names=$(cmake -E tar tf "$zip" | tr '\n' ' ')
    [ "$names" = "Skyhatch-Controls.txt Skyhatch-LICENSE.txt Skyhatch-README.txt Skyhatch.asi Skyhatch.ini " ] || { echo "the zip holds: $names"; return 1; }
    mkdir -p "$WORK/unzipped"
    (cd "$WORK/unzipped" && cmake -E tar xf "$zip") || return 1
    for file in Skyhatch-Controls.txt Skyhatch-LICENSE.txt Skyhatch-README.txt Skyhatch.asi Skyhatch.ini; do
        cmp "$WORK/unzipped/$file" "$DIST/$file" || return 1
    done
    cmp "$DIST/Skyhatch.ini" "$HERE/../../release/Skyhatch.ini" || return 1
    [ "$(head -1 "$DIST/Skyhatch-README.txt")" = "Skyhatch $VERSION"$'\r' ] || { echo "Skyhatch-README.txt begins: $(head -1 "$DIST/Skyhatch-README.txt")"; return 1; }
    crlf_lines "$DIST/Skyhatch-README.txt" || { echo "Skyhatch-README.txt: a line without CR LF"; return 1; }
    ! grep -q '@[A-Z_]*@' "$DIST/Skyhatch-README.txt" || { grep '@[A-Z_]*@' "$DIST/Skyhatch-README.txt"; return 1; }
    grep -q '^The zip holds five files\.' "$DIST/Skyhatch-README.txt" || { echo "Skyhatch-README.txt does not say the zip holds five files"; return 1; }
    crlf_lines "$DIST/Skyhatch-Controls.txt" || { echo "Skyhatch-Controls.txt: a line without CR LF"; return 1; }
    crlf_lines "$DIST/Skyhatch-LICENSE.txt" || { echo "Skyhatch-LICENSE.txt: a line without CR LF"; return 1; }
    tr -d '\r' <"$DIST/Skyhatch-LICENSE.txt" | cmp -s - "$HERE/../../LICENSE" || { echo "Skyhatch-LICENSE.txt is not LICENSE"; return 1; }
    grep -q $'^   355  INPUT_VEH_FLY_BOMB_BAY  .*  E  .*DPAD RIGHT\r$' "$DIST/Skyhatch-Controls.txt" ||
        { echo "Skyhatch-Controls.txt has no line for control 355"; return 1; }
}
wine_check release-zip "Skyhatch-$VERSION.zip holds Skyhatch-Controls.txt, Skyhatch-LICENSE.txt, Skyhatch-README.txt (version $VERSION; all three CR LF), Skyhatch.asi, Skyhatch.ini as in dist/" \
    check_release

# A second build of Skyhatch.asi, Skyhatch-Controls.txt and the release zip, in another
# folder, another time zone and with another umask, in the background while
# the games run.
repro_build() {
    umask 077
    export TZ=Pacific/Chatham
    cmake -S "$(cache_value CMAKE_HOME_DIRECTORY)" -B "$WORK/repro" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$(cache_value CMAKE_TOOLCHAIN_FILE)" \
        -DSKYHATCH_SOUND_TOOL_EXE="$(cache_value SKYHATCH_SOUND_TOOL_EXE)" \
        -DSKYHATCH_CONTROLS_TOOL_EXE="$(cache_value SKYHATCH_CONTROLS_TOOL_EXE)" &&
        cmake --build "$WORK/repro" --target skyhatch_asi release_zip
}
second_build() {
    (repro_build >"$WORK/repro.log" 2>&1; echo $? >"$WORK/repro.status") &
}
check_reproducible() {
    [ "$(cat "$WORK/repro.status")" = 0 ] || { echo "second build failed:"; tail -5 "$WORK/repro.log"; return 1; }
    cmp "$ASI" "$WORK/repro/Skyhatch.asi" || return 1
    cmp "$DIST/Skyhatch-Controls.txt" "$WORK/repro/release/Skyhatch-Controls.txt" || return 1
    cmp "$DIST/Skyhatch-$VERSION.zip" "$WORK/repro/Skyhatch-$VERSION.zip" || return 1
}
wine_check reproducible "a second build (other folder, time zone and umask) gives the same Skyhatch.asi, Skyhatch-Controls.txt and zip bytes" \
    check_reproducible second_build
