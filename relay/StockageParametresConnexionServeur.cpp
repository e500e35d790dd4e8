/*
 * Carries the connection parameters between the settings tree and an IParametresConnexionServeur,
 * in both directions. Charger hands over only the texts it finds, so the endpoint's present values
 * serve as defaults; Enregistrer reads them back through the getters, fills the section and has
 * the settings file saved. Without a persistence object, loading does nothing and saving returns
 * false.
 */
#include "relay/StockageParametresConnexionServeur.h"

#include <QDomElement>

#include "communication/security/EnregistrementsConnexion.h"
#include "communication/security/XiConnexions.h"
#include "foundation/text/TexteUtf16.h"
#include "foundation/xml/XMLUtils.h"

namespace {

// Loading and saving share these names; changing one makes values already in users' files go
// unread.
const QString NomSection = QStringLiteral("ParametresConnexionServeur");
const QString NoeudDeconnexionClientsTcpMorts = QStringLiteral("DeconnexionClientsTcpMorts");
const QString NoeudActivationUDP = QStringLiteral("ActivationUDP");
const QString NoeudPortUDP = QStringLiteral("PortUDP");
const QString NoeudPortTCP = QStringLiteral("PortTCP");
const QString NoeudClientsAContacter = QStringLiteral("ClientsAContacter");
const QString NoeudClientAContacter = QStringLiteral("ClientAContacter");
const QString NoeudNomMachine = QStringLiteral("NomMachine");
const QString NoeudPort = QStringLiteral("Port");
const QString NoeudNom = QStringLiteral("Nom");
// Both are used only for loading, in case-sensitive comparisons; saving goes through
// AjouterNoeudBooleen.
const QString Vrai = QStringLiteral("true");
const QString Faux = QStringLiteral("false");

// The capacities of the record's texts.
constexpr qsizetype LongueurAdresse = 60;
constexpr qsizetype LongueurPort = 32;
constexpr qsizetype LongueurNom = 48;

}  // namespace

TStockageParametresConnexionServeur::TStockageParametresConnexionServeur(
    const IPtr<IPersistanceParametresApplicatif>& persistance)
    : TObjetInterfacable(true), FPersistance(persistance) {}

void TStockageParametresConnexionServeur::Charger(IParametresConnexionServeur& serveur) {
  if (!FPersistance) return;
  const QDomElement racine = FPersistance->GetRacine();
  if (racine.isNull()) return;
  const QDomNode section = SelectionnerNoeud(racine, NomSection);
  if (!section.isElement()) return;

  // The empty default makes a missing element and an empty one look alike, and both leave the
  // setter uncalled.
  QString texte = LireChaineNoeud(section, NoeudDeconnexionClientsTcpMorts, {});
  if (!texte.isEmpty()) serveur.SetDeconnexionClientsTcpMorts(texte == Vrai);
  texte = LireChaineNoeud(section, NoeudActivationUDP, {});
  // The fallback is the opposite of the one above: a text such as `oui` turns the disconnection of
  // dead clients off but UDP on.
  if (!texte.isEmpty()) serveur.SetActivationUDP(texte != Faux);
  texte = LireChaineNoeud(section, NoeudPortUDP, {});
  // Ports travel as texts; no numeric or range check is made here.
  if (!texte.isEmpty()) serveur.SetPortUdpLocal(texte);
  texte = LireChaineNoeud(section, NoeudPortTCP, {});
  if (!texte.isEmpty()) serveur.SetPortTcpLocal(texte);

  // A missing list gives a null element, whose first child is null too, so the loop does not run.
  // Clients are added to those the endpoint already has: nothing is emptied first.
  const QDomElement clients = section.firstChildElement(NoeudClientsAContacter);
  for (QDomElement e = clients.firstChildElement(NoeudClientAContacter); !e.isNull();
       e = e.nextSiblingElement(NoeudClientAContacter)) {
    // Tested beforehand because the reads below would turn a missing element into an empty text
    // and add an incomplete client.
    if (!NoeudExiste(e, NoeudNomMachine) || !NoeudExiste(e, NoeudPort) || !NoeudExiste(e, NoeudNom)) continue;
    TypeClientAContacter client;
    // The cut keeps each text within its record field: a machine name of 70 characters keeps at
    // most 60.
    client.Adresse = TronquerUtf16(LireChaineNoeud(e, NoeudNomMachine, {}), LongueurAdresse);
    client.Port = TronquerUtf16(LireChaineNoeud(e, NoeudPort, {}), LongueurPort);
    client.Nom = TronquerUtf16(LireChaineNoeud(e, NoeudNom, {}), LongueurNom);
    serveur.AjouterClientAContacter(client);
  }
}

bool TStockageParametresConnexionServeur::Enregistrer(IParametresConnexionServeur& serveur) {
  if (!FPersistance) return false;
  QDomElement section = FPersistance->ObtenirSection(NomSection, VersionSection, true);
  if (!section.isNull()) {
    AjouterNoeudBooleen(section, NoeudDeconnexionClientsTcpMorts, serveur.GetDeconnexionClientsTcpMorts());
    AjouterNoeudBooleen(section, NoeudActivationUDP, serveur.GetActivationUDP());
    AjouterNoeudTexte(section, NoeudPortUDP, serveur.GetPortUdpLocal());
    AjouterNoeudTexte(section, NoeudPortTCP, serveur.GetPortTcpLocal());
    TXiClientAContacter* table = serveur.GetClientsAContacter();
    // Without this test an empty list element would be written for a null or empty table.
    if (table && table->NbArticles() > 0) {
      QDomElement clients = CreerElementXML(section, NoeudClientsAContacter);
      for (const uint32_t numero : table->ListeNumeros()) {
        TypeClientAContacter client;
        // An article that cannot be read is left out, and the others are still saved.
        if (!table->LireArticle(numero, client)) continue;
        QDomElement e = CreerElementXML(clients, NoeudClientAContacter);
        clients.appendChild(e);
        AjouterNoeudTexte(e, NoeudNomMachine, client.Adresse);
        AjouterNoeudTexte(e, NoeudPort, client.Port);
        AjouterNoeudTexte(e, NoeudNom, client.Nom);
      }
      // The list joins the section only once filled, and must do so before the save below.
      section.appendChild(clients);
    }
  }
  // The result is that of the file's save alone; a null section does not turn it into false.
  return FPersistance->Enregistrer();
}
