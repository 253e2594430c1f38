# The demo's output with the trace file put in, under "=== native calls ===",
# after the log: before what the script host saw, or else before the summary.
#   awk -v trace=TRACE -f demo_with_trace.awk OUTPUT
/^=== (script host|summary) ===$/ && !shown {
    print "=== native calls ==="
    while ((getline line < trace) > 0) print line
    shown = 1
}
{ print }
