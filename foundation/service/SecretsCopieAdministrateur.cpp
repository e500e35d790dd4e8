/*
 * Carries named secrets from one process to another as a single byte stream. The sender encodes
 * the list with EncoderSecrets and gives the bytes to LancerAvecPkexecEntree, which loads them
 * into a pipe before starting the program. The receiver calls LireEntreeStandard, then
 * DecoderSecrets. Both sides apply the same SecretsEntreeMax limit.
 */
#include "foundation/service/SecretsCopieAdministrateur.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "foundation/crypto/EffacementMemoire.h"

namespace {

void Effacer(QByteArray& b) {
  // The overwriting has to come before clear(), which gives up the buffer.
  if (!b.isEmpty()) EffacerMemoire(b.data(), static_cast<size_t>(b.size()));
  b.clear();
}

void Fermer(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

QByteArray EncoderSecrets(const QList<TSecretService>& secrets) {
  qsizetype taille = 0;
  // 24 covers the two line feeds and a length of up to 19 digits, 21 bytes in all.
  for (const TSecretService& s : secrets) taille += s.Nom.toUtf8().size() + s.Valeur.size() + 24;
  QByteArray flux;
  flux.reserve(taille);  // one buffer, never moved while it grows
  for (const TSecretService& s : secrets) {
    flux += s.Nom.toUtf8();
    flux += '\n';
    flux += QByteArray::number(s.Valeur.size());
    flux += '\n';
    flux += s.Valeur;
  }
  return flux;
}

bool DecoderSecrets(const QByteArray& flux, QList<TSecretService>& secrets) {
  EffacerSecrets(secrets);
  qsizetype i = 0;
  while (i < flux.size()) {
    // With "a", LF, "3", LF, "xyz" (7 bytes), finNom is 1, finTaille 3 and taille 3, so i becomes
    // 7 and the stream is complete. A break leaves i short of the end, hence false; an empty
    // stream gives an empty list and true.
    const qsizetype finNom = flux.indexOf('\n', i);
    if (finNom <= i) break;
    const qsizetype finTaille = flux.indexOf('\n', finNom + 1);
    if (finTaille <= finNom + 1) break;
    bool ok = false;
    const qsizetype taille = flux.mid(finNom + 1, finTaille - finNom - 1).toLongLong(&ok);
    // Comparing with the bytes left, rather than adding taille to a position, cannot overflow on a
    // huge announced length.
    if (!ok || taille < 0 || taille > flux.size() - finTaille - 1) break;
    secrets.append({QString::fromUtf8(flux.mid(i, finNom - i)), flux.mid(finTaille + 1, taille)});
    i = finTaille + 1 + taille;
  }
  if (i == flux.size()) return true;
  EffacerSecrets(secrets);
  return false;
}

bool LireEntreeStandard(QByteArray& flux) {
  Effacer(flux);
  // The extra byte tells a full stream from an excessive one: 16384 bytes pass, 16385 are refused.
  QByteArray tampon(SecretsEntreeMax + 1, '\0');
  qsizetype lu = 0;
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, tampon.data() + lu, static_cast<size_t>(tampon.size() - lu));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    lu += n;
    if (lu == tampon.size()) break;
  }
  const bool ok = lu <= SecretsEntreeMax;
  if (ok) flux = QByteArray(tampon.constData(), lu);
  Effacer(tampon);
  return ok;
}

void EffacerSecrets(QList<TSecretService>& secrets) {
  for (TSecretService& s : secrets) Effacer(s.Valeur);
  secrets.clear();
}

TResultatCommande LancerAvecPkexecEntree(const QString& programme, const QStringList& arguments,
                                         const QByteArray& entree) {
  TResultatCommande r;
  // The pipe is filled and its writing end closed before the copy starts: the copy reads the
  // secrets then the end of its input, and nothing here waits on it. No copy of the secrets
  // stays in a buffer of this process.
  int tube[2] = {-1, -1};
  if (entree.size() > SecretsEntreeMax || ::pipe2(tube, O_CLOEXEC) != 0) {
    r.ErreurSysteme = entree.size() > SecretsEntreeMax ? QStringLiteral("secrets") : QString::fromLocal8Bit(std::strerror(errno));
    return r;
  }
  ::fcntl(tube[1], F_SETFL, O_NONBLOCK);
  // Nobody reads the pipe yet, so its writing end is non-blocking: if room runs out, write fails
  // instead of hanging here, and ecrit stays below the size.
  qsizetype ecrit = 0;
  while (ecrit < entree.size()) {
    const ssize_t n = ::write(tube[1], entree.constData() + ecrit, static_cast<size_t>(entree.size() - ecrit));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    ecrit += n;
  }
  Fermer(tube[1]);
  if (ecrit < entree.size()) {
    Fermer(tube[0]);
    r.ErreurSysteme = QString::fromLocal8Bit(std::strerror(errno));
    return r;
  }
  // Without pkexec in PATH, LancerAvecPkexec answers Introuvable: the pipe is merely closed.
  r = LancerAvecPkexec(programme, arguments, true, tube[0]);
  Fermer(tube[0]);
  return r;
}
