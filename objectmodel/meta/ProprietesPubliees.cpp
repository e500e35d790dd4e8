/*
 * Builds the descriptions of a class's published properties from the constant tables its
 * descriptors expose, and traces them as text. A list climbs from the class to its topmost
 * publishing ancestor, then walks back down, turning each declaration into an element through its
 * creator function and padding skipped positions with empty elements. The list frees its elements
 * when it is destroyed.
 */
#include "objectmodel/meta/ProprietesPubliees.h"

#include <vector>

#include "foundation/io/KrPath.h"

TProprietePubliee::TProprietePubliee() : TObjetInterfacable(false), FClasse(&ClasseTObject()) {}

TProprietePubliee::TProprietePubliee(const TClasseAvecProprietes* classeParente, bool stockee,
                                     const TClasse* classe, TTypeKind type, const QString& nomDuType,
                                     const QString& libelle)
    : TObjetInterfacable(false),
      FClasseParente(classeParente),
      FLibelle(libelle),
      FNomDuType(MajusculesParUnite(nomDuType)),
      FType(type),
      FClasse(classe ? classe : &ClasseTObject()),
      FStockee(stockee) {}

TProprietePubliee* TProprietePubliee::CreerDepuisPropriete(const TClasseAvecProprietes* classeParente,
                                                           const TDeclarationPropriete& propriete) {
  const TClasse* classe = nullptr;
  QString nomDuType = QString::fromLatin1(propriete.NomDuType ? propriete.NomDuType : "");
  if (propriete.Type == TTypeKind::tkClass && propriete.Classe) {
    classe = &propriete.Classe();
    // A class kind declared through ProprieteDe has a null type name; the class's own name stands
    // in, and the constructor puts it in capitals.
    if (!propriete.NomDuType) nomDuType = classe->Nom();
  }
  auto* resultat = Creer<TProprietePubliee>(classeParente, propriete.Stockee, classe, propriete.Type, nomDuType,
                                         QString::fromLatin1(propriete.Nom));
  // Without this function, MetaInfoClasse() falls back on the singleton lookup by class.
  if (classe) resultat->FMetaInfoClasse = propriete.MetaInfoClasse;
  return resultat;
}

IPtr<IMetaInfoClasse> TProprietePubliee::MetaInfoClasse() const {
  if (FMetaInfoClasse) return FMetaInfoClasse();
  return TSingletonMetaInfo::GetMetaInfoClasse(FClasse);
}

QString TProprietePubliee::TracerEntete(TCustomTraceur* traceur) {
  QString texte = Traceur::TracerAttribut(traceur, QStringLiteral("Libelle"), FLibelle) +
                  Traceur::TracerAttribut(traceur, QStringLiteral("NomDuType"), FNomDuType) +
                  Traceur::TracerAttribut(traceur, QStringLiteral("Type"), NomTypeKind(FType));
  // For other kinds FClasse is just the root object class, which says nothing about the property.
  if (FType == TTypeKind::tkClass)
    texte += Traceur::TracerAttribut(traceur, QStringLiteral("Classe"), FClasse->Nom());
  return texte;
}

QString TProprietePubliee::Tracer(bool complet, TCustomTraceur* traceur) {
  if (!GetTracageActif()) return {};
  return TracageObjets::TracerClasse(traceur, NomClasse(), [this, complet](TCustomTraceur* t) {
    return TracerEntete(t) + TracerDetail(complet, t);
  });
}

QString TProprietePubliee::Texte(TProprietePubliee* propriete) {
  return propriete ? propriete->TexteTrace() : QStringLiteral("NULL");
}

TListeProprietesPubliees::TListeProprietesPubliees(const TClasseAvecProprietes* classeParente,
                                                   TCreateurProprietePubliee classeElements)
    : FClasseParente(classeParente),
      FClasseElements(classeElements ? classeElements : &TProprietePubliee::CreerDepuisPropriete) {
  if (!FClasseParente) return;
  // Ancestors' properties first, then each class's in declaration order.
  std::vector<const TClasseAvecProprietes*> lignee;
  for (const TClasseAvecProprietes* c = FClasseParente; c; c = c->ClassePublianteParente())
    lignee.push_back(c);
  int64_t p = 0;
  for (auto it = lignee.rbegin(); it != lignee.rend(); ++it) {
    for (const TDeclarationPropriete& propriete : (*it)->ProprietesPropres()) {
      // p equals the list's size here and runs on from one class to the next. Numbers 0, 2 and
      // none give positions 0, 2 and 3, with an empty element at 1; "none" is the smallest
      // Integer, so it adds no padding. A number below p does not move back: the property takes
      // position p.
      for (; p < propriete.Numero; ++p)
        if (p >= FElements.size()) AjouterProprieteVide();
      if (p >= FElements.size()) FElements.append(FClasseElements(FClasseParente, propriete));
      ++p;
    }
  }
}

TListeProprietesPubliees::~TListeProprietesPubliees() {
  // TProprietePubliee passes false for free-on-zero to its base, so its objects need this explicit
  // Free.
  for (TProprietePubliee* e : FElements) e->Free();
}

TProprietePubliee* TListeProprietesPubliees::AjouterProprieteVide() {
  auto* vide = Creer<TProprietePubliee>();
  FElements.append(vide);
  return vide;
}
