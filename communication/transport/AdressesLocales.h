#pragma once
// The machine's own IPv4 addresses, in the order the system lists them. The UDP transport
// reads them to know its own broadcasts; the connection page lists them. A test replaces the
// source to have a known list.

#include <QHostAddress>
#include <QList>
#include <functional>

[[nodiscard]] QList<QHostAddress> AdressesIPv4Locales();
// Replaces the source of AdressesIPv4Locales (null: back to the system's interfaces).
void DefinirFournisseurAdressesLocales(std::function<QList<QHostAddress>()> fournisseur);
