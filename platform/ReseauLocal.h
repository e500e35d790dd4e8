#pragma once
// The machine's host name and the system's service database.

#include <QString>
#include <cstdint>
#include <optional>

// The host name (at most 255 characters); nullopt with `erreur` set to errno on failure.
[[nodiscard]] std::optional<QString> NomHoteSysteme(int* erreur = nullptr);

// An entry of the service database (/etc/services).
struct TypeEntreeService {
  QString Nom;
  uint16_t Port = 0;  // host byte order
  QString Protocole;
};

// The entry of a service name for a protocol name ("tcp", "udp"); nullopt when unknown.
[[nodiscard]] std::optional<TypeEntreeService> ServiceSysteme(const QString& nom, const QString& protocole);
