#pragma once
// TCustomNetTable: the network data of every table that moves article by article: a network
// data object (name, owner, version, reading and writing in a base file) with its article half
// (options, article serialiser, container manager and value container, conversions between a
// container's value and an in-memory article; ArticlesNetTable.h).
//
// A concrete table calls InitialiserArticles(its class name) at the end of its constructor.

#include <QList>
#include <QString>

#include "objectmodel/tables/ArticlesNetTable.h"
#include "objectmodel/tables/NetDonnee.h"

class TCustomNetTable : public TCustomNetDonnee, public TArticlesNetTable {
  KR_OBJET_SERIALISABLE(TCustomNetTable, TCustomNetDonnee)

 public:
  // `owner`: the base (not owned, must outlive the table).
  TCustomNetTable(IInterface* owner, const QList<uint8_t>& version, const QString& nom)
      : TCustomNetDonnee(owner, nom) {
    DefinirVersion(version);
  }
};
