# The demo's log as printed, with each line shown once with its count
# ("LINE  (N times in a row)", tools/demo_log_repeats.awk) written out N times.
#   awk -f unfolded.awk LOG_AS_SHOWN
match($0, /  \([0-9]+ times in a row\)$/) {
    n = substr($0, RSTART + 3) + 0
    for (i = 0; i < n; i++) print substr($0, 1, RSTART - 1)
    next
}
{ print }
