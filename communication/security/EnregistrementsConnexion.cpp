/*
 * Builds the starting state of the records kept for remote parties and orders their addresses.
 * Both record factories give a record its own pair of queues and a timer carrying its ident; the
 * client one also scrambles fresh empty credentials, where default-built records borrow shared
 * values made once.
 */
#include "communication/security/EnregistrementsConnexion.h"

#include <cstddef>
#include <cstring>

#include "foundation/crypto/EffacementMemoire.h"
#include "foundation/time/Horloge.h"

TRefBufferDynamique TRefBufferDynamique::Nouveau() {
  TRefBufferDynamique r;
  // Adopted without AddRef: a second reference would never be given back and the queue would leak.
  r.FBuffer = new TBufferDynamique();
  return r;
}

// Each copy of a record holds its own bytes, so each copy wipes its own.
TypeOctetsAuthentification::~TypeOctetsAuthentification() { EffacerMemoire(data(), size()); }

namespace {
std::shared_ptr<TMinuterie> NouvelleMinuterie(int32_t ident) {
  auto minuterie = std::make_shared<TMinuterie>();
  minuterie->DefinirTag(ident);
  return minuterie;
}
}  // namespace

const TypeLoginCrypte& LoginVideEnregistrement() {
  static const TypeLoginCrypte vide = TypeLoginCrypte::De(QString());
  return vide;
}

const TypeMotDePasseCrypte& MotDePasseVideEnregistrement() {
  static const TypeMotDePasseCrypte vide = TypeMotDePasseCrypte::De(QString());
  return vide;
}

TypeClientIP TypeClientIP::Nouveau(int32_t ident, const sockaddr_in& adresse, TypeDefinitionProtocole proto) {
  TypeClientIP c;
  c.Login = TypeLoginCrypte::De(QString());
  c.LoginEtendu = TypeLoginCrypte::De(QString());
  c.MotDePasse = TypeMotDePasseCrypte::De(QString());
  c.MotDePasseEtendu = TypeMotDePasseCrypte::De(QString());
  c.Adresse = adresse;
  c.IdentConnexion = ident;
  c.IdentConnexionParent = ident;
  c.Proto = proto;
  c.HeureConnexion = MaintenantDateTime();
  c.BuffersCommunication = TypeBuffersCommunication::Nouveaux();
  c.TimerInactivite = NouvelleMinuterie(ident);
  return c;
}

TypeServeurIP TypeServeurIP::Nouveau(int32_t ident, const sockaddr_in& adresse) {
  TypeServeurIP s;
  s.Adresse = adresse;
  s.IdentConnexion = ident;
  s.BuffersCommunication = TypeBuffersCommunication::Nouveaux();
  s.TimerInactivite = NouvelleMinuterie(ident);
  return s;
}

int ComparerAdresses(const sockaddr_in& a, const sockaddr_in& b) {
  // Family, port and address, in the order they are laid out.
  const int r = std::memcmp(&a, &b, offsetof(sockaddr_in, sin_zero));
  // memcmp promises only a sign, hence the reduction. The port is stored in network order, so 80
  // (00 50) sorts before 256 (01 00).
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}
