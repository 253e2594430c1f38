# Two reports of one flight, the DLL's under Wine and the Linux build's, line
# for line:
#   awk -f same_report.awk WINE_REPORT LINUX_REPORT
# Exits 0 when they agree, else prints the first difference and exits 1.
#
# Everything is compared exactly but for what the two C libraries compute
# differently:
# - the sign of a NaN: glibc prints "-nan", MinGW "nan" (one more blank in a
#   padded field);
# - what comes from single-precision sine and cosine: the turned chase offset
#   R (the "matrix rotated" line's last x and y) and the full chase position
#   V + R (the x and y the second line-of-sight probe aims at). MinGW's and
#   glibc's sinf and cosf differ in the last bit for ordinary angles and
#   completely for huge ones, so for a heading of at most 1e6 in size these
#   may differ by 0.1 (one step of the log's %5.1f; plus one unit in a float's
#   last place for positions too large for that) and in the sign of zero;
#   beyond that only their format is checked.

function sign_free_nan(line) {
    gsub(/ *-?nan/, " nan", line)
    return line
}

function is_number(text) {
    return text ~ /^ *-?[0-9]+\.[0-9]+$/
}

function magnitude(x) {
    return x < 0 ? -x : x
}

# A heading as printed, in degrees: is it a number of at most 1e6 in size?
function ordinary_heading(text) {
    return is_number(text) && magnitude(text + 0) <= 1e6
}

# Two values computed with sine or cosine at that heading.
function close_enough(wine, linux, heading, format) {
    if (wine == linux) return 1
    if (!ordinary_heading(heading))
        return wine ~ format && linux ~ format
    if (!is_number(wine) || !is_number(linux)) return 0
    return magnitude((wine + 0) - (linux + 0)) <= 0.1 + 1e-6 + magnitude(linux + 0) / 8388608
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

# A traced call: "frame F  T ms  NAME(ARGS) -> RESULT", into its head (up to
# the name), its arguments and its tail (the result).
function call_parts(line, part, args,    opening, closing) {
    opening = index(line, "(")
    closing = index(line, ")")
    if (line !~ /^frame / || opening == 0 || closing < opening) return 0
    part["head"] = substr(line, 1, opening)
    part["tail"] = substr(line, closing)
    return split(substr(line, opening + 1, closing - opening - 1), args, ", ")
}

function same_line(wine, linux,    w, l, i, pw, pl, aw, al, n) {
    if (wine == linux) return 1
    if (matrix_values(wine, w) && matrix_values(linux, l)) {
        for (i = 1; i <= 7; i++) {
            if (i == 5 || i == 6) {
                if (!close_enough(w[i], l[i], l[4], "^ *-?([0-9]+\\.[0-9]|nan|inf)$")) return 0
            } else if (w[i] != l[i]) {
                return 0
            }
        }
        return 1
    }
    # The second probe of the chase view comes right after VMAG.
    if (previous_call == "VMAG" && linux ~ /  START_EXPENSIVE_SYNCHRONOUS_SHAPE_TEST_LOS_PROBE\(/) {
        n = call_parts(wine, pw, aw)
        if (n != call_parts(linux, pl, al) || n != 9) return 0
        if (pw["head"] != pl["head"] || pw["tail"] != pl["tail"]) return 0
        for (i = 1; i <= n; i++) {
            if (i == 4 || i == 5) {
                if (!close_enough(aw[i], al[i], heading, "^-?([0-9]+\\.[0-9]+|nan|inf)$")) return 0
            } else if (aw[i] != al[i]) {
                return 0
            }
        }
        return 1
    }
    return 0
}

# What the Linux report has told so far: the last call's name and heading.
function follow(linux,    name) {
    if (linux !~ /^frame +[0-9]+ +[0-9]+ ms  [A-Z_0-9]+\(/) return
    name = linux
    sub(/^frame +[0-9]+ +[0-9]+ ms  /, "", name)
    sub(/\(.*/, "", name)
    previous_call = name
    if (name == "GET_ENTITY_HEADING") {
        heading = linux
        sub(/.* -> /, "", heading)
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
