#pragma once
// A base and tables of test for the base-file layer (header only: the fuzz targets use them).
//
// TTableFausse stores texts as articles: UInt32 ident counter, UInt32 count, then per
// article the "ArTi" canary and the text. TCommandeFausse is a serialisable command carrying
// a text; replaying it on TBaseFausse appends its text to Executees.

#include <QBuffer>
#include <QHash>
#include <QString>
#include <QStringList>

#include "bases/FormatFichierBase.h"
#include "bases/INetFichier.h"
#include "bases/NetDatabaseFormatter.h"
#include "foundation/kernel/ObjetInterfacable.h"
#include "objectmodel/tables/CommandeModification.h"
#include "objectmodel/values/Erreur.h"
#include "objectmodel/serialisation/Formatter.h"
#include "objectmodel/serialisation/ObjetSerialisable.h"

class TTableFausse : public TObjetInterfacable, public virtual IDonneeNetFichier {
 public:
  explicit TTableFausse(QString nom, QStringList articles = {})
      : TObjetInterfacable(false), Nom(std::move(nom)), Articles(std::move(articles)) {}
  KR_INTERFACES(TObjetInterfacable, IDonneeNetFichier)

  QString Nom;
  QStringList Articles;
  uint32_t Compteur = 7;
  bool RefuserEcriture = false;
  // Articles read at most (a hostile count is not allocated for).
  static constexpr uint32_t ArticlesMax = 1u << 16;

  QString NomDonnee() override { return Nom; }
  QString NomClasseDonnee() override { return QStringLiteral("TTableFausse"); }
  TypeVersion Version = TypeVersion::Creer({2, 1, 0});
  TypeVersion VersionDonnee() override { return Version; }
  IPtr<IResultat> EcrireDonnee(IFormatter* f) override {
    if (RefuserEcriture) return IPtr<IResultat>(Creer<TErreur>(QStringLiteral("refus de ") + Nom));
    f->EcrireLongWord(Compteur);
    f->EcrireLongWord(static_cast<uint32_t>(Articles.size()));
    for (const QString& a : Articles) {
      f->EcrireLongWord(FormatFichierBase::CanariArticle);
      f->EcrireString(a);
    }
    return {};
  }
  IPtr<IResultat> LireDonnee(IFormatter* f) override {
    Articles.clear();
    uint32_t n = 0;
    if (f->LireLongWord(Compteur) == -1 || f->LireLongWord(n) == -1 || n > ArticlesMax) return Erreur();
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t canari = 0;
      QString texte;
      if (f->LireLongWord(canari) == -1) return Erreur();
      if (canari == FormatFichierBase::CanariArticleAnnule) continue;
      if (canari != FormatFichierBase::CanariArticle || f->LireString(texte) == -1) return Erreur();
      Articles.append(texte);
    }
    return {};
  }

 private:
  IPtr<IResultat> Erreur() { return IPtr<IResultat>(Creer<TErreur>(QStringLiteral("table abîmée ") + Nom)); }
};

// A modification command with no target, its text as its whole content.
class TCommandeFausse : public TCommandeModification {
  KR_SERIALIZABLE(TCommandeFausse, TCommandeModification)
 public:
  explicit TCommandeFausse(bool libererSurZero = true) : TCommandeModification(libererSurZero) {}
  explicit TCommandeFausse(QString texte) : TCommandeModification(true), Texte(std::move(texte)) {}
  QString Texte;
  void Serialiser(IFormatter* f, TClasseFormat) override { f->EcrireString(Texte); }
  void Deserialiser(IFormatter* f, TClasseFormat) override { f->LireString(Texte); }
  // A command of the file, as the base file holds it.
  static IPtr<IInterface> Nouvelle(const QString& texte) {
    return IPtr<IInterface>(static_cast<ICommandeModification*>(Creer<TCommandeFausse>(texte)));
  }
};

class TBaseFausse : public TObjetInterfacable, public virtual IBaseNetFichier {
 public:
  TBaseFausse() : TObjetInterfacable(false) {}
  KR_INTERFACES(TObjetInterfacable, IBaseNetFichier)

  QString Identifiant = QStringLiteral("BASE-ESSAI");
  TypeVersion Version = TypeVersion::Creer({2, 1, 0, 5}, QStringLiteral("Essai"));
  TypeVersion VersionLue;
  QHash<QString, IDonneeNetFichier*> Tables;
  int NombreDeclare = -1;  // -1: the tables' count
  QStringList Executees;

  void Ajouter(TTableFausse& table) { Tables.insert(table.Nom, &table); }

  QString IdentifiantBase() override { return Identifiant; }
  TypeVersion VersionProgramme() override { return Version; }
  TypeVersion VersionCourante() override { return VersionLue; }
  void DefinirVersionLue(const TypeVersion& version) override { VersionLue = version; }
  int NombreNetDonnees() override { return NombreDeclare >= 0 ? NombreDeclare : static_cast<int>(Tables.size()); }
  IDonneeNetFichier* NetDonneeParNom(const QString& nom) override { return Tables.value(nom); }
  void ExecuterCommande(IInterface* commande) override {
    if (auto* c = dynamic_cast<TCommandeFausse*>(commande)) Executees.append(c->Texte);
  }
};

// A parameters block holding one text.
class TParametresFaux : public TObjetInterfacable, public virtual INetFichierParametres {
 public:
  TParametresFaux() : TObjetInterfacable(false) {}
  KR_INTERFACES(TObjetInterfacable, INetFichierParametres)
  QString Texte = QStringLiteral("paramètres");
  void EcrireParametres(IFormatter* f) override { f->EcrireString(Texte); }
  void LireParametres(IFormatter* f) override { f->LireString(Texte); }
};

// The image of a base of two tables with their articles, and `commandes` command blocks.
inline QByteArray ImageBaseFausse(int commandes, bool format10 = false) {
  TCommandeFausse::DeclarerMetaInfoClasse();
  TBaseFausse base;
  TTableFausse eleves(QStringLiteral("Eleves"), {QStringLiteral("Ana"), QStringLiteral("Bo")});
  TTableFausse classes(QStringLiteral("Classes"), {QStringLiteral("6A")});
  base.Ajouter(eleves);
  base.Ajouter(classes);
  TParametresFaux parametres;
  const TContexteNetFichier contexte{QStringLiteral("essai.base"), &base, &parametres};
  QBuffer flux;
  flux.open(QIODevice::ReadWrite);
  {
    TNetDatabaseFormatter f(&flux, &contexte);
    f.EcrireEnteteFichier();
    (void)f.EcrireNetDonnee(&eleves);
    (void)f.EcrireNetDonnee(&classes);
    f.CorrigerNombreNetDonnees();
    for (int i = 1; i <= commandes; ++i) {
      (void)f.EcrireCommande(TCommandeFausse::Nouvelle(QStringLiteral("c%1").arg(i)).get());
    }
  }
  QByteArray image = flux.data();
  if (format10) {
    image = image.left(280) + image.mid(320);
    image[3] = 0;
  }
  return image;
}

