#pragma once
// The relay's connection information (IInformationsConnexion). The values survive
// disconnections, so that the relay reconnects to the same data server with the same
// credentials.
//
// The reconnection period: SetConnecte(true) opens it (start and last attempt := now),
// MarquerActivite records each attempt, ConnexionValide decides:
//   - no period open: false;
//   - the period is older than dureeMax minutes (when dureeMax > 0): closed, false;
//   - no attempt recorded since the start: true;
//   - progressive: true once the time since the last attempt is at least the time from the
//     start to the last attempt (each wait at least as long as all before it);
//   - otherwise: false while less than inactiviteMin minutes passed since the last attempt.
// Times are read on the program's clock as elapsed milliseconds (monotonic): a change of the
// system's date does not move a period.
//
// Frees itself when its last reference goes. Main thread only.

#include <cstdint>

#include "foundation/kernel/ObjetInterfacable.h"
#include "relay/I_InformationsConnexion.h"

class TInformationsConnexion : public TObjetInterfacable, public virtual IInformationsConnexion {
 public:
  TInformationsConnexion() : TObjetInterfacable(true) {}
  KR_INTERFACES(TObjetInterfacable, IInformationsConnexion)

  QString GetAdresse() override { return FAdresse; }
  void SetAdresse(const QString& adresse) override { FAdresse = adresse; }
  QString GetPort() override { return FPort; }
  void SetPort(const QString& port) override { FPort = port; }
  TypeVersion GetVersion() override { return FVersion; }
  void SetVersion(const TypeVersion& version) override { FVersion = version; }
  TypeLoginCrypte GetLogin() override { return FLogin; }
  void SetLogin(const TypeLoginCrypte& login) override { FLogin = login; }
  TypeLoginCrypte GetLoginEtendu() override { return FLoginEtendu; }
  void SetLoginEtendu(const TypeLoginCrypte& login) override { FLoginEtendu = login; }
  TypeMotDePasseCrypte GetMotDePasse() override { return FMotDePasse; }
  void SetMotDePasse(const TypeMotDePasseCrypte& motDePasse) override { FMotDePasse = motDePasse; }
  TypeMotDePasseCrypte GetMotDePasseEtendu() override { return FMotDePasseEtendu; }
  void SetMotDePasseEtendu(const TypeMotDePasseCrypte& motDePasse) override { FMotDePasseEtendu = motDePasse; }
  bool GetConnecte() override { return FConnecte; }
  void SetConnecte(bool connecte) override;
  bool ConnexionValide(bool progressif, double inactiviteMinMinutes, double dureeMaxMinutes) override;
  void MarquerActivite() override;
  bool GetPublierApresLogin() override { return FPublierApresLogin; }
  void SetPublierApresLogin(bool publier) override { FPublierApresLogin = publier; }

 private:
  QString FAdresse;
  QString FPort;
  TypeVersion FVersion;
  TypeLoginCrypte FLogin{};
  TypeMotDePasseCrypte FMotDePasse{};
  TypeLoginCrypte FLoginEtendu{};
  TypeMotDePasseCrypte FMotDePasseEtendu{};
  bool FConnecte = false;
  int64_t FDebut = 0;             // elapsed milliseconds when the period opened
  int64_t FDerniereActivite = 0;  // elapsed milliseconds of the last attempt
  bool FPublierApresLogin = true;
};
