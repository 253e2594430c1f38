# A runner's output with the trace file put in, under "=== native calls ===",
# right before what the script host saw, as the Linux build's report holds it:
#   awk -v trace=TRACE -f with_trace.awk OUTPUT
# For the checks that place the script host's waits and sounds among the calls.
/^=== script host ===$/ { print "=== native calls ==="; while ((getline line < trace) > 0) print line }
{ print }
