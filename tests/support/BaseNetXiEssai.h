#pragma once
// A base of tables for the persistent-base tests: two client/server tables of one record
// (ident, Nom, Age; "Essais" with a unique name index), and a single-file base over it with
// its network tables declared ("Essais" of version 2.1 unless another is given).

#include <QString>
#include <QStringList>
#include <memory>

#include "bases/NetBaseMonoFichier.h"
#include "objectmodel/tables/XiType.h"

struct TFicheEssai {
  uint32_t ident = 0;
  QString Nom;
  int32_t Age = 0;
};
KR_TYPEINFO_RECORD(TFicheEssai, KR_CHAMP(TFicheEssai, ident), KR_CHAMP(TFicheEssai, Nom), KR_CHAMP(TFicheEssai, Age))

class TXiEssai : public XiType::TXiClientServeur<TFicheEssai> {
 public:
  XiType::TIndexComparaison<TFicheEssai>* ParNom = CreerIndex(true, {QStringLiteral("Nom")});
};
class TXiAutre : public XiType::TXiClientServeur<TFicheEssai> {};

class TBaseXiEssai : public TBaseXi {
 public:
  TXiEssai* Essais = nullptr;
  TXiAutre* Autres = nullptr;

 protected:
  void CreerTables() override {
    Essais = AjouterTable<TXiEssai>();
    Autres = AjouterTable<TXiAutre>();
  }
};

class TListeGeneriqueEssai : public TListeNetFormatterClass {
 protected:
  void Remplir(const TClasseNetFormatter*& ecriture, std::vector<const TClasseNetFormatter*>& lecture) override {
    lecture = {&TNetDatabaseFormatter::ClasseNet()};
    ecriture = lecture.front();
  }
};

inline const TypeVersion KVersionEssai = TypeVersion::Creer({2, 1, 0, 5}, QStringLiteral("Essai"));

// A single-file base of class B over its own base of tables, its "Essais" table declared (and
// "Autres" when asked).
template <class B = TNetBaseMonoFichier>
struct TBaseEssaiDe {
  explicit TBaseEssaiDe(const QString& nom, bool avecAutres = false, const QList<uint8_t>& versionEssais = {2, 1})
      : Xi(TBaseXi::Creer<TBaseXiEssai>()) {
    Base = ::Creer<B>(0, IPtr<IListeNetFormatterClass>(::Creer<TListeGeneriqueEssai>()), nom, QStringLiteral(".base"),
                      Xi.get());
    Base->SetVersionProgramme(KVersionEssai);
    Table = Base->DeclarerTable(Xi->Essais, versionEssais, QStringLiteral("Essais"));
    if (avecAutres) Autres = Base->DeclarerTable(Xi->Autres, {2, 1}, QStringLiteral("Autres"));
  }
  ~TBaseEssaiDe() { Base->Free(); }
  TBaseEssaiDe(const TBaseEssaiDe&) = delete;
  TBaseEssaiDe& operator=(const TBaseEssaiDe&) = delete;

  // Through the persistence delegate, as the program changes a table.
  uint32_t Creer(const QString& nom, int32_t age) {
    TFicheEssai f{0, nom, age};
    return Xi->Essais->GetPersistance()->Creer(&f);
  }
  // "ident:Nom:Age" of every article, in ident order.
  [[nodiscard]] QStringList Contenu() const {
    QStringList r;
    for (const uint32_t n : Xi->Essais->ListeNumerosParIdent()) {
      const TFicheEssai& f = Xi->Essais->LireArticleExistant(n);
      r.append(QStringLiteral("%1:%2:%3").arg(f.ident).arg(f.Nom).arg(f.Age));
    }
    return r;
  }

  std::unique_ptr<TBaseXiEssai> Xi;
  B* Base = nullptr;
  TNetXiMonoFichier* Table = nullptr;
  TNetXiMonoFichier* Autres = nullptr;
};
using TBaseEssai = TBaseEssaiDe<>;

// The texts of a result and of its descendants, joined with "|".
inline QString TextesResultat(const IPtr<IResultat>& r) {
  if (!r) return {};
  QStringList t{r->GetTexte()};
  for (const IPtr<IResultat>& e : r->GetTousLesResultats()) t.append(e->GetTexte());
  return t.join(u'|');
}
