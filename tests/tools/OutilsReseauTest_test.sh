#!/bin/bash
# The test data server and the test client as two processes on 127.0.0.1: the server picks an
# ephemeral port and prints it; the client logs in with the password from its standard input,
# sends the echo order and prints the round trips; the supervisor SPR logs in with the same
# password; a wrong password is refused; a security level out of range is refused at start; a
# port already taken is said; a stalled or absent server ends the client with a message. The
# server prints each login it grants.
# Arguments: the server's and the client's executables.
set -u
serveur=$1
client=$2
dossier=$(mktemp -d)
export HOME="$dossier"
pid=
fin() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$dossier"
}
trap fin EXIT
printf 'mot de passe 1\n' > "$dossier/mdp"
if "$serveur" --mot-de-passe "$dossier/mdp" --niveau-securite 9 > /dev/null 2>&1; then
  echo "a security level of 9 was accepted"; exit 1
fi
if printf '' | "$serveur" --mot-de-passe - > /dev/null 2>&1; then
  echo "an empty input was taken for a password"; exit 1
fi
"$serveur" --niveau-securite 3 --login "Élève" --mot-de-passe "$dossier/mdp" > "$dossier/serveur.out" 2> "$dossier/serveur.err" &
pid=$!
port=
for _ in $(seq 1 200); do
  port=$(sed -n 's/^PortTcp: \([0-9][0-9]*\)$/\1/p' "$dossier/serveur.out")
  [ -n "$port" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
[ -n "$port" ] && [ "$port" != 0 ] || { echo "no port from the server"; cat "$dossier/serveur.err"; exit 1; }

sortie=$(printf 'mot de passe 1\n' | "$client" --port-tcp "$port" --login "élève" --mot-de-passe - --nombre 5) || {
  echo "the client failed: $sortie"; exit 1; }
echo "$sortie"
[ "$(echo "$sortie" | grep -c '^echo [1-5]: [0-9.]* ms$')" = 5 ] || { echo "five echoes expected"; exit 1; }

# The server answers a second session.
printf 'mot de passe 1\n' | "$client" --port-tcp "$port" --login "Élève" --mot-de-passe - --nombre 1 > /dev/null || {
  echo "second session failed"; exit 1; }
# The supervisor of the server's user base.
printf 'mot de passe 1\n' | "$client" --port-tcp "$port" --login "SPR" --mot-de-passe - --nombre 1 > /dev/null || {
  echo "the supervisor's session failed"; exit 1; }
# A second server on the same port says so and ends with status 1 (no abort).
"$serveur" --mot-de-passe "$dossier/mdp" --port-tcp "$port" > /dev/null 2> "$dossier/occupe"
code=$?
if [ "$code" != 1 ] || ! grep -q "Activation du serveur impossible" "$dossier/occupe" || grep -q terminate "$dossier/occupe"; then
  echo "a taken port: status $code"; cat "$dossier/occupe"; exit 1
fi
# A stalled server (stopped: the system still accepts the connection): the client's deadline
# names the step it waited at, status 1.
kill -STOP "$pid"
timeout 60 "$client" --port-tcp "$port" --login SPR --mot-de-passe "$dossier/mdp" --delai 1 --nombre 1 2> "$dossier/retard"
code=$?
kill -CONT "$pid"
if [ "$code" != 1 ] || ! grep -q "après 1 s" "$dossier/retard"; then
  echo "a stalled server: status $code"; cat "$dossier/retard"; exit 1
fi
# Nobody listening: refused, status 1, at once.
timeout 60 "$client" --port-tcp 1 --login SPR --mot-de-passe "$dossier/mdp" --delai 30 --nombre 1 2> "$dossier/refuse"
code=$?
[ "$code" = 1 ] || { echo "a refused connection: status $code"; cat "$dossier/refuse"; exit 1; }
# A wrong password is refused (and weighs enough to black-list the address: last).
if printf 'faux\n' | "$client" --port-tcp "$port" --login "élève" --mot-de-passe - --nombre 1 2> "$dossier/refus"; then
  echo "a wrong password was accepted"; exit 1
fi
grep -q "résultat 3" "$dossier/refus" || { echo "refusal expected:"; cat "$dossier/refus"; exit 1; }
# The server printed the three logins it granted, never a password.
[ "$(grep -c '^Login: ' "$dossier/serveur.out")" = 3 ] || { echo "three logins expected:"; cat "$dossier/serveur.out"; exit 1; }
grep -q '^Login: SPR$' "$dossier/serveur.out" || { echo "the supervisor's login expected"; exit 1; }
if grep -q 'mot de passe\|faux' "$dossier/serveur.out" "$dossier/serveur.err"; then
  echo "a password was printed"; exit 1
fi
exit 0
