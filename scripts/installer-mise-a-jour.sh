#!/bin/sh
# Install command of the relay's automatic update, for a privileged installation (pkexec, sudo):
#   installer-mise-a-jour.sh FICHIER MANIFESTE SIGNATURE PARAMETRES
# The relay's user can change every file the relay downloaded, so this copies them out of its
# reach first and checks the copy with the installed relay and a public key it cannot write;
# only then does it run the copy.
set -eu
RELAIS=${RELAIS:-/opt/velimar/RelaisVELIMAR}
CLE=${CLE:-/etc/velimar/maj-cle-publique.pem}
copie=$(mktemp -d)
trap 'rm -rf "$copie"' EXIT
chmod 700 "$copie"
cp -- "$1" "$copie/installateur"
cp -- "$2" "$copie/manifeste"
cp -- "$3" "$copie/signature"
"$RELAIS" -VerifierMiseAJour "$copie/installateur" "$copie/manifeste" "$copie/signature" "$CLE"
chmod 700 "$copie/installateur"
"$copie/installateur" "$4"
