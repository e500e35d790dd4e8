#pragma once
// The connection parameters of a server endpoint that are kept between runs: whether dead TCP
// clients are disconnected, whether UDP is activated, the local UDP and TCP ports, and the
// clients the server contacts itself. The server endpoint's interface (IServeur) offers them;
// the relay's connection-parameter storage reads and writes them through this part of it.

#include <QString>

#include "foundation/kernel/Interfaces.h"

class TXiClientAContacter;
struct TypeClientAContacter;

class IParametresConnexionServeur : public virtual IInterface {
 public:
  KR_INTERFACE("{9E1EA699-1B2A-49DA-BB5C-E265D8B46B9D}");
  [[nodiscard]] virtual bool GetDeconnexionClientsTcpMorts() = 0;
  virtual void SetDeconnexionClientsTcpMorts(bool valeur) = 0;
  [[nodiscard]] virtual bool GetActivationUDP() = 0;
  virtual void SetActivationUDP(bool valeur) = 0;
  [[nodiscard]] virtual QString GetPortUdpLocal() = 0;
  virtual void SetPortUdpLocal(const QString& port) = 0;
  [[nodiscard]] virtual QString GetPortTcpLocal() = 0;
  virtual void SetPortTcpLocal(const QString& port) = 0;
  // The table of the clients to contact (owned by the endpoint); null when it has none.
  [[nodiscard]] virtual TXiClientAContacter* GetClientsAContacter() = 0;
  // Adds a client to contact and opens an outgoing connection to it.
  virtual void AjouterClientAContacter(const TypeClientAContacter& client) = 0;
};
