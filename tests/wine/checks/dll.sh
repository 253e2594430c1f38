# shellcheck shell=bash
# Skyhatch.asi as a file: its import table and headers as objdump reads them,
# the release sound resource as the loaded plug-in holds it, and the version
# resource and the sound's bytes as Windows reads them from the file.

# The plug-in's import table and headers, read from the file.
dll_headers() {
    "$OBJDUMP" -p "$ASI" >"$WORK/headers.txt"
    "$OBJDUMP" -t "$ASI" >"$WORK/symbols.txt"
    awk -f "$HERE/imports.awk" "$WORK/headers.txt" >"$WORK/imports.txt"
}

check_imports() {
    local host expected dlls
    host=$(awk '$1 == "ScriptHookV.dll" { print $2 }' "$WORK/imports.txt" | sort)
    expected=$(printf '%s\n' '?nativeCall@@YAPEA_KXZ' '?nativeInit@@YAX_K@Z' '?nativePush64@@YAX_K@Z' \
        '?scriptRegister@@YAXPEAUHINSTANCE__@@P6AXXZ@Z' '?scriptUnregister@@YAXPEAUHINSTANCE__@@@Z' \
        '?scriptWait@@YAXK@Z' | sort)
    [ "$host" = "$expected" ] || { echo "ScriptHookV.dll imports are:"; echo "$host"; return 1; }
    grep -qx 'KERNEL32.dll GetTickCount64' "$WORK/imports.txt" || { echo "no GetTickCount64 from KERNEL32.dll"; return 1; }
    grep -qx 'WINMM.dll PlaySoundA' "$WORK/imports.txt" || { echo "no PlaySoundA from WINMM.dll"; return 1; }
    dlls=$(awk '{ print $1 }' "$WORK/imports.txt" | sort -u | tr '\n' ' ')
    [ "$dlls" = "KERNEL32.dll ScriptHookV.dll WINMM.dll msvcrt.dll " ] || { echo "imports from $dlls"; return 1; }
}
wine_check imports "imports: six host names, GetTickCount64, PlaySoundA, no MinGW runtime DLL" \
    check_imports dll_headers

check_shape() {
    local h=$WORK/headers.txt
    grep -q $'^Magic\t*020b\t(PE32+)$' "$h" || { echo "not PE32+"; return 1; }
    grep -qx $'\tDLL' "$h" || { echo "not a DLL"; return 1; }
    grep -q $'^Time/Date\t*Thu Jan  1 00:00:00 1970$' "$h" || { echo "link time stamp set"; return 1; }
    grep -q $'^\tExport Address Table \t\t00000000$' "$h" || { echo "exports symbols"; return 1; }
    grep -qx 'no symbols' "$WORK/symbols.txt" || { echo "not stripped"; return 1; }
}
wine_check dll-shape "Skyhatch.asi is a stripped PE32+ DLL without time stamp or exports" \
    check_shape dll_headers

# The release sound resource of the plug-in the example run loaded.
check_resource() {
    ran "$EXAMPLE" || return 1
    local languages bytes header
    languages=$(runner_facts "$EXAMPLE" sound_resource_languages)
    bytes=$(runner_facts "$EXAMPLE" sound_resource_bytes)
    header=$(runner_facts "$EXAMPLE" sound_resource_header)
    { [ "$languages" = 1033 ] && [ "$bytes" = 144222 ] &&
        [ "$header" = '"RIFF" 144214 "WAVE" "fmt " 16 1 1 44100 88200 2 16 "data" 144178' ]; } ||
        { echo "resource WAVE 101: languages ${languages:-none}, ${bytes:-no} bytes, header ${header:-none}"; return 1; }
}
wine_check sound-resource "resource WAVE 101, language 1033: 144222 bytes with the canonical header" \
    check_resource example_run

# The version resource as Windows reads it with version.dll (what the Details
# tab of the file's properties shows), and the release sound's bytes, read
# from the file by a program of their own: the plug-in reads neither.
VERSION_READ=$WORK/version
version_read() {
    set_up wine_prefix
    mkdir -p "$VERSION_READ"
    cp "$ASI" "$BUILD/version-reader/version_reader.exe" "$VERSION_READ"/
    wine_run "$VERSION_READ" version_reader.exe Skyhatch.asi wave.bin &
}
check_version() {
    ran "$VERSION_READ" || return 1
    local version copyright description
    version=$(cache_value CMAKE_PROJECT_VERSION)
    copyright=$(grep -m1 '^Copyright ' "$HERE/../../LICENSE")
    tr -d '\r' <"$VERSION_READ/out" >"$VERSION_READ/read.txt"
    description=$(sed -n 's/^FileDescription: //p' "$VERSION_READ/read.txt")
    [[ $description == Skyhatch* ]] || { echo "FileDescription: $description"; return 1; }
    printf '%s\n' "file version: $version.0" "product version: $version.0" "file type: 2, os: 0x40004, flags: 0x0" \
        "translation: 0409 04B0" "Comments: MIT licence" "FileDescription: $description" "FileVersion: $version" \
        "InternalName: Skyhatch" "LegalCopyright: $copyright" "OriginalFilename: Skyhatch.asi" \
        "ProductName: Skyhatch" "ProductVersion: $version" "WAVE 101: 144222 bytes" >"$VERSION_READ/expected.txt"
    diff "$VERSION_READ/expected.txt" "$VERSION_READ/read.txt" | grep '^[<>]' | head -4
    cmp -s "$VERSION_READ/expected.txt" "$VERSION_READ/read.txt"
}
wine_check version "version resource, read with version.dll: the project's version in its fixed and string forms, its names, LICENSE's copyright" \
    check_version version_read

check_sound_bytes() {
    ran "$VERSION_READ" || return 1
    cmp "$VERSION_READ/wave.bin" "$BUILD/release_sound.wav"
}
wine_check sound-bytes "resource WAVE 101 holds the build's release_sound.wav byte for byte" \
    check_sound_bytes version_read
