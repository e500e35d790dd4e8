#pragma once
// Builds a Qt binary resource file (".rcc", the form of a language module) in memory, as Qt's
// resource compiler lays it out: header, data, names, then the tree, every directory's children
// contiguous and sorted by the hash of their names.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QtEndian>
#include <map>
#include <memory>
#include <vector>

struct TOptionsModuleRcc {
  int Version = 3;          // 1 to 3
  bool Compresser = false;  // every file compressed with zlib (qCompress)
};

// The hash of a resource name, as Qt's resource lookup computes it.
inline quint32 HachageNomRcc(const QString& nom) {
  quint32 h = 0;
  for (const QChar c : nom) {
    h = (h << 4) + c.unicode();
    h ^= (h & 0xf0000000) >> 23;
    h &= 0x0fffffff;
  }
  return h;
}

// AFichiers: paths ("RCDATA/CHAINES") and their bytes.
inline QByteArray ConstruireModuleRcc(const QMap<QString, QByteArray>& AFichiers, TOptionsModuleRcc AOptions = {}) {
  struct TNoeud {
    QString Nom;
    bool Repertoire = true;
    QByteArray Donnees;
    std::map<QString, std::unique_ptr<TNoeud>> Enfants;
  };
  TNoeud racine;
  for (auto it = AFichiers.begin(); it != AFichiers.end(); ++it) {
    TNoeud* n = &racine;
    const QStringList parties = it.key().split(u'/', Qt::SkipEmptyParts);
    for (qsizetype k = 0; k < parties.size(); ++k) {
      auto& enfant = n->Enfants[parties[k]];
      if (!enfant) {
        enfant = std::make_unique<TNoeud>();
        enfant->Nom = parties[k];
      }
      n = enfant.get();
    }
    n->Repertoire = false;
    n->Donnees = it.value();
  }
  // Breadth first: each directory's children get consecutive indexes, sorted by hash.
  std::vector<TNoeud*> ordre{&racine};
  std::map<TNoeud*, int> premierEnfant;
  for (std::size_t k = 0; k < ordre.size(); ++k) {
    TNoeud* n = ordre[k];
    if (!n->Repertoire) continue;
    std::vector<TNoeud*> enfants;
    for (auto& [nom, e] : n->Enfants) enfants.push_back(e.get());
    std::stable_sort(enfants.begin(), enfants.end(),
                     [](TNoeud* a, TNoeud* b) { return HachageNomRcc(a->Nom) < HachageNomRcc(b->Nom); });
    premierEnfant[n] = static_cast<int>(ordre.size());
    ordre.insert(ordre.end(), enfants.begin(), enfants.end());
  }
  const auto ajouter32 = [](QByteArray& b, quint32 v) {
    char t[4];
    qToBigEndian(v, t);
    b.append(t, 4);
  };
  const auto ajouter16 = [](QByteArray& b, quint16 v) {
    char t[2];
    qToBigEndian(v, t);
    b.append(t, 2);
  };
  QByteArray donnees, noms, arbre;
  std::map<TNoeud*, quint32> positionNom, positionDonnees;
  for (TNoeud* n : ordre) {
    positionNom[n] = static_cast<quint32>(noms.size());
    ajouter16(noms, static_cast<quint16>(n->Nom.size()));
    ajouter32(noms, HachageNomRcc(n->Nom));
    for (const QChar c : n->Nom) ajouter16(noms, c.unicode());
    if (!n->Repertoire) {
      positionDonnees[n] = static_cast<quint32>(donnees.size());
      const QByteArray contenu = AOptions.Compresser ? qCompress(n->Donnees) : n->Donnees;
      ajouter32(donnees, static_cast<quint32>(contenu.size()));
      donnees += contenu;
    }
  }
  for (TNoeud* n : ordre) {
    ajouter32(arbre, positionNom[n]);
    if (n->Repertoire) {
      ajouter16(arbre, 0x02);
      ajouter32(arbre, static_cast<quint32>(n->Enfants.size()));
      ajouter32(arbre, static_cast<quint32>(premierEnfant[n]));
    } else {
      ajouter16(arbre, AOptions.Compresser ? 0x01 : 0x00);
      ajouter16(arbre, 0);  // any territory
      ajouter16(arbre, 1);  // the C locale
      ajouter32(arbre, positionDonnees[n]);
    }
    if (AOptions.Version >= 2) arbre.append(8, '\0');  // last modification
  }
  const quint32 entete = AOptions.Version >= 3 ? 24 : 20;
  QByteArray r("qres");
  ajouter32(r, static_cast<quint32>(AOptions.Version));
  ajouter32(r, entete + static_cast<quint32>(donnees.size() + noms.size()));  // tree
  ajouter32(r, entete);                                                       // data
  ajouter32(r, entete + static_cast<quint32>(donnees.size()));                // names
  if (AOptions.Version >= 3) ajouter32(r, AOptions.Compresser ? 0x01 : 0x00);
  return r + donnees + noms + arbre;
}

// A language module whose "CHAINES" is the text.
inline QByteArray ModuleAvecChaines(const QByteArray& AChaines, TOptionsModuleRcc AOptions = {}) {
  return ConstruireModuleRcc({{QStringLiteral("RCDATA/CHAINES"), AChaines}}, AOptions);
}
