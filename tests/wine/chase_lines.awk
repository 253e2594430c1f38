# Where in a report the chase view's calls after the turn are, for the checks
# of the comparison to edit:
#   awk -f chase_lines.awk REPORT
# Prints four line numbers (0 for one not found): the second probe, the first
# of those that found the ground (and then placed the camera), the fetch of a
# first probe that found it, and a distance.
/  VMAG\(/ { vmag = NR }
/  START_EXPENSIVE_SYNCHRONOUS_SHAPE_TEST_LOS_PROBE\(0, [-0-9.]+, 130, 0, / && vmag == NR - 1 { second = NR; if (!probe) probe = NR }
/  GET_SHAPE_TEST_RESULT\([0-9]+, &out=true, / { if (second == NR - 1) { if (!fetch) fetch = NR } else if (!first) first = NR }
/  VDIST\(/ && !vdist { vdist = NR }
END { print probe + 0, fetch + 0, first + 0, vdist + 0 }
