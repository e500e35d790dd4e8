#pragma once
// Services the relay registers in the extension dictionary whose full implementation lives
// elsewhere (the window library) or is still to come: their GUIDs, and the small interfaces
// the relay's application object calls.

#include <QString>

#include "foundation/kernel/DictionnaireExtensions.h"
#include "relay/I_AdministrationGestionPublication.h"

class IEcranPrincipalRelais;
class IEcranClient;

// Registered under the GUIDs of the window library's interfaces (skin manager, form helper,
// image cache): relay/ does not include that library.
namespace GuidsRelais {
inline constexpr TGUID GestionSkin = GuidDe("{963E875E-9014-4F46-8E76-BC030FBE1F9A}");
inline constexpr TGUID MonsieurFiche = GuidDe("{DA2A1438-2E27-402D-9781-EA0A61FE00FE}");
inline constexpr TGUID GestionCacheImages = GuidDe("{61D38BE1-8361-4210-A72C-F5B20F6DD396}");
}  // namespace GuidsRelais

// The relay's connection state machine and its windows.
class IPersonnalisationRelais : public virtual IInterface {
 public:
  KR_INTERFACE("{86A45887-A2C6-4BC6-966C-ABA4E040828A}");
  [[nodiscard]] virtual int GetEtat() = 0;
  virtual void SetEtat(int etat) = 0;
  virtual void SetFenetrePrincipale(IEcranPrincipalRelais* fenetre) = 0;
  virtual void SetEcranClient(IEcranClient* ecran) = 0;
  virtual void SetGestionClient(const IPtr<IInterface>& gestionClient) = 0;
  // Reads the client settings file.
  virtual void ChargerParametresClient(const IPtr<IInterface>& gestionClient) = 0;
  virtual void LibererDialogueMotDePasse() = 0;
  // One idle turn of the state machine.
  virtual void Avancer() = 0;
};
[[nodiscard]] inline IPtr<IPersonnalisationRelais> GetPersonnalisationRelais() {
  return GetExtensionAs<IPersonnalisationRelais>();
}
