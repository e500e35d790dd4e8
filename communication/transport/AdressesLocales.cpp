/*
 * Lists the machine's IPv4 addresses, taken from QNetworkInterface unless a replacement source has
 * been installed.
 */
#include "communication/transport/AdressesLocales.h"

#include <QNetworkInterface>

namespace {

std::function<QList<QHostAddress>()>& Fournisseur() {
  static std::function<QList<QHostAddress>()> fournisseur;
  return fournisseur;
}

}  // namespace

QList<QHostAddress> AdressesIPv4Locales() {
  const QList<QHostAddress> toutes = Fournisseur() ? Fournisseur()() : QNetworkInterface::allAddresses();
  QList<QHostAddress> ipv4;
  for (const QHostAddress& a : toutes)
    if (a.protocol() == QAbstractSocket::IPv4Protocol) ipv4.append(a);
  return ipv4;
}

// Replaces the source for later calls; an empty function brings QNetworkInterface back, since
// AdressesIPv4Locales tests it each time.
void DefinirFournisseurAdressesLocales(std::function<QList<QHostAddress>()> fournisseur) {
  Fournisseur() = std::move(fournisseur);
}
