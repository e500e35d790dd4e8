#pragma once
// The base instantiator: creates the program's base, publishes it (one base at a time) and
// answers the base's personalisation questions while it opens, reads and closes.
//
// Bases are seen here as interfaces only: the persistent base asks its instantiator through
// IPersonnalisationNetBase. Publishing a base offers it through the interlocutor the concrete
// instantiator names: its proxy list registered there (when asked at creation) and a
// serialisation context of the base as the interlocutor's annex-data manager; withdrawing it
// undoes both.

#include <QList>

#include "bases/NetFichier.h"
#include "foundation/kernel/ObjetInterfacable.h"
#include "foundation/kernel/ResourceStrings.h"
#include "objectmodel/orders/IInterlocuteur.h"
#include "objectmodel/orders/ListeProxiesServicesInvocables.h"

KR_RESOURCESTRING(InstanciateurBase_RS_AucuneBasePubliee, "Aucune base n'est publiée");
KR_RESOURCESTRING(InstanciateurBase_RS_DeuxBases, "Impossible de publier deux bases");

class IInstanciateurBase : public virtual IInterface {
 public:
  KR_INTERFACE("{306B57BD-4EEB-472F-A0ED-86CC50A73444}");
  // Creates the program's base object and its tables.
  virtual void CreerBase(IInterface* parametre, IPtr<IInterface>& baseXi, IPtr<IInterface>& netBase) = 0;
  // The published base; raises "Aucune base n'est publiée" when none is.
  [[nodiscard]] virtual IInterface* GetBasePubliee() = 0;
  // Publishes `base`, or withdraws the publication with null.
  virtual void PublierBase(IInterface* base) = 0;
};

class IPersonnalisationNetBase : public virtual IInterface {
 public:
  KR_INTERFACE("{45DFB8A5-6756-4C53-9ECA-E6CB874A16B4}");
  virtual void BaseChargee(IInterface* base) = 0;
  // All the base's files were read: a base of kind 0 is published.
  virtual void DonneesLues(IInterface* base, int genreBase) = 0;
  // The base is closing or being recreated: its publication is withdrawn.
  virtual void BaseFermee(IInterface* base) = 0;
  virtual void AvantFermeture(IInterface* base) = 0;
  // The formatter classes of the base's files (none here).
  virtual void ListeFormatters(IPtr<IListeNetFormatterClass>& liste) = 0;
};

class TCustomInstanciateurBase : public TObjetInterfacable,
                                 public virtual IInstanciateurBase,
                                 public virtual IPersonnalisationNetBase {
 public:
  // `enregistrerProxies`: publishing registers the base's services with the interlocutor.
  explicit TCustomInstanciateurBase(bool enregistrerProxies) : FEnregistrerProxies(enregistrerProxies) {}
  KR_INTERFACES(TObjetInterfacable, IInstanciateurBase, IPersonnalisationNetBase)

  IInterface* GetBasePubliee() override;
  void PublierBase(IInterface* base) override;

  void BaseChargee(IInterface*) override {}
  void DonneesLues(IInterface* base, int genreBase) override;
  void BaseFermee(IInterface* base) override;
  void AvantFermeture(IInterface*) override {}
  void ListeFormatters(IPtr<IListeNetFormatterClass>& liste) override { liste = nullptr; }

  [[nodiscard]] bool EnregistrerProxies() const { return FEnregistrerProxies; }

 protected:
  // The interlocutor through which the base's services are offered; null when none.
  [[nodiscard]] virtual IInterlocuteur* GetInterlocuteurServices() = 0;
  // The base's list of service proxies (must outlive its publication); null when none.
  [[nodiscard]] virtual TListeProxiesServicesInvocables* ListeProxiesBase(IInterface* /*base*/) { return nullptr; }
  // The interlocutor's annex-data manager while the base is published: a manager over the
  // base's serialisation context (TGestionDonneesAnnexesBaseXi), through which a call's bytes
  // find the base's tables by name; null for a base without context.
  [[nodiscard]] virtual IPtr<IGestionDonneesAnnexes> CreerGestionDonneesAnnexes(IInterface* base);

 private:
  bool FEnregistrerProxies;
  IPtr<IInterface> FBasePubliee;
};

// Conversions of the older sequential user-base format: a fixed 3-character single-byte code
// and its text, and 32 raw bytes.
[[nodiscard]] QString CodeVersTexte(const char (&code)[3]);
[[nodiscard]] bool CodeEgalTexte(const char (&code)[3], const QString& texte);
[[nodiscard]] QByteArray Copier32Octets(const void* octets);
