# Per frame 0 to 5 of a runner's output with its trace in it (with_trace.awk):
# the natives called, then the script host's waits, "FRAME: NAME... | WAIT..."
# a line:
#   awk -f frames_seen.awk OUTPUT_WITH_TRACE
/^=== native calls ===$/ { part = "calls"; next }
/^=== script host ===$/ { part = "waits"; next }
/^===/ { part = ""; next }
part != "" && $1 == "frame" && $2 <= 5 {
    name = $5; sub(/\(.*/, "", name)
    if (part == "calls") calls[$2] = calls[$2] " " name
    else if (name == "scriptWait") waits[$2] = waits[$2] " " $5
}
END { for (f = 0; f <= 5; f++) print f ":" calls[f] " |" waits[f] }
