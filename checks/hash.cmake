# Hashed containers.
portkit_check(check-di-set SUBSYSTEM hash)
portkit_check(check-ino-map SUBSYSTEM hash)
portkit_check(check-i-ring SUBSYSTEM hash)
