# The demo's output without the trace: the runner's steps, the log and the
# summary, and no other "=== ... ===" section.
#   awk -f demo_log_and_summary.awk OUTPUT
BEGIN { keep = 1 }
/^=== / { keep = /^=== (Skyhatch\.log \(.*\)|summary) ===$/ }
keep
