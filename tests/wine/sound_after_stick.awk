# Where the release sound of a runner's output with its trace in it
# (with_trace.awk) falls: the shots and the 50 ms waits between the salvos,
# the sound, and whether it follows the last shot and the last wait. "after N
# calls" places a wait or a sound after the trace's first N calls:
#   awk -f sound_after_stick.awk OUTPUT_WITH_TRACE
/^=== native calls ===$/ { part = "calls"; next }
/^=== script host ===$/ { part = "host"; next }
/^===/ { part = ""; next }
part == "calls" { calls += 1; if ($5 ~ /^SHOOT_SINGLE_BULLET_BETWEEN_COORDS_IGNORE_ENTITY_NEW\(/) shot[++shots] = calls }
part == "host" && $5 == "scriptWait(50)" { wait[++waits] = $7; waitFrame = $2; waitMs = $3 }
part == "host" && $5 ~ /^PlaySoundA/ { sounds += 1; sound = $5 " " $6 " " $7; soundAfter = $9
                                       soundFrame = $2; soundMs = $3 }
END {
    for (i = 1; i <= waits; i++) if (wait[i] != shot[2 * i]) pairs = pairs " " i
    print shots " shots, " waits " waits of 50 ms" (pairs == "" ? "" : ", not after the pair of salvo" pairs)
    print sounds " sound: " sound
    print "right after the last shot: " (soundAfter == shot[20] ? "yes" : "after call " soundAfter)
    print "after the last 50 ms wait: " (soundFrame > waitFrame && soundMs >= waitMs + 50 ? "yes" : \
          "no, frame " soundFrame " at " soundMs " ms, wait at frame " waitFrame " at " waitMs " ms")
}
