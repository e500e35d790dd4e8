#pragma once
// Services the relay registers in the extension dictionary whose full implementation lives
// elsewhere (the window library) or is still to come: their GUIDs, and the small interfaces
// the relay's application object calls.

#include <QString>

#include "foundation/kernel/DictionnaireExtensions.h"
#include "foundation/kernel/Version.h"
#include "relay/I_AdministrationGestionPublication.h"

class IEcranPrincipalRelais;
class IEcranClient;
class IGestionClient;

// Registered under the GUIDs of the window library's interfaces (skin manager, form helper,
// image cache): relay/ does not include that library.
namespace GuidsRelais {
inline constexpr TGUID GestionSkin = GuidDe("{963E875E-9014-4F46-8E76-BC030FBE1F9A}");
inline constexpr TGUID MonsieurFiche = GuidDe("{DA2A1438-2E27-402D-9781-EA0A61FE00FE}");
inline constexpr TGUID GestionCacheImages = GuidDe("{61D38BE1-8361-4210-A72C-F5B20F6DD396}");
}  // namespace GuidsRelais

// The relay's connection state machine (TPersonnalisationRelais), its windows and the
// product's answers.
class IPersonnalisationRelais : public virtual IInterface {
 public:
  KR_INTERFACE("{86A45887-A2C6-4BC6-966C-ABA4E040828A}");
  virtual void AfficherAPropos() = 0;
  // The main window's title.
  [[nodiscard]] virtual QString TitreFenetre() = 0;
  // One step of the state machine on an idle turn; `termine` goes false when it acted.
  virtual void Avancer(bool& termine) = 0;
  // The windows (not owned; each must outlive its use or be replaced by null first).
  virtual void SetFenetrePrincipale(IEcranPrincipalRelais* fenetre) = 0;
  virtual void SetEcranClient(IEcranClient* ecran) = 0;
  virtual void LibererDialogueMotDePasse() = 0;
  [[nodiscard]] virtual int GetEtat() = 0;
  virtual void SetEtat(int etat) = 0;
  // The client module (not owned; replaced by null before the module goes).
  virtual void SetGestionClient(IGestionClient* gestionClient) = 0;
  // Reads, and writes, the client settings file.
  virtual void ChargerParametresClient(IGestionClient* gestionClient) = 0;
  virtual void SauverParametresClient(IGestionClient* gestionClient) = 0;
  // Whether the data server's version is acceptable; may run the automatic update, during
  // which `miseAJourEnCours` is true.
  [[nodiscard]] virtual bool VerifierVersionServeur(const TypeVersion& versionServeur, bool& miseAJourEnCours) = 0;
  // Waiting for a data server (state 1): moves to a connection when a reconnection is due.
  virtual void VerifierReconnexion() = 0;
};
[[nodiscard]] inline IPtr<IPersonnalisationRelais> GetPersonnalisationRelais() {
  return GetExtensionAs<IPersonnalisationRelais>();
}
