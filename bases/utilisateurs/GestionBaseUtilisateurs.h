#pragma once
// The user-base manager TGestionBaseUtilisateurs: it owns the live user base (the tables and
// the persistent base) and offers it as IGestionBaseUtilisateurs and IGestionNetBaseUtilisateurs.
// The base is built by an instantiator (TInstanciateurBaseUTI and descendants); the
// initial-articles managers find the single server profile "MonoProfil", the supervisor
// "SPR", the guest "INV" and their assignments to the group "Administration", and have the
// data server create the missing ones through the base's remote services.
//
// Ownership: the manager is reference counted (free-on-zero) and frees its base at its end;
// the instantiator is held by reference. Main thread only.

#include <QString>
#include <functional>
#include <memory>

#include "bases/InstanciateurBase.h"
#include "bases/utilisateurs/I_GestionNetBaseUtilisateurs.h"
#include "bases/utilisateurs/NetBaseUtilisateurs.h"
#include "foundation/kernel/ResourceStrings.h"
#include "objectmodel/tables/ArticlesInitiaux.h"

KR_RESOURCESTRING(GestionBaseUtilisateurs_RS_LectureImpossible_S, "Lecture de la base utilisateurs %s impossible");
KR_RESOURCESTRING(GestionBaseUtilisateurs_RS_ErreurRelecture, "Erreur relecture fichier profils suite à remplacement");
KR_RESOURCESTRING(GestionBaseUtilisateurs_RS_LectureSeule_S, "Le fichier %s est en lecture seule.");
KR_RESOURCESTRING(GestionBaseUtilisateurs_RS_EnCoursUtilisation_S, "Le fichier %s est en cours d'utilisation.");
KR_RESOURCESTRING(GestionBaseUtilisateurs_RS_PasDeDroits_S,
                  "Vous ne possédez pas les droits permettant d'écrire le fichier %s");
KR_RESOURCESTRING(GestionBaseUtilisateurs_RS_Superviseur, "Superviseur");
KR_RESOURCESTRING(GestionBaseUtilisateurs_RS_Invite, "Invité");
KR_RESOURCESTRING(GestionBaseUtilisateurs_RS_Administration, "Administration");

// Without retry, raises EExceptionVerrouillageFichier naming the first file (without folder):
// read-only, in use, or not writable when it does not exist.
class TGestionnaireResultatVerrouillageFichierUTI : public TObjetInterfacable,
                                                    public virtual IGestionResultatVerrouillageFichier {
 public:
  TGestionnaireResultatVerrouillageFichierUTI() : TObjetInterfacable(true) {}
  KR_INTERFACES(TObjetInterfacable, IGestionResultatVerrouillageFichier)
  void TraiterEchecVerrouillage(IInterface* base, TypeModeOuvertureFichier acces, const QStringList& fichiers,
                                bool reessayer) override;
  void ChangementEtatBase(IInterface*, int) override {}
};

// The data server's services that create the initial articles of a base that lacks them; the
// number answered designates the new article in this base (0 when the call failed).
class IServiceUTIProfilServeur : public virtual IInterface {
 public:
  KR_INTERFACE("{3EFE287E-A0DB-49B0-AC54-F5AD6AF3D4C0}");
  virtual void CreerProfilServeur(const QString& nom, const QString& port, uint32_t& numero) = 0;
};
class IServiceUTIUtilisateur : public virtual IInterface {
 public:
  KR_INTERFACE("{962FC43B-DBEB-4C81-901F-C9CC16B65FCD}");
  virtual void CreerUtilisateur(const QString& nom, const TypeLoginCrypte& login, TypeGenreUtilisateur genre,
                                uint32_t& numero) = 0;
};
class IServiceUTIAffectationUtilisateur : public virtual IInterface {
 public:
  KR_INTERFACE("{C6BA8A4C-97B3-4F82-9057-4BC9C5B9449B}");
  virtual void CreerAffectationUtilisateur(uint32_t numeroProfil, uint32_t numeroUtilisateur, uint32_t numeroGroupe,
                                           uint32_t& numero) = 0;
};

// Initial-articles managers of the user base: operation 4 (CreerArticlesInitiaux) looks the
// articles up and, unless reloading, has the missing ones created by the data server.
class TGestionnaireArticlesInitiauxUTI : public TGestionnaireArticlesInitiaux {
 public:
  // `baseXi` and `netBase` must outlive the manager (they are the base it serves).
  TGestionnaireArticlesInitiauxUTI(TBaseXiUtilisateurs* baseXi, TNetBaseUtilisateurs* netBase)
      : FBaseXi(baseXi), FNetBase(netBase) {}
  // The profile of that name; when absent and not reloading, the profile service's answer.
  uint32_t ChercherOuCreerProfil(bool rechargement, const QString& nom, const QString& port);

 protected:
  // The base's remote service of that interface; null when none (the base has no service
  // list, or the service is not offered).
  template <class I>
  IPtr<I> ServiceDistant() {
    TListeProxiesServicesInvocables* liste = FNetBase ? FNetBase->ListeProxiesServices() : nullptr;
    if (!liste || !liste->ProxyRecense(I::IID)) return {};
    return Interroger<I>(liste->GetService(I::IID));
  }
  // The number the service answers through `appel` (service, out number); 0 without the
  // service or when the call fails.
  template <class I, class F>
  uint32_t CreerADistance(F&& appel) {
    uint32_t numero = 0;
    if (const IPtr<I> service = ServiceDistant<I>()) {
      try {
        appel(*service, numero);
      } catch (const std::exception&) {
        numero = 0;
      }
    }
    return numero;
  }
  TBaseXiUtilisateurs* FBaseXi;
  TNetBaseUtilisateurs* FNetBase;
};

class TGestionnaireProfilsServeursInitiaux : public TGestionnaireArticlesInitiauxUTI {
 public:
  using TGestionnaireArticlesInitiauxUTI::TGestionnaireArticlesInitiauxUTI;
};

// "MonoProfil", port "49500": its number becomes the profile table's NumeroMonoProfil.
class TGestionnaireProfilsServeursInitiauxMonoProfil : public TGestionnaireProfilsServeursInitiaux {
 public:
  using TGestionnaireProfilsServeursInitiaux::TGestionnaireProfilsServeursInitiaux;
  void CreerArticlesInitiaux(bool rechargement) override;
};

// The supervisor ("SPR", GU_SuperUtilisateur) and the guest ("INV", GU_Invite), found by genre:
// NumeroSuperviseur and NumeroInvite, both protected.
class TGestionnaireUtilisateursInitiaux : public TGestionnaireArticlesInitiauxUTI {
 public:
  using TGestionnaireArticlesInitiauxUTI::TGestionnaireArticlesInitiauxUTI;
  void CreerArticlesInitiaux(bool rechargement) override;
  uint32_t ChercherOuCreerUtilisateur(bool rechargement, const QString& nom, TypeGenreUtilisateur genre,
                                      const TypeLoginCrypte& login);
};

class TGestionnaireAffectationsUtilisateursInitiaux : public TGestionnaireArticlesInitiauxUTI {
 public:
  using TGestionnaireArticlesInitiauxUTI::TGestionnaireArticlesInitiauxUTI;
};

// The supervisor and the guest in the group "Administration" of the single profile.
class TGestionnaireAffectationsUtilisateursInitiauxMonoProfil : public TGestionnaireAffectationsUtilisateursInitiaux {
 public:
  using TGestionnaireAffectationsUtilisateursInitiaux::TGestionnaireAffectationsUtilisateursInitiaux;
  void CreerArticlesInitiaux(bool rechargement) override;
  uint32_t ChercherOuCreerAffectation(bool rechargement, uint32_t numeroProfil, uint32_t numeroGroupe,
                                      uint32_t numeroUtilisateur);
};

// Installs on the base, in this order, the managers of the single profile, of the supervisor
// and the guest, none for groups, and of their assignments.
void InstallerGestionnairesMonoProfil(TBaseXiUtilisateurs& baseXi, TNetBaseUtilisateurs& netBase);

// The user-base instantiator: builds the tables and the persistent base (its network tables
// created), and answers the ".profils" formatter classes.
class TInstanciateurBaseUTI : public TCustomInstanciateurBase {
 public:
  explicit TInstanciateurBaseUTI(uint8_t genreBase) : TCustomInstanciateurBase(false), FGenreBase(genreBase) {}

  // The user base is built typed, through InstancierBase: nothing here.
  void CreerBase(IInterface*, IPtr<IInterface>& baseXi, IPtr<IInterface>& netBase) override {
    baseXi = nullptr;
    netBase = nullptr;
  }
  void ListeFormatters(IPtr<IListeNetFormatterClass>& liste) override;

  // A new base (its persistent base ended with Free() before the tables go).
  void InstancierBase(bool temporaire, std::unique_ptr<TBaseXiUtilisateurs>& baseXi, TNetBaseUtilisateurs*& netBase);
  [[nodiscard]] uint8_t GenreBase() const { return FGenreBase; }

 protected:
  // Before the network tables are created: version, managers, options (nothing here).
  virtual void PreparerBase(bool /*temporaire*/, TBaseXiUtilisateurs& /*baseXi*/, TNetBaseUtilisateurs& /*netBase*/) {}
  IInterlocuteur* GetInterlocuteurServices() override { return nullptr; }

 private:
  uint8_t FGenreBase;
};

// A client's user base: its services are those of the interlocutor registered under 8, whose
// remote-service proxies a non-temporary base fetches when it first needs them.
class TInstanciateurBaseUTIClient : public TInstanciateurBaseUTI {
 public:
  using TInstanciateurBaseUTI::TInstanciateurBaseUTI;

 protected:
  void PreparerBase(bool temporaire, TBaseXiUtilisateurs& baseXi, TNetBaseUtilisateurs& netBase) override;
  IInterlocuteur* GetInterlocuteurServices() override;

 private:
  IPtr<IInterlocuteur> FInterlocuteur;
};

class TGestionBaseUtilisateurs : public TObjetInterfacable,
                                 public virtual IGestionBaseUtilisateurs,
                                 public virtual IGestionNetBaseUtilisateurs {
 public:
  // A non-empty file name is made absolute against the executable's folder.
  TGestionBaseUtilisateurs(const IPtr<TInstanciateurBaseUTI>& instanciateur, const QString& nomFichier);
  ~TGestionBaseUtilisateurs() override;
  KR_INTERFACES(TObjetInterfacable, IGestionBaseUtilisateurs, IGestionNetBaseUtilisateurs)

  TBaseXiUtilisateurs* BaseXi() override { return FBaseXi.get(); }
  TNetBaseUtilisateurs* NetBase() override { return FNetBase; }
  QString GetNomFichier() override { return FNomFichier; }
  void SetNomFichier(const QString& nom) override { FNomFichier = nom; }
  void CreerBase() override;
  void LibererBase() override;
  void CreerBaseTemporaire(std::unique_ptr<TBaseXiUtilisateurs>& baseXi, TNetBaseUtilisateurs*& netBase) override;
  bool Ouvrir(bool enregistrerApres) override;
  void EcrireDansFlux(QIODevice* flux, bool partiel) override;
  void LireDepuisFlux(QIODevice* flux, bool partiel) override;
  bool Remplacer(const QString& nom) override;
  bool Enregistrer() override;
  void FusionnerDepuisFlux(IBinaryFormatter* formatter) override;
  QIODevice* GetFluxFichier() override;

  // Opens the existing file with the given mode; on failure the message (the lock's, or
  // "Lecture de la base utilisateurs %s impossible") and false.
  bool OuvrirFichier(const QString& nom, TypeModeOuvertureFichier mode, QString& message);

 private:
  IPtr<TInstanciateurBaseUTI> FInstanciateur;
  QString FNomFichier;
  std::unique_ptr<TBaseXiUtilisateurs> FBaseXi;
  TNetBaseUtilisateurs* FNetBase = nullptr;
};
