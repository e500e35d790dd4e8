#pragma once
// What the objects read from a base's service descriptions find in the formatter's
// serialisation context: the base of tables under the name "BaseXi" (an object answering
// IAccesBaseXi: a persistent base's context, TContexteSerialisationNetBase) and each network
// table under its own name (an object answering INetXi: TNetXi).
//
// A name the context holds with an object of another kind is an invalid cast (EInvalidCast);
// a name it does not hold, or a formatter without context, is a read error (EReadError).

#include <QString>

#include "foundation/kernel/Interfaces.h"
#include "foundation/kernel/ResourceStrings.h"
#include "objectmodel/serialisation/Formatter.h"

KR_RESOURCESTRING(ContexteBaseXi_RS_ObjetInconnu_S, "Le contexte de sérialisation ne connaît pas l'objet \"%s\".");

class TBaseXi;
class TXiClientServeur_;

// The name of the base of tables in a base's serialisation context.
inline const QString NomContexteBaseXi = QStringLiteral("BaseXi");

// The base of tables behind a context entry.
class IAccesBaseXi : public virtual IInterface {
 public:
  KR_INTERFACE("{5E0C7A41-2B9D-4F63-8C1E-7A4D2F90B316}");
  // Not owned; lives as long as its base.
  [[nodiscard]] virtual TBaseXi* BaseXi() = 0;
};

// A network table: the client/server table whose articles it stores, and the stored form of
// one article, field by field.
class INetXi : public virtual IInterface {
 public:
  KR_INTERFACE("{A3F1C8D2-6E47-4B09-9D35-1C8E2B7F4A60}");
  // Not owned.
  [[nodiscard]] virtual TXiClientServeur_* XiClientServeur() = 0;
  // Writes the fields of the record (of the table's record type) in the table's stored form;
  // a conversion that gives a result raises it.
  virtual void EcrireEnregistrement(const void* enregistrement, IFormatter* formatter) = 0;
  // Reads the fields back into the record; a conversion that gives a result raises it.
  virtual void LireEnregistrement(IFormatter* formatter, void* enregistrement) = 0;
};

// The base of tables of the formatter's context.
[[nodiscard]] TBaseXi* BaseXiDuContexte(IFormatter* formatter);
// The network table of that name in the formatter's context.
[[nodiscard]] IPtr<INetXi> NetXiDuContexte(IFormatter* formatter, const QString& nom);
// The name of a client/server table: the one its persistence delegate gives; empty without
// delegate.
[[nodiscard]] QString NomNetXi(TXiClientServeur_* table);
