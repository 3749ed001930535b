# Runs check-getgroups with printing on and compares the groups it prints
# with the kernel's list for this shell, whose credentials it shares.
"./check-getgroups${EXEEXT}" print >printed || exit $?
# Unquoted on purpose: the shell's splitting joins the lists into one line.
# shellcheck disable=SC2046,SC2005
printed=$(echo $(cat printed))
# shellcheck disable=SC2046,SC2005
kernel=$(echo $(sed -n 's/^Groups:[[:space:]]*//p' /proc/$$/status))
echo "groups:${printed:+ $printed}"
if [ "$printed" != "$kernel" ]; then
  echo "the kernel lists: $kernel" >&2
  exit 1
fi
