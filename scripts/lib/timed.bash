# timed NAME COMMAND...: runs COMMAND, then prints one line with its wall
# time and the CPU time of everything it started (user+system), e.g.
#   === time: default build: 96 s wall, 184 s CPU
# and appends "NAME|wall|cpu" to $TOVIMO_TIMES when that names a file
# (.ci/run sets it and prints the table at its end). Returns COMMAND's status.
# These lines are the CI's time budget (bench/README.md).
timed() {
  local name="$1"
  shift
  local rc=0 start_ns end_ns before after tf
  # `times` runs in this shell (a command substitution would ask a subshell,
  # whose children are not these).
  tf=$(mktemp)
  times >"$tf"
  before=$(tail -1 "$tf")
  start_ns=$(date +%s%N)
  "$@" || rc=$?
  end_ns=$(date +%s%N)
  times >"$tf"
  after=$(tail -1 "$tf")
  rm -f "$tf"
  # `times` prints the children's user and system time as "XmY.YYYs XmY.YYYs".
  local cpu
  cpu=$(printf '%s\n%s\n' "$before" "$after" | awk '
    function secs(t,  m, s) { m = t; sub(/m.*/, "", m); s = t; sub(/^[0-9]+m/, "", s); sub(/s$/, "", s); return m * 60 + s }
    NR == 1 { b = secs($1) + secs($2) } NR == 2 { a = secs($1) + secs($2) }
    END { printf "%.0f", a - b }')
  local wall=$(((end_ns - start_ns) / 1000000000))
  echo "=== time: $name: $wall s wall, $cpu s CPU$( ((rc == 0)) || echo " (failed)")" >&2
  if [[ -n "${TOVIMO_TIMES:-}" ]]; then echo "$name|$wall|$cpu" >>"$TOVIMO_TIMES"; fi
  return $rc
}
