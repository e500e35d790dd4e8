// The record serialiser: each field at its offset in the record's bytes, read and written
// through the field's own container.

#include <algorithm>

#include "foundation/text/KrFormat.h"
#include "objectmodel/serialisation/SerialisateursParametres_p.h"

using namespace kr_serialisateurs;

namespace {

class TConteneurParametreRecord : public TConteneurOctets {
 public:
  using TConteneurOctets::TConteneurOctets;
  std::vector<TConteneurParametre*> FConteneursChamps;  // owned by the manager
};

}  // namespace

// --- Record ---

TSerialisateurParametreRecord::TSerialisateurParametreRecord(bool libererSurZero)
    : TSerialisateurParametre(libererSurZero), FChamps(::Creer<TListeInfoParametresServiceInvocable>()) {}

TSerialisateurParametreRecord::~TSerialisateurParametreRecord() { FChamps->Free(); }

IPtr<ISerialisateurParametre> TSerialisateurParametreRecord::Creer(uint32_t taille,
                                                                   TListeInfoParametresServiceInvocable* champs) {
  auto* s = ::Creer<TSerialisateurParametreRecord>();
  IPtr<ISerialisateurParametre> r(s);
  s->FChamps->Free();
  s->FChamps = champs;
  s->FTaille = taille;
  s->VerifierChamps();
  return r;
}

void TSerialisateurParametreRecord::VerifierChamps() const {
  // Fields in offset order, none overlapping another, each aligned for its type, and the
  // record's size a multiple of its alignment (records follow one another in arrays).
  std::vector<std::pair<int64_t, int64_t>> zones;
  for (int32_t i = 0; i < FChamps->Nombre(); ++i) {
    TInfoParametreServiceInvocable* champ = FChamps->Items(i);
    if (!champ->Serialisateur() || champ->Decalage() < 0 ||
        int64_t{champ->Decalage()} + champ->Taille() > int64_t{FTaille} ||
        champ->Decalage() % AlignementValeur(champ->Serialisateur().get()) != 0)
      RefuserDescription(Format(LoadResString(SerialisateursParametres_RS_ChampHorsRecord_S), {champ->Nom()}));
    zones.emplace_back(champ->Decalage(), int64_t{champ->Decalage()} + champ->Taille());
  }
  std::sort(zones.begin(), zones.end());
  for (size_t i = 1; i < zones.size(); ++i)
    if (zones[i].first < zones[i - 1].second)
      RefuserDescription(Format(LoadResString(SerialisateursParametres_RS_ChampHorsRecord_S),
                                {FChamps->Items(static_cast<int32_t>(i))->Nom()}));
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
  for (size_t i = 0; i < c->FConteneursChamps.size(); ++i)
    FChamps->Items(static_cast<int32_t>(i))->AvantCopieEntree(trame, c->FConteneursChamps[i]);
}
void TSerialisateurParametreRecord::ApresCopieSortie(TTrameVirtuelle& trame, TConteneurParametre* conteneur) {
  auto* c = En<TConteneurParametreRecord>(conteneur);
  for (size_t i = 0; i < c->FConteneursChamps.size(); ++i)
    FChamps->Items(static_cast<int32_t>(i))->ApresCopieSortie(trame, c->FConteneursChamps[i]);
}

void TSerialisateurParametreRecord::CopierValeur(void* source, void* destination, bool liberer) {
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
    champ->CopierValeur(Octets(c->FAdresseValeur, champ->Decalage()), c->FConteneursChamps[i]->FAdresseValeur,
                        false);
  }
  for (int32_t i = 0; i < FChamps->Nombre(); ++i)
    FChamps->Items(i)->SerialiserValeur(c->FConteneursChamps[i], f, contenuSeul);
}

void TSerialisateurParametreRecord::DeserialiserValeur(TConteneurParametre* conteneur, IFormatter* f,
                                                       bool contenuSeul) {
  auto* c = En<TConteneurParametreRecord>(conteneur);
  for (int32_t i = 0; i < FChamps->Nombre(); ++i)
    LireEnPlace(*FChamps->Items(i), c->FConteneursChamps[i], f, contenuSeul,
                Octets(c->FAdresseValeur, FChamps->Items(i)->Decalage()));
}

void TSerialisateurParametreRecord::DecrireType(IFormatter* formatter, TClasseFormat format) {
  TSerialisateurParametre::DecrireType(formatter, format);
  EcrireBloc(formatter, QStringLiteral("Taille"), [&] { formatter->EcrireCardinal(FTaille); });
  EcrireBloc(formatter, QStringLiteral("InfoChamps"), [&] { format.Serialiser(FChamps, formatter); });
}
void TSerialisateurParametreRecord::Serialiser(IFormatter* formatter, TClasseFormat format) {
  formatter->EcrireCardinal(FTaille);
  FChamps->Serialiser(formatter, format);
}
void TSerialisateurParametreRecord::Deserialiser(IFormatter* formatter, TClasseFormat format) {
  uint32_t taille = 0;
  formatter->LireCardinal(taille);
  if (taille > static_cast<uint32_t>(TailleMaxValeurParametre))
    RefuserDescription(Format(LoadResString(ParametresService_RS_Taille_D), {static_cast<qint64>(taille)}));
  FChamps->Deserialiser(formatter, format);
  FTaille = taille;
  VerifierChamps();
}
