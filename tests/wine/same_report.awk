# Two reports of one flight, the DLL's under Wine and the Linux build's, line
# for line:
#   awk -f same_report.awk WINE_REPORT LINUX_REPORT
# Exits 0 when they agree, else prints the first difference and exits 1.
#
# The game's side is the same code on both platforms: it turns its vehicles
# with a sine and cosine of its own and prints its floats in the standard
# library's shortest form, so it gives the same bits and the same text. Only
# what the plug-in takes from the C library may differ, and nothing else:
# - the sign of a NaN in the log: glibc's printf prints "-nan", MinGW's "nan"
#   (one more blank in a padded field);
# - what follows from the plug-in's single-precision sine and cosine, which
#   MinGW and glibc compute apart in the last bit for ordinary angles and
#   completely for huge ones. The chase view turns its offset R by the
#   aircraft's heading with them when the camera is nearer than it should be
#   with nothing in between, and from R come:
#   1. the "matrix rotated" line's turned x and y (its 5th and 6th numbers):
#      by one step of its %5.1f, 0.1, and in the sign of zero;
#   2. the START_EXPENSIVE_SYNCHRONOUS_SHAPE_TEST_LOS_PROBE right after VMAG,
#      the second probe: the x and y it aims at, V + R (its 4th and 5th
#      arguments);
#   3. the GET_SHAPE_TEST_RESULT right after it: the end point the game wrote
#      (its 3rd argument). The hit flag, normal and entity must match: a
#      different hit takes the other branch, whose calls differ anyway;
#   4. when that probe hit, the GET_OFFSET_FROM_ENTITY_GIVEN_WORLD_COORDS
#      right after: the point (its 2nd to 4th arguments) and the offset the
#      game answers; and the ATTACH_CAM_TO_VEHICLE_BONE right after that: the
#      offset it passes (its 8th to 10th arguments).
#   For a heading of at most 1e6 in size, the values of 2 to 4 may differ by
#   eight units in the last place of a float as large as the sum they come
#   from: the aircraft's coordinate on that axis (x and y both, for the
#   offsets in the aircraft's frame) and the chase distance, VMAG's answer.
#   Beyond that heading only their form is checked. The camera a forgiven
#   offset placed then stays apart by those bits, and the comparison does not
#   follow it: a flight whose second probe is blocked at a heading the two
#   sines turn apart shows its next GET_CAM_COORD as a difference.

# glibc's "-nan" and MinGW's "nan", padded or not, as one; only in lines of
# the log and the summary, as the trace prints a NaN alike on both.
function sign_free_nan(line) {
    if (line !~ /^frame /) gsub(/ *-?nan/, " nan", line)
    return line
}

function is_number(text) {
    return text ~ /^ *-?[0-9]+(\.[0-9]+)?$/
}

function magnitude(x) {
    return x < 0 ? -x : x
}

# A unit in the last place of a float as large as x.
function float_ulp(x,    power) {
    x = magnitude(x)
    if (x < 2 ^ -126) return 2 ^ -149
    power = 1
    while (power <= x) power *= 2
    while (power > x) power /= 2
    return power / 8388608
}

# A heading as printed, in degrees: is it a number of at most 1e6 in size?
function ordinary_heading(text) {
    return is_number(text) && magnitude(text + 0) <= 1e6
}

# A value of the "matrix rotated" line, printed %5.1f, turned at that heading.
function close_in_log(wine, linux, heading) {
    if (wine == linux) return 1
    if (!ordinary_heading(heading))
        return wine ~ /^ *-?([0-9]+\.[0-9]|nan|inf)$/ && linux ~ /^ *-?([0-9]+\.[0-9]|nan|inf)$/
    if (!is_number(wine) || !is_number(linux)) return 0
    return magnitude((wine + 0) - (linux + 0)) <= 0.1 + 1e-6 + magnitude(linux + 0) / 8388608
}

# A float of the trace that follows from the turned offset, of that scale.
function close_in_trace(wine, linux, scale) {
    if (wine == linux) return 1
    if (!ordinary_heading(heading))
        return wine ~ /^-?([0-9]+(\.[0-9]+)?|nan|inf)$/ && linux ~ /^-?([0-9]+(\.[0-9]+)?|nan|inf)$/
    if (!is_number(wine) || !is_number(linux)) return 0
    return magnitude((wine + 0) - (linux + 0)) <= 8 * float_ulp(scale)
}

# The seven values of a "matrix rotated" line into v[1..7]; 0 if it is none.
function matrix_values(line, v,    rest) {
    if (line !~ /^matrix rotated \{ .* \} heading .* to \{ .* \}$/) return 0
    rest = line
    sub(/^matrix rotated \{ /, "", rest)
    sub(/ \} heading /, ", ", rest)
    sub(/ to \{ /, ", ", rest)
    sub(/ \}$/, "", rest)
    return split(rest, v, ", ") == 7
}

# A traced call, "frame F  T ms  NAME(ARGS)" and " -> RESULT" if it has one:
# its head (up to the opening parenthesis), its tail (from the closing one)
# and its arguments, split where no vector's parentheses enclose the comma.
# Returns the number of arguments, -1 for a line that is no call.
function call_parts(line, part, args,    opening, i, c, depth, n, start) {
    if (line !~ /^frame +[0-9]+ +[0-9]+ ms  [A-Z_0-9]+\(/) return -1
    opening = index(line, "(")
    depth = 0
    n = 0
    start = opening + 1
    for (i = start; i <= length(line); i++) {
        c = substr(line, i, 1)
        if (c == "(") depth++
        else if (c == ")" && depth > 0) depth--
        else if (c == ")") break
        else if (c == "," && depth == 0) { args[++n] = substr(line, start, i - start); start = i + 2 }
    }
    if (i > length(line)) return -1
    if (n > 0 || i > start) args[++n] = substr(line, start, i - start)
    part["head"] = substr(line, 1, opening)
    part["tail"] = substr(line, i)
    return n
}

# The three numbers of "(x, y, z)" after a prefix ("&out=", ") -> ") into v[1..3].
function vector_values(text, prefix, v) {
    if (substr(text, 1, length(prefix) + 1) != prefix "(" || substr(text, length(text)) != ")") return 0
    return split(substr(text, length(prefix) + 2, length(text) - length(prefix) - 2), v, ", ") == 3
}

# Two vectors alike but for their values at these scales.
function close_vectors(wine, linux, prefix, sx, sy, sz,    w, l) {
    if (!vector_values(wine, prefix, w) || !vector_values(linux, prefix, l)) return 0
    return close_in_trace(w[1], l[1], sx) && close_in_trace(w[2], l[2], sy) && close_in_trace(w[3], l[3], sz)
}

# The scales of what the turned offset gives, from the second probe's start
# (the aircraft) and the chase distance: along x, y and z, and in the
# aircraft's frame, where x and y mix.
function set_scales(ax, ay, az) {
    scale_x = magnitude(ax) + chase_distance
    scale_y = magnitude(ay) + chase_distance
    scale_z = magnitude(az) + chase_distance
    scale_xy = scale_x > scale_y ? scale_x : scale_y
}

# A call of the chase view after the turn: its head, its tail and all of its
# arguments alike, but for those named in `loose` ("4 5" and the like), which
# may differ as a float of the scale at the same place in `scales`.
function same_call_but(wine, linux, loose, scales,    pw, pl, aw, al, n, i, j, which, scale, forgiven) {
    n = call_parts(wine, pw, aw)
    if (n < 0 || n != call_parts(linux, pl, al) || pw["head"] != pl["head"]) return 0
    split(loose, which, " ")
    split(scales, scale, " ")
    for (i = 1; i <= n; i++) {
        forgiven = 0
        for (j in which) if (which[j] == i) forgiven = j
        if (!forgiven) {
            if (aw[i] != al[i]) return 0
        } else if (aw[i] ~ /^&out=/) {
            if (!close_vectors(aw[i], al[i], "&out=", scale_x, scale_y, scale_z)) return 0
        } else if (!close_in_trace(aw[i], al[i], scale[forgiven])) {
            return 0
        }
    }
    if (pw["tail"] == pl["tail"]) return 1
    # Only the offset GET_OFFSET_FROM_ENTITY_GIVEN_WORLD_COORDS answers may differ.
    return stage == "offset" && close_vectors(pw["tail"], pl["tail"], ") -> ", scale_xy, scale_xy, scale_z)
}

function same_line(wine, linux,    w, l, i) {
    if (wine == linux) return 1
    if (matrix_values(wine, w) && matrix_values(linux, l)) {
        for (i = 1; i <= 7; i++) {
            if (i == 5 || i == 6) {
                if (!close_in_log(w[i], l[i], l[4])) return 0
            } else if (w[i] != l[i]) {
                return 0
            }
        }
        return 1
    }
    if (stage == "aim" && linux ~ /  START_EXPENSIVE_SYNCHRONOUS_SHAPE_TEST_LOS_PROBE\(/) {
        if (!start_of(linux)) return 0
        return same_call_but(wine, linux, "4 5", scale_x " " scale_y)
    }
    if (stage == "fetch" && linux ~ /  GET_SHAPE_TEST_RESULT\(/)
        return same_call_but(wine, linux, "3", "0")
    if (stage == "offset" && linux ~ /  GET_OFFSET_FROM_ENTITY_GIVEN_WORLD_COORDS\(/)
        return same_call_but(wine, linux, "2 3 4", scale_x " " scale_y " " scale_z)
    if (stage == "attach" && linux ~ /  ATTACH_CAM_TO_VEHICLE_BONE\(/)
        return same_call_but(wine, linux, "8 9 10", scale_xy " " scale_xy " " scale_z)
    return 0
}

# The second probe's start, the aircraft, sets the scales; 0 if it is no probe.
function start_of(linux,    part, args) {
    if (call_parts(linux, part, args) != 9) return 0
    set_scales(args[1] + 0, args[2] + 0, args[3] + 0)
    return 1
}

# What the Linux report has told so far: the heading last asked for, and where
# in the chase view's calls after the turn the next line stands (stage).
function follow(linux,    name, part, args) {
    name = linux
    if (!sub(/^frame +[0-9]+ +[0-9]+ ms  /, "", name)) { stage = ""; return }
    sub(/\(.*/, "", name)
    if (name == "GET_ENTITY_HEADING") {
        heading = linux
        sub(/.* -> /, "", heading)
    }
    if (name == "VMAG") {
        chase_distance = linux
        sub(/.* -> /, "", chase_distance)
        chase_distance = magnitude(chase_distance + 0)
        stage = "aim"
    } else if (stage == "aim" && name == "START_EXPENSIVE_SYNCHRONOUS_SHAPE_TEST_LOS_PROBE") {
        start_of(linux)
        stage = "fetch"
    } else if (stage == "fetch" && name == "GET_SHAPE_TEST_RESULT") {
        stage = call_parts(linux, part, args) == 5 && args[2] == "&out=true" ? "offset" : ""
    } else if (stage == "offset" && name == "GET_OFFSET_FROM_ENTITY_GIVEN_WORLD_COORDS") {
        stage = "attach"
    } else {
        stage = ""
    }
}

FNR == NR { wine[++wines] = sign_free_nan($0); next }
{ linux[++linuxes] = sign_free_nan($0) }

END {
    for (i = 1; i <= wines && i <= linuxes; i++) {
        if (!same_line(wine[i], linux[i])) {
            print "line " i " under Wine: " wine[i]
            print "line " i " on Linux:   " linux[i]
            exit 1
        }
        follow(linux[i])
    }
    if (wines != linuxes) {
        print "line " i ": " (wines < linuxes ? "missing under Wine, Linux has: " linux[i] \
                                             : "missing on Linux, Wine has: " wine[i])
        exit 1
    }
}
