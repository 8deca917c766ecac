#!/usr/bin/env bash
# Fails when the core library exports anything but its C interface.
set -euo pipefail
lib="$1"
# Only names other modules can bind to: global and weak symbols (upper-case
# types) and GNU unique ones ('u'); local entries of the dynamic table are
# not exports.
names=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[A-Zu]$/ {print $3}' | sort -u)
if [ -z "$names" ]; then
  echo "no exported names in $lib"; exit 1
fi
bad=$(printf '%s\n' "$names" | grep -v -E '^(Kessa_Client_[A-Za-z0-9_]+|AddPrivateHead|AddPrivateHead1)$' || true)
if [ -n "$bad" ]; then
  echo "unexpected exports:"; printf '%s\n' "$bad"; exit 1
fi
# grep -q stops reading at its first match; fed through a pipe, the writer
# could then die of SIGPIPE and pipefail would report a name as missing.
for n in AddPrivateHead AddPrivateHead1 Kessa_Client_Init Kessa_Client_SendPTZCommand; do
  grep -qx "$n" <<<"$names" || { echo "$n missing"; exit 1; }
done
echo "exports ok: $(printf '%s\n' "$names" | wc -l) names"
