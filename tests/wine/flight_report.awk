# A flight's report as same_report.awk compares it: the output without the
# runner's own steps and without what the script host saw, and the trace file
# put in under "=== native calls ===" before the summary:
#   awk -v trace=TRACE -f flight_report.awk OUTPUT
/^runner: / { next }
/^=== script host ===$/ { skip = 1; next }
/^=== summary ===$/ { skip = 0; print "=== native calls ==="; while ((getline line < trace) > 0) print line }
!skip
