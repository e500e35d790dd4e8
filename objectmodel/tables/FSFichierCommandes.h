#pragma once
// The formats in which modification commands are written into, and read from, the commands
// part of a base file. TFSFichierCommandes is the current one; the two older layouts can
// still be read, never written ("L'écriture dans un ancien format n'est pas supportée").
// An object that does not answer the format's interface is handled as by TFSComplet.

#include "foundation/kernel/ResourceStrings.h"
#include "objectmodel/serialisation/ObjetSerialisable.h"

KR_RESOURCESTRING(FSFichierCommandes_RS_EcritureAncienFormat,
                  "L'écriture dans un ancien format n'est pas supportée");

class IFSFichierCommandes : public virtual IInterface {
 public:
  KR_INTERFACE("{E6ADD6D5-013E-48E1-A802-9EACCB18B426}");
  virtual void Serialiser(IFormatter* formatter, TClasseFormat format) = 0;
  virtual void Deserialiser(IFormatter* formatter, TClasseFormat format) = 0;
};

class IFSFichierCommandesPlusFormat : public virtual IInterface {
 public:
  KR_INTERFACE("{0AC4070A-43C5-4752-BCAE-F31F25003DDD}");
  virtual void Deserialiser(IFormatter* formatter, TClasseFormat format) = 0;
};

class IFSFichierCommandesAvantArticleNetXiSerialise : public virtual IInterface {
 public:
  KR_INTERFACE("{7200DF01-7484-4F81-9318-53C7E8302601}");
  virtual void Deserialiser(IFormatter* formatter, TClasseFormat format) = 0;
};

class TFSFichierCommandes : public TFSComplet {
 public:
  static const TFSFichierCommandes& Classe();
  void Serialiser(IInterface* objet, IFormatter* formatter) const override;
  void Deserialiser(IInterface* objet, IFormatter* formatter) const override;

 protected:
  TFSFichierCommandes(const char* nom, const TClasse* parent) : TFSComplet(nom, parent) {}
  ~TFSFichierCommandes() = default;
};

class TFSFichierCommandesPlusFormat : public TFSFichierCommandes {
 public:
  static const TFSFichierCommandesPlusFormat& Classe();
  // Raises: the old formats are read only.
  void Serialiser(IInterface* objet, IFormatter* formatter) const override;
  void Deserialiser(IInterface* objet, IFormatter* formatter) const override;

 protected:
  using TFSFichierCommandes::TFSFichierCommandes;
  ~TFSFichierCommandesPlusFormat() = default;
};

class TFSFichierCommandesAvantArticleNetXiSerialise : public TFSFichierCommandes {
 public:
  static const TFSFichierCommandesAvantArticleNetXiSerialise& Classe();
  // Raises: the old formats are read only.
  void Serialiser(IInterface* objet, IFormatter* formatter) const override;
  void Deserialiser(IInterface* objet, IFormatter* formatter) const override;

 protected:
  using TFSFichierCommandes::TFSFichierCommandes;
  ~TFSFichierCommandesAvantArticleNetXiSerialise() = default;
};

// Declares the meta-information of the three formats, so that they can be named.
void EnregistrerFSFichierCommandes();
