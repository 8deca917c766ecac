#!/usr/bin/env bash
# Fails unless the core library exports exactly what its public header
# declares: every Kessa_Client_* function and the two frame-header writers,
# each declared once, nothing else and no C++ symbol.
set -euo pipefail
lib="$1"
header="$2"
# Only names other modules can bind to: global and weak symbols (upper-case
# types) and GNU unique ones ('u'); local entries of the dynamic table are
# not exports.
names=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[A-Zu]$/ {print $3}' | sort)
if [ -z "$names" ]; then
  echo "no exported names in $lib"; exit 1
fi
# Here-strings, not pipes: grep -q stops at its first match, and a writer
# killed by SIGPIPE would turn the test's answer around under pipefail.
if grep -q '^_Z' <<<"$names"; then
  echo "C++ symbols exported:"; grep '^_Z' <<<"$names"; exit 1
fi
declared=$( (grep -oE '\b(Kessa_Client_[A-Za-z0-9_]+|AddPrivateHead1?)[[:space:]]*\(' "$header" || true) \
  | sed -E 's/[[:space:]]*\($//' | sort)
twice=$(printf '%s\n' "$declared" | uniq -d)
if [ -n "$twice" ]; then
  echo "declared more than once:"; printf '%s\n' "$twice"; exit 1
fi
if ! difference=$(diff <(printf '%s\n' "$declared") <(printf '%s\n' "$names")); then
  echo "header declarations (<) and library exports (>) differ:"; printf '%s\n' "$difference"; exit 1
fi
echo "exports ok: $(printf '%s\n' "$names" | wc -l) names"
