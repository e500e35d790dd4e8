#pragma once
// The administrator's side of a server's protection, for the security screens: the settings
// text (security level, options, address rules), the two stored modes and the statistics.
// The relay registers its security parameters under this interface in the extension
// dictionary.

#include <QString>
#include <QStringList>

#include "foundation/kernel/DictionnaireExtensions.h"
#include "foundation/kernel/Interfaces.h"

class IAdminParametresSecuriteClientServeur : public virtual IInterface {
 public:
  KR_INTERFACE("{099109C2-DB67-4269-B8E5-31B2164AEE5B}");
  virtual void GetParametres(QString& aParametres) = 0;
  // Purges the black list while it is produced.
  virtual void GetStatistiques(QString& aStatistiques) = 0;
  // Checks, stores and applies a settings text; a value that is not an integer raises
  // EConvertError before anything is stored or changed.
  virtual void SetParametres(const QString& aParametres) = 0;
  virtual bool GetModePasDeBlacklistage() = 0;
  virtual void SetModePasDeBlacklistage(bool aValeur) = 0;
  virtual bool GetModeMachine() = 0;
  virtual void SetModeMachine(bool aValeur) = 0;
};

inline IPtr<IAdminParametresSecuriteClientServeur> GetAdminParametresSecuriteClientServeur() {
  return GetExtensionAs<IAdminParametresSecuriteClientServeur>();
}

// What the security parameters read from the server's TCP side for the statistics and the
// connection log: the machines connected and identified, each as one text made from what the
// peer declared (its name and address), so peer data. Nothing in the program attaches one: the
// relay's statistics text and connection log carry that part's heading with nothing under it,
// and the security screen reads the part without using it. It stays as the seam a server that
// lists its machines would fill; the security parameters clean what comes through it.
class IPostesConnectesServeur : public virtual IInterface {
 public:
  KR_INTERFACE("{FF396501-9B91-4E32-9597-D7B3C359B158}");
  [[nodiscard]] virtual QStringList PostesConnectesIdentifies() = 0;
};
