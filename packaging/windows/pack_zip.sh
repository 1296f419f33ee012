#!/bin/sh
# Packs the files $4... of the folder $2 into the zip $1, in that order,
# each dated at the time $3 (seconds since 1970, UTC): the same files give
# the same bytes wherever and whenever they are packed. No folder entries,
# no owners, no extra fields.
set -eu
zip=$1
folder=$2
stamp=$(date -u -d "@$3" +%Y%m%d%H%M.%S)
shift 3
rm -f "$zip"
for name in "$@"; do
  TZ=UTC0 touch -t "$stamp" "$folder/$name"
  chmod 644 "$folder/$name"
  echo "$folder/$name"
done | TZ=UTC0 zip -q -X -D "$zip" -@
