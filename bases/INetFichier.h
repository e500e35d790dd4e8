#pragma once
// What a base file and its formatter ask of the objects around them: the base that owns the
// file, the network data stored in it, and the parameters block of a base's main file.
//
// The base and its network data objects are reached through these small interfaces only, so
// that the file layer does not depend on how a base holds its tables; the transactional base
// (TNetBaseTrans) answers IBaseNetFichier for its files.

#include <QString>

#include "foundation/kernel/IResultat.h"
#include "foundation/kernel/Interfaces.h"
#include "foundation/kernel/Version.h"
#include "objectmodel/serialisation/IContexteSerialisation.h"

class IFormatter;

// A network data object (a table) stored in a base file as one table block.
class IDonneeNetFichier : public virtual IInterface {
 public:
  KR_INTERFACE("{B6C2D126-0ACF-4539-900C-9439EF184E80}");
  [[nodiscard]] virtual QString NomDonnee() = 0;
  // The class name written in the block's header.
  [[nodiscard]] virtual QString NomClasseDonnee() = 0;
  // The version of the program that declared the data object.
  [[nodiscard]] virtual TypeVersion VersionDonnee() = 0;
  // Writes / reads the block's content in the complete format; a refused content is answered
  // as an error result (null on success), other failures raise.
  [[nodiscard]] virtual IPtr<IResultat> EcrireDonnee(IFormatter* formatter) = 0;
  [[nodiscard]] virtual IPtr<IResultat> LireDonnee(IFormatter* formatter) = 0;
};

// The base a file belongs to.
class IBaseNetFichier : public virtual IInterface {
 public:
  KR_INTERFACE("{86A85862-9F4E-4A7E-8E1E-3C53869E3886}");
  [[nodiscard]] virtual QString IdentifiantBase() = 0;
  // The program's version of the base, written in every file header.
  [[nodiscard]] virtual TypeVersion VersionProgramme() = 0;
  // The version of the base as last read (the program's version for a new base).
  [[nodiscard]] virtual TypeVersion VersionCourante() = 0;
  // A file header was read: its version becomes the base's current version.
  virtual void DefinirVersionLue(const TypeVersion& version) = 0;
  // A file header with a base header was read: the base identifier it holds.
  virtual void DefinirIdentifiantLu(const QString&) {}
  // Network data objects registered in the base (written in the base header).
  [[nodiscard]] virtual int NombreNetDonnees() = 0;
  // The table stored under that name in a file (after the base's name translation); null
  // when the base no longer knows it.
  [[nodiscard]] virtual IDonneeNetFichier* NetDonneeParNom(const QString& nom) = 0;
  // Replays a modification command read from the file.
  virtual void ExecuterCommande(IInterface* commande) = 0;
  // The main file was read with a formatter class of that format version.
  virtual void DefinirVersionFormat(int) {}
  // The context the file's formatters carry (the commands read find their targets there);
  // none here.
  [[nodiscard]] virtual IPtr<IContexteSerialisation> ContexteSerialisation() { return {}; }
};

// A base file's base.
class INetFichierBase : public virtual IInterface {
 public:
  KR_INTERFACE("{FE3692F4-873F-4890-B9DD-C769F0406039}");
  [[nodiscard]] virtual IBaseNetFichier* GetNetBase() = 0;
};

// The parameters block of a base's main file.
class INetFichierParametres : public virtual IInterface {
 public:
  KR_INTERFACE("{EE19988F-15C3-4D67-8451-A5210A45EBE6}");
  virtual void EcrireParametres(IFormatter* formatter) = 0;
  virtual void LireParametres(IFormatter* formatter) = 0;
};
