#!/usr/bin/env bash
# Writes the reviewed copies in tests/data/reviewed/ anew, for ./dev refresh.
#   refresh_reviewed.sh BUILD DIST
# BUILD is the build root (BUILD/linux and BUILD/windows built), DIST the
# installed dist/. Each flight that tests/data/reviewed/flights names is flown
# on the Linux build, and its picture, log (without CRs), summary and, where
# asked, its trace's digest are written beside the list; so are both tools'
# --help, the runner's under Wine. Nothing is written unless all of them were
# made. The pictures are rendered to PNG in BUILD/reviewed/ (with the demo's
# whole trace), to be looked at before the copies are committed; git's diff
# of tests/data/reviewed/ is the rest of the review.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
[ $# -eq 2 ] || { sed -n '3p' "$0" | sed 's/^# *//' >&2; exit 2; }
BUILD=$(cd "$1" && pwd)
DIST=$(cd "$2" && pwd)
HELD=$ROOT/tests/data/reviewed
LOOK=$BUILD/reviewed
SORTIE=$BUILD/linux/skyhatch_sortie
export WINEPREFIX=$BUILD/windows/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WINE=/usr/lib/wine/wine64
[ -x "$WINE" ] || WINE=wine

fail() { echo "refresh: $*; no copy was written" >&2; exit 1; }

# Everything is made in a folder of its own first, the tools' scratch folders
# too, and only then put in place.
made=$(mktemp -d "$BUILD/refresh.XXXXXX")
trap 'rm -rf "$made"' EXIT
mkdir "$made/copies" "$made/look"

rows=()
while read -r name script trace _; do
    case $name in '' | '#'*) continue ;; esac
    rows+=("$name|$script|$trace")
done <"$HELD/flights"
[ ${#rows[@]} -gt 0 ] || fail "tests/data/reviewed/flights names no flight"

for row in "${rows[@]}"; do
    IFS='|' read -r name script trace <<<"$row"
    flight=$made/$name
    mkdir -p "$flight/tmp"
    (cd "$flight" && TMPDIR=$flight/tmp "$SORTIE" "$ROOT/$script" --svg sortie.svg --trace trace.txt --log Skyhatch.log \
        >out 2>err) || fail "$script: exit status $?: $(head -3 "$flight/err")"
    [ ! -s "$flight/err" ] || fail "$script: on stderr: $(head -3 "$flight/err")"
    cp "$flight/sortie.svg" "$made/copies/$name.svg"
    tr -d '\r' <"$flight/Skyhatch.log" >"$made/copies/$name.log"
    sed '1,/^=== summary ===$/d' "$flight/out" >"$made/copies/$name.summary"
    [ -s "$made/copies/$name.summary" ] || fail "$script: no summary"
    if [ "$trace" = trace ]; then
        sha256sum <"$flight/trace.txt" | cut -c1-64 >"$made/copies/$name.trace.sha256"
        cp "$flight/trace.txt" "$made/look/$name-trace.txt"
    fi
    rsvg-convert "$flight/sortie.svg" -o "$made/look/$name.png" || fail "$name.svg cannot be rendered"
done

"$SORTIE" --help >"$made/copies/skyhatch_sortie-help.txt" || fail "skyhatch_sortie --help: exit status $?"
if [ ! -f "$WINEPREFIX/.skyhatch-ready" ]; then
    echo "refresh: making the Wine prefix (once, about 15 s)" >&2
    "$WINE" wineboot --init >/dev/null 2>&1 && touch "$WINEPREFIX/.skyhatch-ready"
fi
(cd "$made" && "$WINE" "$DIST/sim/skyhatch_runner.exe" --help >copies/skyhatch_runner-help.txt 2>runner.err) ||
    fail "skyhatch_runner.exe --help: exit status $?: $(head -3 "$made/runner.err")"

# The copies of flights no longer listed go with the rest.
(cd "$HELD" && rm -f -- *.svg *.log *.summary *.trace.sha256 *-help.txt)
cp "$made/copies/"* "$HELD/"
rm -rf "$LOOK"
mv "$made/look" "$LOOK"

changed=$(git -C "$ROOT" status --short --untracked-files=all -- tests/data/reviewed)
if [ -z "$changed" ]; then
    echo "refresh: the reviewed copies in tests/data/reviewed/ are written anew, the same as committed"
else
    echo "refresh: the reviewed copies in tests/data/reviewed/ are written anew; what changed (git diff shows how):"
    echo "$changed"
fi
echo "refresh: look at each picture before committing: $LOOK/*.png"
