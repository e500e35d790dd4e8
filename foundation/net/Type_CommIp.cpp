/*
 * Builds the messages of the port and socket exceptions and wraps the platform queries for the
 * host name, service ports and port owners. Each exception composes its text once, in the
 * constructor body, from members that are already initialised. EActivationImpossible also goes
 * through the port owner helpers further down, so constructing it can run a platform lookup.
 */
#include "foundation/net/Type_CommIp.h"

#include "foundation/text/KrFormat.h"
#include "platform/ProprietairesPorts.h"
#include "platform/ReseauLocal.h"

QString TexteProtocole(TypeDefinitionProtocole protocole) {
  switch (protocole) {
    case TypeDefinitionProtocole::UDP:
      return QStringLiteral("UDP");
    case TypeDefinitionProtocole::TCP:
      return QStringLiteral("TCP");
  }
  return QStringLiteral("???");
}

EConversionPortImpossible::EConversionPortImpossible(const QString& aPort) : FPort(aPort) {
  DefinirMessage(GetTexte());
}

QString EConversionPortImpossible::GetTexte() const {
  return Format(LoadResString(Type_CommIp_RS_ConversionPortImpossible_S), {FPort});
}

EActivationImpossible::EActivationImpossible(TypeDefinitionProtocole aProtocole, int32_t aPortNum)
    : FProtocole(aProtocole), FPortNum(aPortNum) {
  DefinirMessage(GetTexte());
}

// The range is tested before the cast to 16 bits: 65536 would otherwise become 0 and the message
// could name the owner of another port. A protocol other than UDP is looked up as TCP.
QString EActivationImpossible::GetTexte() const {
  QString programme;
  const bool trouve = FPortNum >= 0 && FPortNum <= 0xFFFF &&
                      (FProtocole == TypeDefinitionProtocole::UDP
                           ? ProprietairePortUdp(static_cast<uint16_t>(FPortNum), programme)
                           : ProprietairePortTcp(static_cast<uint16_t>(FPortNum), programme));
  if (trouve)
    return Format(LoadResString(Type_CommIp_RS_ActivationImpossibleAvecApplication_SDS),
                  {TexteProtocole(FProtocole), FPortNum, programme});
  return Format(LoadResString(Type_CommIp_RS_ActivationImpossible_SD),
                {TexteProtocole(FProtocole), FPortNum});
}

EErreurReseau::EErreurReseau(int32_t aErreur, const QString& aAdresse)
    : FCodeErreur(aErreur), FAdrDistant(aAdresse) {
  DefinirMessage(GetTexte());
}

QString EErreurReseau::GetMessageDErreur() const {
  return Format(LoadResString(Type_CommIp_RS_CodeErreur_D), {FCodeErreur});
}

// Two formats are nested: code 111 first becomes "(111)", which then fills the first %s, and the
// remote address fills the second.
QString EErreurReseau::GetTexte() const {
  return Format(LoadResString(Type_CommIp_RS_ErreurReseau_SS), {GetMessageDErreur(), FAdrDistant});
}

QString NomHoteLocal() {
  int erreur = 0;
  const auto nom = NomHoteSysteme(&erreur);
  // No remote end is involved here, so the address part of the message stays empty.
  if (!nom) throw EErreurReseau(erreur, QString());
  return *nom;
}

std::optional<uint16_t> ChercherService(const QString& nomService, const QString& nomProtocole) {
  const auto entree = ServiceSysteme(nomService, nomProtocole);
  if (!entree) return std::nullopt;
  return entree->Port;
}

namespace {
bool ProprietairePort(TypeProtocolePort protocole, uint16_t port, QString& nomProgramme) {
  try {
    nomProgramme = NomProgrammeSurPort(protocole, port);
  } catch (...) {
    // EActivationImpossible calls this while it is being constructed, so an exception escaping
    // here would replace the port error being reported. Emptying the name also keeps a text left
    // by the caller from counting as an owner.
    nomProgramme.clear();
  }
  return !nomProgramme.isEmpty();
}
}  // namespace

bool ProprietairePortTcp(uint16_t port, QString& nomProgramme) {
  return ProprietairePort(TypeProtocolePort::Tcp, port, nomProgramme);
}

bool ProprietairePortUdp(uint16_t port, QString& nomProgramme) {
  return ProprietairePort(TypeProtocolePort::Udp, port, nomProgramme);
}
