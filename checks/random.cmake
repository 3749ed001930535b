portkit_check(check-rand-isaac SUBSYSTEM random)
portkit_check(check-rand-isaac CASE timing SUBSYSTEM random ARGS 1000)
portkit_check(check-rand-isaac CASE empty-loop SUBSYSTEM random ARGS -1000)
