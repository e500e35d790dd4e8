#!/bin/bash
# The network probe's quick availability phases run to their end, through both relays: (g) the
# data server refuses 127.0.0.6, a child of that address that stays is sent away with its
# reason, and a client from 127.0.0.8 gets its ident after 15 children of 127.0.0.6 closed at
# once; (h) after a wrong password, whether the refused client waits or tries again, a client
# from 127.0.0.9 logs in. The probe's own deadlines bound every wait (its figures are not
# judged here: benchmarks and the probe's run measure them). Letters it does not know are refused.
# Arguments: the probe's executable, then any of its options (other programs to run it against).
set -u
sonde=$1
shift
dossier=$(mktemp -d)
trap 'rm -rf "$dossier"' EXIT
export TMPDIR="$dossier"

"$sonde" --phases gz > /dev/null 2>&1
[ $? -eq 2 ] || { echo "--phases gz was not refused with status 2"; exit 1; }

sortie=$("$sonde" --phases gh "$@" 2> "$dossier/erreurs")
statut=$?
echo "$sortie"
[ $statut -eq 0 ] || { echo "the probe ended with $statut"; tail -20 "$dossier/erreurs"; exit 1; }
echec=0
for relais in RelaisTest RelaisVELIMAR; do
  g=$(echo "$sortie" | sed -n '/^\[g\]/,/^\[h\]/p' | grep "^  $relais ")
  h=$(echo "$sortie" | sed -n '/^\[h\]/,$p' | grep "^  $relais ")
  echo "$g" | grep -q " yes  sent away (reason 8) after " ||
    { echo "[g] $relais: the refused address's child not sent away with its reason: $g"; echec=1; }
  echo "$g" | grep -q "none in" && { echo "[g] $relais: a wait ran out: $g"; echec=1; }
  [ "$(echo "$h" | grep -c ' logged in$')" -eq 2 ] ||
    { echo "[h] $relais: the client from 127.0.0.9 did not log in: $h"; echec=1; }
done
exit $echec
