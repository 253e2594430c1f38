# The soak's sortie script: a few thousand frames of random presses, holds
# and taps of every control, in and out of bombers and a car, over ground, a
# hill and the sea; the same script for the same seed:
#   awk -v seed=SEED -f soak_script.awk
BEGIN {
    srand(seed)
    print "set clock 100000ms"; print "set ground 20"; print "add hill 0 600 radius 200 height 90"
    print "set sea beyond 1500 depth 30"; print "set water 0"
    print "load"; print "start"; print "advance 100ms"
    print "enter bomber 7 at 0 -400 140 heading 0 speed 55"; seated = 1
    split("47 80 74 79 69 70 22 47 69", controls, " ")
    for (i = 0; i < 700; i++) {
        r = rand(); c = controls[1 + int(rand() * 9)]
        if (r < 0.45) print "press " c
        else if (r < 0.55) print "tap " c
        else if (r < 0.63) print "hold " c " for " (16 + int(rand() * 700)) "ms"
        else if (r < 0.78) print "advance " int(rand() * 300) "ms"
        else if (r < 0.82) print "set doors " (rand() < 0.5 ? "open" : "closed")
        else if (r < 0.85) { print "leave"; seated = 0 }
        else if (r < 0.88) { print "enter bomber " (7 + int(rand() * 3)) " at " int(rand() * 400 - 200) " " int(rand() * 3000 - 1000) " " (30 + int(rand() * 300)) " heading " int(rand() * 360) " speed " int(rand() * 90); seated = 1 }
        else if (r < 0.90) { print "enter car 20 at 0 0 20"; seated = 1 }
        else if (seated && r < 0.96) print "fly heading " int(rand() * 360) " speed " int(rand() * 90)
        else if (seated) print "climb to " (20 + int(rand() * 300))
    }
    print "unload"
}
