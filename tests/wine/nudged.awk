# A report with numbers of some calls moved, for the checks of the comparison:
#   awk -v edits="LINE:NUMBER:DELTA..." -f nudged.awk REPORT
# Each edit moves the NUMBERth number of the call on line LINE by DELTA.
# Numbers count from the call's opening parenthesis, through the values the
# game wrote to its result, a vector's three one by one; flags and hashes are
# no numbers.
BEGIN {
    n = split(edits, edit, " ")
    for (i = 1; i <= n; i++) { split(edit[i], part, ":"); delta[part[1] ":" part[2]] = part[3]; on[part[1]] = 1 }
}
!(FNR in on) { print; next }
{
    line = $0; at = index(line, "("); out = substr(line, 1, at); rest = substr(line, at + 1); k = 0
    while (match(rest, /-?[0-9]+(\.[0-9]+)?/)) {
        before = substr(rest, 1, RSTART - 1); number = substr(rest, RSTART, RLENGTH)
        after = substr(rest, RSTART + RLENGTH, 1)
        rest = substr(rest, RSTART + RLENGTH)
        # A number stands alone between separators, as no hash or name does.
        if ((before == "" || before ~ /[( =]$/) && (after == "" || after ~ /[,)]/)) {
            k++
            if ((FNR ":" k) in delta) number = sprintf("%.6f", number + delta[FNR ":" k])
        }
        out = out before number
    }
    print out rest
}
