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

# Every entry of the zip carries the release date kept beside the version in
# CMakeLists.txt, at 00:00.
RELEASE_DATE=$(sed -n 's/^set(SKYHATCH_RELEASE_DATE \([0-9-]*\))$/\1/p' "$HERE/../../CMakeLists.txt")
check_zip_dates() {
    local zip=$DIST/Skyhatch-$VERSION.zip dates expected="" file
    [ -n "$RELEASE_DATE" ] || { echo "CMakeLists.txt sets no SKYHATCH_RELEASE_DATE"; return 1; }
    dates=$(zipinfo -T "$zip" | awk '$1 ~ /^-/ { print $7, $8 }' | tr '\n' ' ')
    for file in Skyhatch-Controls.txt Skyhatch-LICENSE.txt Skyhatch-README.txt Skyhatch.asi Skyhatch.ini; do
        expected+="${RELEASE_DATE//-/}.000000 $file "
    done
    [ "$dates" = "$expected" ] || { echo "the zip's entries are dated: $dates"; return 1; }
}
wine_check zip-dates "every entry of the zip is dated $RELEASE_DATE 00:00, the release date in CMakeLists.txt" \
    check_zip_dates

# Skyhatch-SHA256.txt beside the zip, as sha256sum writes it: the zip's sum,
# then those of its five files, which hold for dist/ and for the files as the
# zip holds them.
check_sums() {
    local sums=$DIST/Skyhatch-SHA256.txt names
    [ -f "$sums" ] || { echo "no $sums"; return 1; }
    names=$(awk '{ print $2 }' "$sums" | tr '\n' ' ')
    [ "$names" = "Skyhatch-$VERSION.zip Skyhatch-Controls.txt Skyhatch-LICENSE.txt Skyhatch-README.txt Skyhatch.asi Skyhatch.ini " ] ||
        { echo "Skyhatch-SHA256.txt names: $names"; return 1; }
    ! grep -vxE '[0-9a-f]{64}  [^ ]+' "$sums" || { echo "(lines not in the form sha256sum writes)"; return 1; }
    (cd "$DIST" && sha256sum --strict --quiet -c Skyhatch-SHA256.txt) || return 1
    mkdir -p "$WORK/sums-unzipped"
    (cd "$WORK/sums-unzipped" && cmake -E tar xf "$DIST/Skyhatch-$VERSION.zip" &&
        grep -v '\.zip$' "$sums" | sha256sum --strict --quiet -c -) || return 1
}
wine_check sha256 "Skyhatch-SHA256.txt beside the zip: the sums of the zip and of its five files in sha256sum's form, holding for dist/ and the zip's files" \
    check_sums

# A second build of Skyhatch.asi, Skyhatch-Controls.txt and the release zip, in another
# folder, another time zone and with another umask, in the background while
# the games run.
repro_build() {
    umask 077
    export TZ=Pacific/Chatham
    cmake -S "$(cache_value CMAKE_HOME_DIRECTORY)" -B "$WORK/repro" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$(cache_value CMAKE_TOOLCHAIN_FILE)" \
        -DSKYHATCH_SOUND_TOOL_EXE="$(cache_value SKYHATCH_SOUND_TOOL_EXE)" \
        -DSKYHATCH_CONTROLS_TOOL_EXE="$(cache_value SKYHATCH_CONTROLS_TOOL_EXE)" \
        -DSKYHATCH_REFERENCE_TOOL_EXE="$(cache_value SKYHATCH_REFERENCE_TOOL_EXE)" &&
        cmake --build "$WORK/repro" --target skyhatch_asi release_zip sha256_list sim_zip
}
second_build() {
    (repro_build >"$WORK/repro.log" 2>&1; echo $? >"$WORK/repro.status") &
}
check_reproducible() {
    [ "$(cat "$WORK/repro.status")" = 0 ] || { echo "second build failed:"; tail -5 "$WORK/repro.log"; return 1; }
    cmp "$ASI" "$WORK/repro/Skyhatch.asi" || return 1
    cmp "$DIST/Skyhatch-Controls.txt" "$WORK/repro/release/Skyhatch-Controls.txt" || return 1
    cmp "$DIST/Skyhatch-$VERSION.zip" "$WORK/repro/Skyhatch-$VERSION.zip" || return 1
    cmp "$DIST/Skyhatch-SHA256.txt" "$WORK/repro/Skyhatch-SHA256.txt" || return 1
    cmp "$DIST/Skyhatch-Sim-$VERSION.zip" "$WORK/repro/Skyhatch-Sim-$VERSION.zip" || return 1
}
wine_check reproducible "a second build (other folder, time zone and umask) gives the same Skyhatch.asi, Skyhatch-Controls.txt, zip, Skyhatch-SHA256.txt and modders' zip bytes" \
    check_reproducible second_build
