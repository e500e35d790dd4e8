#pragma once
// Fetching the user base from the data server: the command TCommandeRecupererBaseUtilisateurs
// and the provider of IRecuperationBaseUtilisateurs that the client transport calls.
//
//   request  (after the order's own part)   Boolean Partiel
//   answer   (after the order's own part)   Boolean Partiel, then the user-base stream as one
//                                           stream value (Int32 size, then the bytes)
//
// The side that holds the base writes the stream (IGestionNetBaseUtilisateurs::EcrireDansFlux);
// the asking side reads it into its own base (LireDepuisFlux): with Partiel the data server's
// profiles replace the tables, without it the whole base is merged.
//
// Orders are not reference counted: whoever creates or receives one frees it (Free). Main
// thread only.

#include <QBuffer>
#include <memory>

#include "bases/utilisateurs/OrdresBaseUtilisateurs.h"
#include "communication/endpoints/I_RecuperationBaseUtilisateurs.h"
#include "foundation/kernel/ResourceStrings.h"

KR_RESOURCESTRING(RecuperationBaseUtilisateurs_RS_BaseAbsente, "Aucune base utilisateurs n'est disponible");

class TCommandeRecupererBaseUtilisateurs : public TCommandeReseauBaseUtilisateurs {
  KR_SERIALIZABLE(TCommandeRecupererBaseUtilisateurs, TCommandeReseauBaseUtilisateurs)

 public:
  // The virtual constructor (a received order).
  explicit TCommandeRecupererBaseUtilisateurs(bool libererSurZero = false)
      : TCommandeReseauBaseUtilisateurs(libererSurZero) {}
  // Bound to the user base's interlocutor, answer expected.
  explicit TCommandeRecupererBaseUtilisateurs(TLiee lien, bool partiel);

  bool Partiel = false;
  // The stream (owned), created on first use.
  [[nodiscard]] QBuffer& Flux();

  void SerialiserRequete(IFormatter* formatter, TClasseFormat format) override;
  void DeserialiserRequete(IFormatter* formatter, TClasseFormat format) override;
  void SerialiserReponse(IFormatter* formatter, TClasseFormat format) override;
  void DeserialiserReponse(IFormatter* formatter, TClasseFormat format) override;

  // Reads the answer's stream into the registered user base; its failures raise.
  IPtr<IResultat> AppliquerReponse();
  IPtr<IResultat> TraiterReponse() override { return AppliquerReponse(); }

 protected:
  // Writes the registered user base into the stream.
  IPtr<IResultat> Traiter() override;

 private:
  std::unique_ptr<QBuffer> FFlux;
};

// The provider the client transport finds in the extension dictionary.
class TRecuperationBaseUtilisateurs : public TObjetInterfacable, public virtual IRecuperationBaseUtilisateurs {
 public:
  TRecuperationBaseUtilisateurs() : TObjetInterfacable(true) {}
  KR_INTERFACES(TObjetInterfacable, IRecuperationBaseUtilisateurs)
  // The command sent synchronously; an error answer, or a stream that cannot be read, gives
  // false (the base keeps what the reading left: emptied tables at worst).
  bool RecupererBaseUtilisateurs(bool aRecreer) override;
};

// Declares the command's class.
void EnregistrerRecuperationBaseUtilisateurs();
