#pragma once
// What the relay knows of the data server it logs in to: its address, TCP port and version,
// the two credential pairs the relay presents (enciphered fields, stored and returned whole),
// the bookkeeping of an automatic reconnection period, and whether the relay's publication
// is to be activated after the next login. Registered by the application object.

#include <QString>

#include "foundation/kernel/DictionnaireExtensions.h"
#include "foundation/kernel/Version.h"
#include "objectmodel/values/ChampsCryptes.h"

class IInformationsConnexion : public virtual IInterface {
 public:
  KR_INTERFACE("{520D4B9E-8ED5-41BF-B4BA-B8D53FADC4E8}");
  [[nodiscard]] virtual QString GetAdresse() = 0;
  virtual void SetAdresse(const QString& adresse) = 0;
  [[nodiscard]] virtual QString GetPort() = 0;
  virtual void SetPort(const QString& port) = 0;
  [[nodiscard]] virtual TypeVersion GetVersion() = 0;
  virtual void SetVersion(const TypeVersion& version) = 0;
  // The first pair (the guest) and the second (the supervisor or the identifier typed in).
  [[nodiscard]] virtual TypeLoginCrypte GetLogin() = 0;
  virtual void SetLogin(const TypeLoginCrypte& login) = 0;
  [[nodiscard]] virtual TypeLoginCrypte GetLoginEtendu() = 0;
  virtual void SetLoginEtendu(const TypeLoginCrypte& login) = 0;
  [[nodiscard]] virtual TypeMotDePasseCrypte GetMotDePasse() = 0;
  virtual void SetMotDePasse(const TypeMotDePasseCrypte& motDePasse) = 0;
  [[nodiscard]] virtual TypeMotDePasseCrypte GetMotDePasseEtendu() = 0;
  virtual void SetMotDePasseEtendu(const TypeMotDePasseCrypte& motDePasse) = 0;
  // Whether an automatic reconnection period is open.
  [[nodiscard]] virtual bool GetConnecte() = 0;
  // True opens a period now (and asks for the publication after the next login); false
  // closes it.
  virtual void SetConnecte(bool connecte) = 0;
  // Whether a reconnection attempt is due now; closes a period older than `dureeMaxMinutes`
  // (when positive). See TInformationsConnexion.
  [[nodiscard]] virtual bool ConnexionValide(bool progressif, double inactiviteMinMinutes, double dureeMaxMinutes) = 0;
  // Records an attempt now, while a period is open.
  virtual void MarquerActivite() = 0;
  [[nodiscard]] virtual bool GetPublierApresLogin() = 0;
  virtual void SetPublierApresLogin(bool publier) = 0;
};

inline IPtr<IInformationsConnexion> GetInformationsConnexion() { return GetExtensionAs<IInformationsConnexion>(); }
