# The demo's output with each run of three or more like lines in Skyhatch.log
# (the chase view logs one every frame it turns) shown once, with its count;
# the rest as it is.
#   awk -f demo_log_repeats.awk OUTPUT
function flush() {
    if (count >= 3) print last "  (" count " times in a row)"
    else for (; count > 0; count--) print last
    count = 0
}
/^=== / { flush(); inLog = /^=== Skyhatch\.log \(.*\) ===$/; print; next }
!inLog { print; next }
count > 0 && $0 == last { count++; next }
{ flush(); last = $0; count = 1 }
END { flush() }
