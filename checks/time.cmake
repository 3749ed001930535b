portkit_check(check-strftime SUBSYSTEM time)
portkit_check(check-posixtm SUBSYSTEM time)
