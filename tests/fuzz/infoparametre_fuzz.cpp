// Descriptions of call parameters (and lists of them) read from arbitrary bytes. A description
// that reads is written back and read again: the second writing must give the same bytes.
// Its serialiser is then put to work on the virtual frame: an empty value copied out of the
// frame, written, read into another container, put back and emptied.
//
// Input: one byte (bit 0: TBinaryFormatterWithSize; bit 1: a list instead of one
// description), then the stream.
#include <QBuffer>
#include <cstdlib>
#include <functional>

#include "FormatterFuzz.h"
#include "FuzzCommun.h"
#include "objectmodel/serialisation/BinaryFormatter.h"
#include "objectmodel/serialisation/SerialisateursParametres.h"

namespace {

// Owns a description or a list for the length of one input.
template <class T>
struct TPossede {
  T* P = ::Creer<T>();
  ~TPossede() { P->Free(); }
};

void Exercer(bool avecTaille, TInfoParametreServiceInvocable* info) {
  (void)info->TailleAlignee();
  (void)info->EstVar();
  (void)info->SousParametre(QStringLiteral("Elements.X"));
  TTrameVirtuelle trame(TailleMaxTrameAppel);
  TGestionnaireConteneurs envoi;
  TConteneurParametre* sortant = envoi.GetOrCreate(info);
  if (info->SlotPoignee()) info->EcrireAdresse(trame, sortant->FAdresseValeur);
  info->AvantCopieEntree(trame, sortant);
  if (!info->SlotPoignee()) info->CopierValeur(info->AdresseValeur(trame), sortant->FAdresseValeur, false);
  const QByteArray valeur = Ecrire(avecTaille, [&](IFormatter* f) { info->SerialiserValeur(sortant, f, false); });

  TGestionnaireConteneurs reception;
  TConteneurParametre* entrant = reception.GetOrCreate(info);
  Lire(avecTaille, valeur, [&](IFormatter* f) { info->DeserialiserValeur(entrant, f, false); });
  const QByteArray relue = Ecrire(avecTaille, [&](IFormatter* f) { info->SerialiserValeur(entrant, f, false); });
  if (relue != valeur) std::abort();
  if (!info->SlotPoignee()) {
    void* adresse = info->AdresseValeur(trame);
    info->CopierValeur(entrant->FAdresseValeur, adresse, false);
    info->ApresCopieSortie(trame, entrant);
    info->LibererValeur(adresse, true);
  }
}

// Reads one description or list; when it reads, writes it back, reads that again and checks the
// second writing, then registers its parameters and hands the second copy to `exercer`.
template <class T, class FExercer>
void AllerRetour(bool avecTaille, const QByteArray& entree, FExercer&& exercer) {
  TClasseFormat format = TFSComplet::Classe();
  TPossede<T> lue;
  try {
    Lire(avecTaille, entree, [&](IFormatter* f) { lue.P->Deserialiser(f, format); });
  } catch (const Exception&) {
    return;  // refused
  }
  const QByteArray une = Ecrire(avecTaille, [&](IFormatter* f) { lue.P->Serialiser(f, format); });
  TPossede<T> relue;
  Lire(avecTaille, une, [&](IFormatter* f) { relue.P->Deserialiser(f, format); });
  if (Ecrire(avecTaille, [&](IFormatter* f) { relue.P->Serialiser(f, format); }) != une) std::abort();
  (void)Ecrire(avecTaille, [&](IFormatter* f) { relue.P->DecrireType(f, format); });
  TInfosParametresParNomComplet registre;
  try {
    relue.P->EnregistrerParametres(registre);
  } catch (const EListError&) {
  }
  exercer(relue.P);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
  if (taille < 1) return 0;
  const bool avecTaille = (donnees[0] & 1) != 0;
  const bool liste = (donnees[0] & 2) != 0;
  const QByteArray entree = OctetsFuzz(donnees + 1, taille - 1);
  if (liste) {
    AllerRetour<TListeInfoParametresServiceInvocable>(avecTaille, entree,
                                                      [&](TListeInfoParametresServiceInvocable* relue) {
      for (int32_t i = 0; i < relue->Nombre(); ++i) {
        (void)relue->ParametreParNom(relue->Items(i)->Nom() + QStringLiteral(".Elements"));
        Exercer(avecTaille, relue->Items(i));
      }
    });
  } else {
    AllerRetour<TInfoParametreServiceInvocable>(avecTaille, entree,
                                                [&](TInfoParametreServiceInvocable* relue) { Exercer(avecTaille, relue); });
  }
  return 0;
}
