// The record serialiser: each field at its offset in the record's bytes, read and written
// through the field's own container.

#include <algorithm>
#include <limits>
#include <vector>

#include "foundation/text/KrFormat.h"
#include "objectmodel/serialisation/SerialisateursParametres_p.h"

using namespace kr_serialisateurs;

namespace {

// Handles a record value as a block of bytes plus one container per field, held in the order of
// the field list so that index i names the same field in both. Writing copies each field from the
// block into its container and then writes the containers; reading goes field by field back to the
// field's offset. Creer and Deserialiser first settle two layouts, this program's and the 32-bit
// peer's, and value operations rely on the first.
class TConteneurParametreRecord : public TConteneurOctets {
 public:
  using TConteneurOctets::TConteneurOctets;
  std::vector<TConteneurParametre*> FConteneursChamps;  // owned by the manager
};

}  // namespace

// --- Record ---

TSerialisateurParametreRecord::TSerialisateurParametreRecord(bool libererSurZero)
    : TSerialisateurParametre(libererSurZero), FChamps(::Creer<TListeInfoParametresServiceInvocable>()) {}

// The serialiser owns its list, whether it is the empty one made by the constructor or the one
// handed to Creer.
TSerialisateurParametreRecord::~TSerialisateurParametreRecord() { FChamps->Free(); }

namespace {

// Rounds up to a multiple by integer division: 5 with alignment 4 gives (5 + 3) / 4 * 4 = 8, while
// 8 stays 8. Needs a value of at least 0 and an alignment of at least 1.
int64_t Arrondi(int64_t valeur, int32_t alignement) { return (valeur + alignement - 1) / alignement * alignement; }

// The fields laid out one after the other in their order, each at the next multiple of its
// alignment by `alignement`, their sizes by `taille`: the offsets, and the record's size
// rounded up to the largest alignment.
int64_t Disposer(const TListeInfoParametresServiceInvocable& champs, int32_t (*alignement)(ISerialisateurParametre*),
                 int32_t (*taille)(ISerialisateurParametre*), std::vector<int32_t>& decalages) {
  // Fields of 1, 4 and 2 bytes, each aligned to its size, get offsets 0, 4 and 8; the end at 10 is
  // rounded up to 12.
  int64_t position = 0;
  int32_t plusGrand = 1;
  decalages.clear();
  for (int32_t i = 0; i < champs.Nombre(); ++i) {
    ISerialisateurParametre* s = champs.Items(i)->Serialisateur().get();
    // A field without a serialiser takes no room but still gets an offset, so the offsets keep the
    // same indexes as the fields.
    const int32_t a = s ? alignement(s) : 1;
    plusGrand = qMax(plusGrand, a);
    position = Arrondi(position, a);
    decalages.push_back(static_cast<int32_t>(qMin<int64_t>(position, std::numeric_limits<int32_t>::max())));
    position += s ? taille(s) : 0;
    // Stopping here leaves fewer offsets than fields, so a caller must compare the result with the
    // limit before it indexes them.
    if (position > TailleMaxValeurParametre) return position;
  }
  return Arrondi(position, plusGrand);
}

// Gives the virtual Taille the plain function signature that Disposer takes.
int32_t TailleMemoire(ISerialisateurParametre* s) { return s->Taille(); }

// Refuses zones (start, end) of which two overlap; the fields in the zones' order.
void RefuserChevauchements(std::vector<std::pair<int64_t, int64_t>> zones, const TListeInfoParametresServiceInvocable& champs) {
  std::vector<size_t> ordre(zones.size());
  for (size_t i = 0; i < ordre.size(); ++i) ordre[i] = i;
  // Indexes are sorted instead of the zones, so that the refused field can still be named.
  std::sort(ordre.begin(), ordre.end(), [&](size_t a, size_t b) { return zones[a] < zones[b]; });
  // Once sorted by start, comparing neighbours is enough: a zone that reaches a later one also
  // reaches the next. Ends are exclusive: (0, 4) and (4, 8) pass, (0, 4) and (2, 6) do not.
  for (size_t i = 1; i < ordre.size(); ++i)
    if (zones[ordre[i]].first < zones[ordre[i - 1]].second)
      RefuserDescription(Format(LoadResString(SerialisateursParametres_RS_ChampHorsRecord_S),
                                {champs.Items(static_cast<int32_t>(ordre[i]))->Nom()}));
}

}  // namespace

IPtr<ISerialisateurParametre> TSerialisateurParametreRecord::Creer(uint32_t taille,
                                                                   TListeInfoParametresServiceInvocable* champs) {
  auto* s = ::Creer<TSerialisateurParametreRecord>();
  // Holds the reference before any check, so a refusal below frees the serialiser and, once taken
  // over, the caller's list.
  IPtr<ISerialisateurParametre> r(s);
  s->FChamps->Free();
  s->FChamps = champs;
  s->FTaille = taille;
  s->VerifierChamps();
  // The same fields as a 32-bit peer lays them out.
  std::vector<int32_t> decalages;
  const int64_t taillePair = Disposer(*champs, &::AlignementPair, &::TaillePair, decalages);
  if (taillePair > TailleMaxValeurParametre)
    RefuserDescription(Format(LoadResString(ParametresService_RS_Taille_D), {static_cast<qint64>(taillePair)}));
  // Only the peer offsets are replaced; the memory offsets given by the caller have just been
  // checked and stay.
  for (int32_t i = 0; i < champs->Nombre(); ++i)
    champs->Items(i)->SetDecalages(champs->Items(i)->Decalage(), decalages[static_cast<size_t>(i)]);
  s->FTaillePair = static_cast<uint32_t>(taillePair);
  return r;
}

void TSerialisateurParametreRecord::VerifierChamps() const {
  // Fields in this program's memory: inside the record, none overlapping another, each aligned
  // for its type, and the record's size a multiple of its alignment (records follow one another
  // in arrays).
  std::vector<std::pair<int64_t, int64_t>> zones;
  for (int32_t i = 0; i < FChamps->Nombre(); ++i) {
    TInfoParametreServiceInvocable* champ = FChamps->Items(i);
    // The serialiser is tested first because the alignment test uses it. The sum is made in 64
    // bits so it cannot wrap; 4 bytes at offset 8 fit a record of 12 bytes but not one of 11.
    if (!champ->Serialisateur() || champ->Decalage() < 0 ||
        int64_t{champ->Decalage()} + champ->Taille() > int64_t{FTaille} ||
        champ->Decalage() % AlignementValeur(champ->Serialisateur().get()) != 0)
      RefuserDescription(Format(LoadResString(SerialisateursParametres_RS_ChampHorsRecord_S), {champ->Nom()}));
    zones.emplace_back(champ->Decalage(), int64_t{champ->Decalage()} + champ->Taille());
  }
  RefuserChevauchements(std::move(zones), *FChamps);
  // With alignment 8 a size of 12 is refused, as the second record of an array would start at 12.
  // Alignement returns at least 1, so the remainder is defined even without fields.
  if (FTaille % static_cast<uint32_t>(Alignement()) != 0)
    RefuserDescription(Format(LoadResString(ParametresService_RS_Taille_D), {static_cast<qint64>(FTaille)}));
}

int32_t TSerialisateurParametreRecord::Alignement() const {
  int32_t alignement = 1;
  for (int32_t i = 0; i < FChamps->Nombre(); ++i)
    if (const auto& s = FChamps->Items(i)->Serialisateur()) alignement = qMax(alignement, AlignementValeur(s.get()));
  return alignement;
}

TInfoParametreServiceInvocable* TSerialisateurParametreRecord::SousParametre(const QString& nom) {
  return FChamps->ParametreParNom(nom);
}
void TSerialisateurParametreRecord::EnregistrerParametres(TInfosParametresParNomComplet& registre) {
  FChamps->EnregistrerParametres(registre);
}

std::unique_ptr<TConteneurParametre> TSerialisateurParametreRecord::CreerConteneur(
    TGestionnaireConteneurs& gestionnaire, const QString& nom) {
  auto c = std::make_unique<TConteneurParametreRecord>(nom, Taille());
  // The manager supplies the field containers, and the pointers kept here do not own them.
  for (int32_t i = 0; i < FChamps->Nombre(); ++i)
    c->FConteneursChamps.push_back(gestionnaire.GetOrCreate(FChamps->Items(i)));
  return c;
}

void TSerialisateurParametreRecord::LibererConteneur(TConteneurParametre* conteneur, bool liberer) {
  // The record's bytes own the fields' values; a field's container only mirrors its field
  // (values are copied between the two as they are read and written). The containers are
  // emptied without releasing and the bytes with `liberer`, so that an object is freed once.
  auto* c = En<TConteneurParametreRecord>(conteneur);
  for (size_t i = 0; i < c->FConteneursChamps.size(); ++i)
    FChamps->Items(static_cast<int32_t>(i))->LibererConteneur(c->FConteneursChamps[i], false);
  LibererValeur(c->FAdresseValeur, liberer);
}

void TSerialisateurParametreRecord::AvantCopieEntree(TTrameVirtuelle& trame, TConteneurParametre* conteneur) {
  auto* c = En<TConteneurParametreRecord>(conteneur);
  // Passed on to each field because a field may itself be a record or a fixed array, the kinds
  // that override the base's empty step.
  for (size_t i = 0; i < c->FConteneursChamps.size(); ++i)
    FChamps->Items(static_cast<int32_t>(i))->AvantCopieEntree(trame, c->FConteneursChamps[i]);
}
void TSerialisateurParametreRecord::ApresCopieSortie(TTrameVirtuelle& trame, TConteneurParametre* conteneur) {
  auto* c = En<TConteneurParametreRecord>(conteneur);
  for (size_t i = 0; i < c->FConteneursChamps.size(); ++i)
    FChamps->Items(static_cast<int32_t>(i))->ApresCopieSortie(trame, c->FConteneursChamps[i]);
}

void TSerialisateurParametreRecord::CopierValeur(void* source, void* destination, bool liberer) {
  // Copied field by field, not as one block, since texts, interfaces and arrays need their own
  // copy operation. Padding between fields is not copied.
  for (int32_t i = 0; i < FChamps->Nombre(); ++i) {
    TInfoParametreServiceInvocable* champ = FChamps->Items(i);
    champ->CopierValeur(Octets(source, champ->Decalage()), Octets(destination, champ->Decalage()), liberer);
  }
}
void TSerialisateurParametreRecord::LibererValeur(void* adresse, bool liberer) {
  for (int32_t i = 0; i < FChamps->Nombre(); ++i) {
    TInfoParametreServiceInvocable* champ = FChamps->Items(i);
    champ->LibererValeur(Octets(adresse, champ->Decalage()), liberer);
  }
}

void TSerialisateurParametreRecord::SerialiserValeur(TConteneurParametre* conteneur, IFormatter* f,
                                                     bool contenuSeul) {
  auto* c = En<TConteneurParametreRecord>(conteneur);
  for (int32_t i = 0; i < FChamps->Nombre(); ++i) {
    TInfoParametreServiceInvocable* champ = FChamps->Items(i);
    // Copied with false because the container only mirrors a value that the record's bytes own.
    champ->CopierValeur(Octets(c->FAdresseValeur, champ->Decalage()), c->FConteneursChamps[i]->FAdresseValeur,
                        false);
  }
  for (int32_t i = 0; i < FChamps->Nombre(); ++i)
    FChamps->Items(i)->SerialiserValeur(c->FConteneursChamps[i], f, contenuSeul);
}

void TSerialisateurParametreRecord::DeserialiserValeur(TConteneurParametre* conteneur, IFormatter* f,
                                                       bool contenuSeul) {
  auto* c = En<TConteneurParametreRecord>(conteneur);
  // Reads in the list order used for writing; no count or offset is read here, so both sides must
  // have the same fields in the same order.
  for (int32_t i = 0; i < FChamps->Nombre(); ++i)
    LireEnPlace(*FChamps->Items(i), c->FConteneursChamps[i], f, contenuSeul,
                Octets(c->FAdresseValeur, FChamps->Items(i)->Decalage()));
}

void TSerialisateurParametreRecord::DecrireType(IFormatter* formatter, TClasseFormat format) {
  TSerialisateurParametre::DecrireType(formatter, format);
  // The peer's size is described, not FTaille, which depends on this program's C++ layout.
  EcrireBloc(formatter, QStringLiteral("Taille"), [&] { formatter->EcrireCardinal(FTaillePair); });
  EcrireBloc(formatter, QStringLiteral("InfoChamps"), [&] { format.Serialiser(FChamps, formatter); });
}
void TSerialisateurParametreRecord::Serialiser(IFormatter* formatter, TClasseFormat format) {
  // Size first, then fields: Deserialiser reads them in this order.
  formatter->EcrireCardinal(FTaillePair);
  FChamps->Serialiser(formatter, format);
}
void TSerialisateurParametreRecord::Deserialiser(IFormatter* formatter, TClasseFormat format) {
  uint32_t taillePair = 0;
  formatter->LireCardinal(taillePair);
  if (taillePair > static_cast<uint32_t>(TailleMaxValeurParametre))
    RefuserDescription(Format(LoadResString(ParametresService_RS_Taille_D), {static_cast<qint64>(taillePair)}));
  FChamps->Deserialiser(formatter, format);
  // The peer's layout: each field inside the peer's record, none overlapping another.
  std::vector<std::pair<int64_t, int64_t>> zones;
  for (int32_t i = 0; i < FChamps->Nombre(); ++i) {
    TInfoParametreServiceInvocable* champ = FChamps->Items(i);
    // Computed in 64 bits: offset 2147483647 plus 4 gives 2147483651 and is refused, where 32 bits
    // would overflow.
    const int64_t fin = int64_t{champ->DecalagePair()} + ::TaillePair(champ->Serialisateur().get());
    if (champ->DecalagePair() < 0 || fin > int64_t{taillePair})
      RefuserDescription(Format(LoadResString(SerialisateursParametres_RS_ChampHorsRecord_S), {champ->Nom()}));
    zones.emplace_back(champ->DecalagePair(), fin);
  }
  RefuserChevauchements(std::move(zones), *FChamps);
  // This program's layout of the same fields.
  std::vector<int32_t> decalages;
  // The peer's offsets play no part here, only the field order. A 1-byte and an 8-byte raw field
  // at peer offsets 0 and 1 land at 0 and 8 in memory, for a size of 16.
  const int64_t taille = Disposer(*FChamps, &AlignementMemoire, &TailleMemoire, decalages);
  if (taille > TailleMaxValeurParametre)
    RefuserDescription(Format(LoadResString(ParametresService_RS_Taille_D), {static_cast<qint64>(taille)}));
  // The reverse of Creer: the memory offsets are new and the peer's are kept as read.
  for (int32_t i = 0; i < FChamps->Nombre(); ++i)
    FChamps->Items(i)->SetDecalages(decalages[static_cast<size_t>(i)], FChamps->Items(i)->DecalagePair());
  FTaille = static_cast<uint32_t>(taille);
  FTaillePair = taillePair;
  // Comes last because it checks the new memory offsets against FTaille.
  VerifierChamps();
}
