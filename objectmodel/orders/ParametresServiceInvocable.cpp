/*
 * Turns descriptions of a remote call's parameters into bytes and back, and finds the matching
 * values in a virtual call frame. A description keeps the names, offset and mode, and hands work
 * on the value itself to its serialiser. On reading, the list bounds the count first, then each
 * description is validated before it is kept. At call time, a description resolves its slot
 * through the frame, either to the slot's own bytes or through a handle into the frame's address
 * table. The container manager creates one value copy per description on demand and keeps borrowed
 * description pointers until its destructor has run.
 */
#include "objectmodel/orders/ParametresServiceInvocable.h"

#include <cstring>

#include "foundation/text/KrFormat.h"

int64_t OctetsRestantsFlux(IFormatter* formatter) {
  // A formatter still in memory answers without making a stream.
  if (auto* f = dynamic_cast<TCustomFormatter*>(formatter); f && f->EnMemoire()) return f->OctetsRestants();
  QIODevice* flux = formatter->GetFlux();
  // A sequential device cannot tell how much will still arrive, so the answer is "unknown" and the
  // list's reader then skips its comparison with the bytes left.
  if (!flux || flux->isSequential()) return -1;
  return flux->bytesAvailable();
}

void EcrireBloc(IFormatter* formatter, const QString& bloc, const std::function<void()>& contenu) {
  formatter->DebutEcritureBloc(bloc);
  contenu();
  formatter->FinEcritureBloc();
}

// The lambda can capture by reference because EcrireBloc runs it before returning.
void EcrireBlocTexte(IFormatter* formatter, const QString& bloc, const QString& texte) {
  EcrireBloc(formatter, bloc, [&] { formatter->EcrireString(texte); });
}

namespace {

// The smallest description on the wire: two empty texts, offset, mode, "NIL".
constexpr int64_t TailleMinDescription = 4 + 4 + 4 + 1 + 4;

}  // namespace

// Never returns, and callers rely on that: after a refusal they go on to use the value just
// checked without another test.
void RefuserDescription(const QString& raison) {
  throw EReadError(Format(LoadResString(ParametresService_RS_DescriptionInvalide_S), {raison}));
}

// A handle is copied byte by byte, so it may lie at any offset; only a value used directly in the
// frame is constrained. With an alignment of 8, offset 16 is accepted and offset 12 is refused (12
// % 8 = 4).
bool PositionAlignee(ISerialisateurParametre* serialisateur, uint8_t mode, int32_t decalage) {
  if ((mode & MP_Adresse) || !ValeurEnPlace(serialisateur)) return true;
  return decalage % AlignementValeur(serialisateur) == 0;
}

// Among 0 to 7 only 4 is refused: the address bit with neither direction bit. Anything above 7
// carries unknown bits and is refused too.
bool ModeParametreValide(uint8_t mode) {
  switch (mode) {
    case 0: case 1: case 2: case 3: case 5: case 6: case 7:
      return true;
    default:
      return false;
  }
}

// --- TInfoParametreServiceInvocable ---

TInfoParametreServiceInvocable::TInfoParametreServiceInvocable() : TObjetInterfacable(false) {}

// Both offsets start equal; SetDecalages separates them when a record field lies elsewhere in a
// 32-bit peer's layout.
TInfoParametreServiceInvocable::TInfoParametreServiceInvocable(QString nom, QString nomComplet, int32_t decalage,
                                                               uint8_t mode,
                                                               IPtr<ISerialisateurParametre> serialisateur)
    : TObjetInterfacable(false),
      FNom(std::move(nom)),
      FNomComplet(std::move(nomComplet)),
      FDecalage(decalage),
      FDecalagePair(decalage),
      FMode(mode),
      FSerialisateur(std::move(serialisateur)) {}

// A default-constructed description has no serialiser until Deserialiser or SetSerialisateur gives
// it one. Using its value before then raises EInvalidOperation instead of dereferencing null.
ISerialisateurParametre& TInfoParametreServiceInvocable::SerialisateurExige() const {
  if (!FSerialisateur)
    throw EInvalidOperation(Format(LoadResString(ParametresService_RS_SansSerialisateur_S), {FNomComplet}));
  return *FSerialisateur;
}

bool TInfoParametreServiceInvocable::SlotPoignee() const {
  return (FMode & MP_Adresse) != 0 || !ValeurEnPlace(FSerialisateur.get());
}

int32_t TInfoParametreServiceInvocable::TailleDansTrame() const {
  return (FMode & MP_Adresse) ? 4 : TailleSlotValeur(&SerialisateurExige());
}

void* TInfoParametreServiceInvocable::AdresseValeur(TTrameVirtuelle& trame) const {
  const bool parAdresse = SlotPoignee();
  // The bytes to check are those read here: 4 for a handle, otherwise the whole value, since the
  // caller receives a bare pointer with no length.
  const int32_t taille = parAdresse ? 4 : Taille();
  void* zone = trame.Zone(FDecalage, taille);
  if (!zone)
    throw ERangeError(
        Format(LoadResString(ParametresService_RS_HorsTrame_SDD), {FNomComplet, FDecalage, taille}));
  if (!parAdresse) return zone;
  uint32_t handle;
  // memcpy because a handle's slot has no alignment guarantee.
  std::memcpy(&handle, zone, 4);
  void* adresse = trame.Adresse(handle);
  // Handle 0, which stands for a null address, ends here as well, so a successful call never
  // returns null.
  if (!adresse) throw ERangeError(Format(LoadResString(ParametresService_RS_AdresseInconnue_S), {FNomComplet}));
  return adresse;
}

// The slot is checked before the address is registered, so a failed write leaves the frame's
// address table unchanged. A null address is stored as handle 0, which AdresseValeur later
// refuses.
void TInfoParametreServiceInvocable::EcrireAdresse(TTrameVirtuelle& trame, void* adresse) const {
  void* zone = trame.Zone(FDecalage, 4);
  if (!zone)
    throw ERangeError(Format(LoadResString(ParametresService_RS_HorsTrame_SDD), {FNomComplet, FDecalage, 4}));
  const uint32_t handle = trame.Handle(adresse);
  std::memcpy(zone, &handle, 4);
}

TInfoParametreServiceInvocable* TInfoParametreServiceInvocable::SousParametre(const QString& nom) const {
  return FSerialisateur ? FSerialisateur->SousParametre(nom) : nullptr;
}

std::unique_ptr<TConteneurParametre> TInfoParametreServiceInvocable::CreerConteneur(
    TGestionnaireConteneurs& gestionnaire) {
  return SerialisateurExige().CreerConteneur(gestionnaire, FNom);
}

// The description goes in before its sub-parameters, so a composite precedes its fields in the
// registration order.
void TInfoParametreServiceInvocable::EnregistrerParametres(TInfosParametresParNomComplet& registre) {
  registre.EnregistrerParametre(this);
  if (FSerialisateur) FSerialisateur->EnregistrerParametres(registre);
}

// Like the forwarding methods after it, this one raises EInvalidOperation when the description has
// no serialiser.
void TInfoParametreServiceInvocable::AvantCopieEntree(TTrameVirtuelle& trame, TConteneurParametre* conteneur) {
  SerialisateurExige().AvantCopieEntree(trame, conteneur);
}
void TInfoParametreServiceInvocable::ApresCopieSortie(TTrameVirtuelle& trame, TConteneurParametre* conteneur) {
  SerialisateurExige().ApresCopieSortie(trame, conteneur);
}
void TInfoParametreServiceInvocable::CopierValeur(void* source, void* destination, bool liberer) {
  SerialisateurExige().CopierValeur(source, destination, liberer);
}
void TInfoParametreServiceInvocable::LibererValeur(void* adresse, bool liberer) {
  SerialisateurExige().LibererValeur(adresse, liberer);
}
void TInfoParametreServiceInvocable::LibererConteneur(TConteneurParametre* conteneur, bool liberer) {
  SerialisateurExige().LibererConteneur(conteneur, liberer);
}
void TInfoParametreServiceInvocable::SerialiserValeur(TConteneurParametre* conteneur, IFormatter* formatter,
                                                      bool contenuSeul) {
  SerialisateurExige().SerialiserValeur(conteneur, formatter, contenuSeul);
}
void TInfoParametreServiceInvocable::DeserialiserValeur(TConteneurParametre* conteneur, IFormatter* formatter,
                                                        bool contenuSeul) {
  SerialisateurExige().DeserialiserValeur(conteneur, formatter, contenuSeul);
}
int32_t TInfoParametreServiceInvocable::Taille() const { return SerialisateurExige().Taille(); }
// Adding 3 and clearing the two low bits rounds up: 5 becomes 8, while 4 stays 4.
int32_t TInfoParametreServiceInvocable::TailleAlignee() const { return (TailleDansTrame() + 3) & ~3; }

// The field order is the wire format and must match Deserialiser. The peer offset is written, not
// FDecalage, because the latter may only be valid for this program's memory layout.
void TInfoParametreServiceInvocable::Serialiser(IFormatter* formatter, TClasseFormat format) {
  formatter->EcrireString(FNom);
  formatter->EcrireString(FNomComplet);
  formatter->EcrireInteger(FDecalagePair);
  formatter->EcrireByte(FMode);
  formatter->EcrireObjet(FSerialisateur.get(), format);
}

// Everything is read into locals and checked first, so a refused description leaves the object's
// fields as they were.
void TInfoParametreServiceInvocable::Deserialiser(IFormatter* formatter, TClasseFormat format) {
  QString nom, nomComplet;
  int32_t decalage = 0;
  uint8_t mode = 0;
  formatter->LireString(nom);
  formatter->LireString(nomComplet);
  formatter->LireInteger(decalage);
  formatter->LireByte(mode);
  if (decalage < 0 || decalage > TailleMaxTrameAppel) RefuserDescription(Format(LoadResString(ParametresService_RS_Position_D), {decalage}));
  if (!ModeParametreValide(mode)) RefuserDescription(Format(LoadResString(ParametresService_RS_Mode_D), {int{mode}}));
  IPtr<IInterface> objet;
  formatter->LireObjet(format, objet);
  IPtr<ISerialisateurParametre> serialisateur = Interroger<ISerialisateurParametre>(objet);
  // Catches both a missing object and one that does not implement the serialiser interface. The
  // message uses the local name because FNom is not assigned yet.
  if (!serialisateur) RefuserDescription(Format(LoadResString(ParametresService_RS_SansSerialisateur_S), {nom}));
  const int32_t taille = (mode & MP_Adresse) ? 4 : TailleSlotValeur(serialisateur.get());
  // The sum is done in 64 bits so that a huge size cannot wrap round. The slot's end may reach
  // 65535: a 4-byte slot fits at 65531 but not at 65532.
  if (taille < 0 || int64_t{decalage} + taille > TailleMaxTrameAppel)
    RefuserDescription(Format(LoadResString(ParametresService_RS_Taille_D), {taille}));
  if (!PositionAlignee(serialisateur.get(), mode, decalage))
    RefuserDescription(Format(LoadResString(ParametresService_RS_Alignement_D), {decalage}));
  FNom = std::move(nom);
  FNomComplet = std::move(nomComplet);
  FDecalage = decalage;
  FDecalagePair = decalage;
  FMode = mode;
  FSerialisateur = std::move(serialisateur);
}

void TInfoParametreServiceInvocable::DecrireType(IFormatter* formatter, TClasseFormat format) {
  EcrireBlocTexte(formatter, QStringLiteral("Classe"), QStringLiteral("TInfoParametreServiceInvocable"));
  EcrireBlocTexte(formatter, QStringLiteral("Nom"), FNom);
  // Modes 1 and 3 produce no Mode block. Of the others, 5 gives CONST, 7 gives VAR, and 0, 2 and 6
  // give OUT.
  if (FMode != 1 && FMode != 3) {
    const QString mode = (FMode & MP_Entree) == 0   ? QStringLiteral("OUT")
                         : (FMode & MP_Sortie) != 0 ? QStringLiteral("VAR")
                                                    : QStringLiteral("CONST");
    EcrireBlocTexte(formatter, QStringLiteral("Mode"), mode);
  }
  EcrireBloc(formatter, QStringLiteral("Serialisateur"), [&] {
    // A serialiser without trace support leaves the Serialisateur block empty.
    if (const auto trace = Interroger<IFSTraceInfoInvocation>(FSerialisateur)) trace->DecrireType(formatter, format);
  });
}

// --- TListeInfoParametresServiceInvocable ---

TListeInfoParametresServiceInvocable::TListeInfoParametresServiceInvocable() : TObjetInterfacable(false) {}

TListeInfoParametresServiceInvocable::~TListeInfoParametresServiceInvocable() {
  for (TInfoParametreServiceInvocable* info : FItems) info->Free();
}

void TListeInfoParametresServiceInvocable::Redimensionner(int32_t nombre) {
  // A negative count is treated as zero and empties the list.
  if (nombre < 0) nombre = 0;
  while (Nombre() > nombre) {
    FItems.back()->Free();
    FItems.pop_back();
  }
  while (Nombre() < nombre) FItems.push_back(Creer<TInfoParametreServiceInvocable>());
}

// The pointer must be non-null and not already in the list, because the destructor calls Free on
// each entry.
void TListeInfoParametresServiceInvocable::Ajouter(TInfoParametreServiceInvocable* info) { FItems.push_back(info); }

// Only the head is matched here; the rest goes to the serialiser. "Client.Adresse.Ville" looks for
// "Client", then asks it for "Adresse.Ville". The first matching head decides, even if its
// sub-parameter is not found.
TInfoParametreServiceInvocable* TListeInfoParametresServiceInvocable::ParametreParNom(const QString& nom) const {
  const qsizetype point = nom.indexOf(u'.');
  const QString tete = point < 0 ? nom : nom.left(point);
  for (TInfoParametreServiceInvocable* info : FItems) {
    if (QString::compare(info->Nom(), tete, Qt::CaseInsensitive) != 0) continue;
    return point < 0 ? info : info->SousParametre(nom.mid(point + 1));
  }
  return nullptr;
}

void TListeInfoParametresServiceInvocable::EnregistrerParametres(TInfosParametresParNomComplet& registre) {
  for (TInfoParametreServiceInvocable* info : FItems) info->EnregistrerParametres(registre);
}

void TListeInfoParametresServiceInvocable::Serialiser(IFormatter* formatter, TClasseFormat format) {
  formatter->EcrireInteger(Nombre());
  for (TInfoParametreServiceInvocable* info : FItems) info->Serialiser(formatter, format);
}

void TListeInfoParametresServiceInvocable::Deserialiser(IFormatter* formatter, TClasseFormat format) {
  int32_t nombre = 0;
  formatter->LireInteger(nombre);
  const int64_t restants = OctetsRestantsFlux(formatter);
  // Bounding the count by the bytes left stops a short stream from claiming a long list. At 17
  // bytes minimum per description, 10 descriptions need at least 170 bytes. The constant is
  // 64-bit, so the product does not overflow.
  if (nombre < 0 || nombre > TailleMaxTrameAppel || (restants >= 0 && nombre * TailleMinDescription > restants))
    RefuserDescription(Format(LoadResString(ParametresService_RS_Nombre_D), {nombre}));
  // Old descriptions are dropped only once the count is accepted; a refused count leaves the list
  // intact.
  Redimensionner(0);
  for (int32_t i = 0; i < nombre; ++i) {
    auto* info = Creer<TInfoParametreServiceInvocable>();
    // Added before it is read, so that the list already owns it if Deserialiser throws. The list
    // then keeps the entries read so far plus this unread one.
    FItems.push_back(info);
    info->Deserialiser(formatter, format);
  }
}

void TListeInfoParametresServiceInvocable::DecrireType(IFormatter* formatter, TClasseFormat format) {
  for (TInfoParametreServiceInvocable* info : FItems)
    EcrireBloc(formatter, QStringLiteral("Parametre"), [&] { info->DecrireType(formatter, format); });
}

// --- TGestionnaireConteneurs ---

TGestionnaireConteneurs::~TGestionnaireConteneurs() {
  // Values still held are emptied (texts and arrays freed; objects left to their owners).
  for (auto it = FConteneurs.rbegin(); it != FConteneurs.rend(); ++it) {
    // An exception must not leave a destructor, and one container that fails to empty must not
    // prevent the rest from being emptied.
    try {
      it->first->LibererConteneur(it->second.get(), false);
    } catch (const Exception&) {
    }
  }
  while (!FConteneurs.empty()) FConteneurs.pop_back();
}

TConteneurParametre* TGestionnaireConteneurs::GetOrCreate(TInfoParametreServiceInvocable* infoParametre) {
  // Keyed by the description's address, not its name: two descriptions with equal names get
  // separate containers.
  if (auto it = FParInfo.find(infoParametre); it != FParInfo.end()) return it->second;
  std::unique_ptr<TConteneurParametre> conteneur = infoParametre->CreerConteneur(*this);
  TConteneurParametre* resultat = conteneur.get();
  // FConteneurs owns the container while FParInfo only borrows it. The raw pointer stays valid
  // when the vector grows, because only the unique_ptr moves.
  FConteneurs.emplace_back(infoParametre, std::move(conteneur));
  FParInfo.emplace(infoParametre, resultat);
  return resultat;
}

// --- TInfosParametresParNomComplet ---

void TInfosParametresParNomComplet::EnregistrerParametre(TInfoParametreServiceInvocable* param) {
  // Checked before either collection changes, so the hash and the ordered list stay in step. Full
  // names are compared exactly, case included, unlike the heads in ParametreParNom.
  if (FParNom.contains(param->NomComplet()))
    throw EListError(Format(LoadResString(ParametresService_RS_NomEnDouble_S), {param->NomComplet()}));
  FParNom.insert(param->NomComplet(), param);
  FOrdre.push_back(param);
}

// --- TTrameVirtuelle ---

TTrameVirtuelle::TTrameVirtuelle(int32_t taille) : FOctets(qMax(0, taille), '\0') {}

void* TTrameVirtuelle::Zone(int32_t decalage, int32_t taille) {
  // The 64-bit sum cannot overflow. In a 12-byte frame, 4 bytes at offset 8 fit exactly, while 5
  // bytes there give null.
  if (decalage < 0 || taille < 0 || int64_t{decalage} + taille > FOctets.size()) return nullptr;
  return FOctets.data() + decalage;
}

// A handle is the address's index plus one, which keeps 0 free for null. Registering the same
// address again returns its first handle, and entries are never removed, so handles stay valid for
// the frame's lifetime.
uint32_t TTrameVirtuelle::Handle(void* adresse) {
  if (!adresse) return 0;
  for (size_t i = 0; i < FAdresses.size(); ++i)
    if (FAdresses[i] == adresse) return static_cast<uint32_t>(i + 1);
  FAdresses.push_back(adresse);
  return static_cast<uint32_t>(FAdresses.size());
}

void* TTrameVirtuelle::Adresse(uint32_t handle) const {
  // Valid handles run from 1 to the table's size, so this test also protects the subtraction
  // below.
  if (handle == 0 || handle > FAdresses.size()) return nullptr;
  return FAdresses[handle - 1];
}
