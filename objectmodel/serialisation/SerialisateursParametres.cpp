#include "objectmodel/serialisation/SerialisateursParametres.h"

#include <vector>

#include "foundation/text/KrFormat.h"

// --- TSerialisateurParametre ---

TSerialisateurParametre::TSerialisateurParametre(bool) : TObjetSerialisable(true) {}

void TSerialisateurParametre::LibererConteneur(TConteneurParametre* conteneur, bool liberer) {
  LibererValeur(conteneur->FAdresseValeur, liberer);
}

void TSerialisateurParametre::DecrireType(IFormatter* formatter, TClasseFormat) {
  EcrireBloc(formatter, QStringLiteral("Classe"), [&] { formatter->EcrireString(ClasseType().Nom()); });
}

bool ValeurEnPlace(ISerialisateurParametre* serialisateur) {
  auto* objet = dynamic_cast<TSerialisateurParametre*>(serialisateur);
  return dynamic_cast<TSerialisateurParametreRaw*>(objet) || dynamic_cast<TSerialisateurParametreRecord*>(objet) ||
         dynamic_cast<TSerialisateurParametreTableauTailleFixe*>(objet);
}

int32_t TailleSlotValeur(ISerialisateurParametre* serialisateur) {
  if (ValeurEnPlace(serialisateur)) return serialisateur->Taille();
  return dynamic_cast<TSerialisateurParametreTableauOuvert*>(serialisateur) ? 8 : 4;
}

int32_t AlignementValeur(ISerialisateurParametre* serialisateur) {
  auto* objet = dynamic_cast<TSerialisateurParametre*>(serialisateur);
  if (!objet || dynamic_cast<TSerialisateurParametreRaw*>(objet)) return 1;
  if (auto* record = dynamic_cast<TSerialisateurParametreRecord*>(objet)) return record->Alignement();
  if (auto* fixe = dynamic_cast<TSerialisateurParametreTableauTailleFixe*>(objet))
    return fixe->Element().Serialisateur() ? AlignementValeur(fixe->Element().Serialisateur().get()) : 1;
  return static_cast<int32_t>(alignof(void*));
}

// --- builder ---

namespace {

// The element parameter of an array: "Elements", full name prefix + ".Elements".
TInfoParametreServiceInvocable* ParametreElements(const QString& prefixe, IPtr<ISerialisateurParametre> s) {
  return ::Creer<TInfoParametreServiceInvocable>(QStringLiteral("Elements"), prefixe + QStringLiteral(".Elements"), 0,
                                            0, std::move(s));
}

IPtr<ISerialisateurParametre> CreerRecord(const QString& prefixe, PTypeInfo info, IInfosADeclarer* declarer) {
  struct TEntree {
    QString Nom;
    PTypeInfo Type;
    int32_t Decalage;
    int32_t Taille = 0;
  };
  std::vector<TEntree> entrees;
  for (const TChampInfo& champ : info->ListeChamps()) {
    if (!entrees.empty() && champ.Offset <= entrees.back().Decalage) {
      // The overlapping fields of a variant part: one untyped entry covers the rest.
      size_t i = 0;
      while (i < entrees.size() && entrees[i].Decalage < champ.Offset) ++i;
      entrees.resize(i);
      entrees.push_back({QStringLiteral("PartieVariable") + info->NomType(), nullptr, champ.Offset});
      break;
    }
    entrees.push_back({QString::fromLatin1(champ.Nom), champ.Type, champ.Offset});
  }
  // A record described without fields (enciphered logins and passwords) travels as its bytes:
  // a record of no entries would carry none of them.
  if (entrees.empty()) return TSerialisateurParametreRaw::Creer(static_cast<uint32_t>(info->Taille));
  for (size_t i = 0; i < entrees.size(); ++i)
    entrees[i].Taille = (i + 1 < entrees.size() ? entrees[i + 1].Decalage : info->Taille) - entrees[i].Decalage;
  auto* champs = Creer<TListeInfoParametresServiceInvocable>();
  for (const TEntree& e : entrees) {
    const QString nomComplet = prefixe + u'.' + e.Nom;
    IPtr<ISerialisateurParametre> s;
    if (e.Type) s = CreerSerialisateur(nomComplet, e.Type, declarer);
    if (!s) s = TSerialisateurParametreRaw::Creer(static_cast<uint32_t>(qMax(0, e.Taille)));
    champs->Ajouter(Creer<TInfoParametreServiceInvocable>(e.Nom, nomComplet, e.Decalage, 0, std::move(s)));
  }
  return TSerialisateurParametreRecord::Creer(static_cast<uint32_t>(info->Taille), champs);
}

uint32_t TailleFlottant(TFloatType genre) {
  switch (genre) {
    case TFloatType::ftSingle: return 4;
    case TFloatType::ftExtended: return 10;
    default: return 8;
  }
}

}  // namespace

IPtr<ISerialisateurParametre> CreerSerialisateur(const QString& prefixe, PTypeInfo info, IInfosADeclarer* declarer) {
  if (!info) return {};
  switch (info->Kind) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkChar:
    case TTypeKind::tkEnumeration:
    case TTypeKind::tkWChar:
      return TSerialisateurParametreRaw::Creer(static_cast<uint32_t>(info->Taille));
    case TTypeKind::tkFloat:
      return TSerialisateurParametreRaw::Creer(TailleFlottant(info->FloatType));
    case TTypeKind::tkSet:
      return TSerialisateurParametreRaw::Creer(
          static_cast<uint32_t>(info->TypeElement ? info->TypeElement->TailleEnsemble() : info->Taille));
    case TTypeKind::tkClass:
      if (declarer && info->Classe) declarer->AjouterClasse(info->Classe);
      return IPtr<ISerialisateurParametre>(Creer<TSerialisateurParametreObject>());
    case TTypeKind::tkWString:
      return IPtr<ISerialisateurParametre>(Creer<TSerialisateurParametreWideString>());
    case TTypeKind::tkUString:
      return IPtr<ISerialisateurParametre>(Creer<TSerialisateurParametreString>());
    case TTypeKind::tkArray: {
      IPtr<ISerialisateurParametre> element;
      if (info->TypeElement) element = CreerSerialisateur(prefixe + QStringLiteral(".Elements"), info->TypeElement, declarer);
      if (!element || info->NombreElements <= 0)
        return TSerialisateurParametreRaw::Creer(static_cast<uint32_t>(info->Taille));
      return TSerialisateurParametreTableauTailleFixe::Creer(ParametreElements(prefixe, std::move(element)),
                                                             info->NombreElements);
    }
    case TTypeKind::tkRecord:
      return CreerRecord(prefixe, info, declarer);
    case TTypeKind::tkInterface:
      return TSerialisateurParametreInterface::Creer(info->Guid);
    case TTypeKind::tkInt64:
      return TSerialisateurParametreRaw::Creer(8);
    case TTypeKind::tkDynArray: {
      // The program's dynamic arrays are C++ containers (std::vector, QList) of described
      // elements.
      IPtr<ISerialisateurParametre> element;
      if (info->TypeElement) element = CreerSerialisateur(prefixe + QStringLiteral(".Elements"), info->TypeElement, declarer);
      if (!element || element->Taille() != info->TypeElement->Taille) return {};
      return TSerialisateurParametreTableauDynamique::Creer(ParametreElements(prefixe, std::move(element)), info);
    }
    default:
      // No serialiser for short or ANSI strings, variants, methods, class references,
      // pointers, procedures.
      return {};
  }
}

IPtr<ISerialisateurParametre> CreerSerialisateurTableauOuvert(const QString& prefixe, PTypeInfo element,
                                                              IInfosADeclarer* declarer) {
  IPtr<ISerialisateurParametre> s = CreerSerialisateur(prefixe + QStringLiteral(".Elements"), element, declarer);
  if (!s) return {};
  return TSerialisateurParametreTableauOuvert::Creer(ParametreElements(prefixe, std::move(s)));
}

void EnregistrerSerialisateursParametres() {
  TSerialisateurParametreRaw::DeclarerMetaInfoClasse();
  TSerialisateurParametreString::DeclarerMetaInfoClasse();
  TSerialisateurParametreWideString::DeclarerMetaInfoClasse();
  TSerialisateurParametreInterface::DeclarerMetaInfoClasse();
  TSerialisateurParametreObject::DeclarerMetaInfoClasse();
  TSerialisateurParametreRecord::DeclarerMetaInfoClasse();
  TSerialisateurParametreTableauDynamique::DeclarerMetaInfoClasse();
  TSerialisateurParametreTableauOuvert::DeclarerMetaInfoClasse();
  TSerialisateurParametreTableauTailleFixe::DeclarerMetaInfoClasse();
}
