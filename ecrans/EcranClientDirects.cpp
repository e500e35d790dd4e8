// The client screen's list of servers entered by address (the direct list): its rows over
// the servers' key index, their drawing, the creation row and the in-place editing of a row
// (address, TCP port, designation), deletion and the list's popup menu.
#include <optional>

#include "ecrans/EcranClient.h"
#include "ecrans/EcranClient_p.h"
#include "foundation/application/KrMessagesAvecDelai.h"
#include "foundation/net/KrIPAddress.h"
#include "ui/listes/KrSkinListe.h"
#include "ui/listes/QelStringList.h"
#include "ui/menus/KrSkinMenu.h"
#include "ui/saisie/I_Saisies.h"
#include "ui/saisie/Saisies.h"

// A direct row shows the entry of that rank in the key index (the establishment's entries come
// first in it).
uint32_t TEcranClient::NumeroDirect(int ALigne) const {
  // Returns 0 for "no such direct server": a rank below 1, one past the rows held in
  // FServeursDirects, or an entry that belongs to the outside tab. Callers test for 0 before they
  // read or change a record.
  TXiServeursIP* liste = ServeursIP();
  if (!liste || ALigne < 1 || ALigne > static_cast<int>(FServeursDirects.size())) return 0;
  const uint32_t n = liste->IndexCle()->NumeroDeRang(ALigne);
  return n != 0 && !liste->Enregistrement(n).HorsEtablissement ? n : 0;
}

bool TEcranClient::ListeConnectionsDirectesSurAcceder(const TListCoord& ACellule) {
  TXiServeursIP* liste = ServeursIP();
  if (!liste) return false;
  // Grid rows count the fixed rows, ranks start at 1. With two fixed rows, for instance, row 2
  // gives 2 - 2 + 1 = rank 1, and a fixed row gives 0 or less, refused below.
  const int rang = ACellule.Y - FListeConnexionsDirectes->Liste()->FixedRows() + 1;
  return rang >= 1 && liste->Courant()->AccederParRang(liste->IndexCle(), rang) &&
         !liste->Courant()->Contenu.HorsEtablissement;
}

void TEcranClient::DessinerDirect(TQelCustomAbstractList* ASender, int ACol, int, QRect& ARect) {
  auto* liste = static_cast<TQelStringList*>(ASender);
  TXiServeursIP* serveurs = ServeursIP();
  // The row parameter is unused: the text comes from the current record, so
  // ListeConnectionsDirectesSurAcceder must have moved it to this row before its cells are drawn.
  if (!serveurs || serveurs->Courant()->NumeroArticleCourant() == 0) return;
  const TypeServeursIP& e = serveurs->Courant()->Contenu;
  if (e.HorsEtablissement) return;
  // ACol starts at 0 and the column lookup at 1. The field is chosen by the column's name, not its
  // position; a name other than "1" or "2" shows the designation.
  const QString nom = liste->NomColonneAffichee(ACol + 1);
  const QString texte = nom == QStringLiteral("1")   ? e.NomMachine.VersString()
                        : nom == QStringLiteral("2") ? e.NomPort.VersString()
                                                     : e.Designation.VersString();
  ecran_client::Texte(ASender, ARect, 2, texte, false);
}

void TEcranClient::DessinerCreation(TQelCustomAbstractList* ASender, int ACol, int, QRect& ARect) {
  auto* liste = static_cast<TQelStringList*>(ASender);
  // Outside an input on the creation row nothing is painted here, so what the list already shows
  // there stays.
  if (!liste->CreationEnCours || !ASender->Canvas()) return;
  ASender->Canvas()->fillRect(ARect, Qt::white);
  const QString nom = liste->NomColonneAffichee(ACol + 1);
  if (nom == QStringLiteral("1"))
    ecran_client::Texte(ASender, ARect, 2, FEntreeEnAttente.NomMachine.VersString(), false);
  // The designation column is only whitened: it is the last field entered, and accepting it ends
  // the creation.
  if (nom == QStringLiteral("2")) ecran_client::Texte(ASender, ARect, 2, FEntreeEnAttente.NomPort.VersString(), false);
}

// --- in-place editing of the servers entered by address ---

bool TEcranClient::EcrireDirect(uint32_t ANumero, const TypeServeursIP& AEntree) {
  TXiServeursIP* liste = ServeursIP();
  if (!liste) return false;
  // ANumero 0 means create. Otherwise that record is replaced, and its number stays the one to
  // select afterwards.
  const bool fait = ANumero != 0 ? liste->Modifier(ANumero, AEntree) : liste->Creer(AEntree) != 0;
  if (!fait) {
    AfficherMessage(true, LoadResString(EcranClient_RS_Doublon), QString(), GB_Information, BM_Ok);
    return false;
  }
  // A new record's number is read before the refresh, because reading rows for display moves this
  // same current record.
  const uint32_t numero = ANumero != 0 ? ANumero : liste->Courant()->NumeroArticleCourant();
  RafraichirListes();
  SelectionnerDirect(numero);
  RafraichirEtat();
  return true;
}

bool TEcranClient::CreerDirect(const TypeServeursIP& AEntree) { return EcrireDirect(0, AEntree); }

void TEcranClient::SelectionnerDirect(uint32_t ANumero) {
  TXiServeursIP* liste = ServeursIP();
  const int rang = liste ? liste->IndexCle()->RangDeNumero(ANumero) : 0;
  // NumeroDirect also checks the rank against FServeursDirects, so the lists must be refreshed
  // before a newly created server can be selected.
  if (rang < 1 || NumeroDirect(rang) != ANumero) return;
  TQelStringList* l = FListeConnexionsDirectes->Liste();
  // Inverse of the row-to-rank conversion: with two fixed rows, rank 3 is row 3 - 1 + 2 = 4.
  const int ligne = rang - 1 + l->FixedRows();
  // Clearing the discovered list's selection keeps a single chosen server across the two lists.
  FListeConnections->Liste()->ViderSelection();
  l->SelectionnerLigne({0, ligne});
}

// Edits one cell per call. An existing row is written as soon as its field is accepted. The
// creation row gathers its fields in FEntreeEnAttente over successive calls, columns "1", "2" then
// "3", and is written only after the last one.
void TEcranClient::EditerDirect(TQelCustomAbstractList* ASender, int ACol, int ARow, int& AToucheFinale,
                                bool& AContinuer) {
  auto* liste = static_cast<TQelStringList*>(ASender);
  // Set first, so that each early return below ends the chain of inputs.
  AContinuer = false;
  const QString nom = liste->NomColonneAffichee(ACol + 1);
  const bool creation = ARow == ecran_client::kLigneCreation;
  const uint32_t numero = creation ? 0 : NumeroDirect(ARow - liste->FixedRows() + 1);
  if (!creation && (numero == 0 || !ServeursIP())) return;
  // A working copy: a cancelled or refused input leaves both the stored record and the pending
  // entry's earlier fields as they were.
  TypeServeursIP entree = creation ? FEntreeEnAttente : ServeursIP()->Enregistrement(numero);
  // While the creation row is edited it shows what was typed in it, not the creation label.
  liste->CreationEnCours = creation;
  uint8_t derniere = 0;
  QString texte;
  bool accepte = false;
  if (nom == QStringLiteral("1")) {
    if (creation) {
      // Starting again at the address discards what an earlier, abandoned creation left, and
      // presets the default TCP port.
      FEntreeEnAttente = TypeServeursIP::De(false, 0, QString(), PortTcpServeurParDefaut, QString());
      entree = FEntreeEnAttente;
    } else {
      texte = entree.NomMachine.VersString();
    }
    accepte = SaisirChaineDansCellule(liste, ACol, ARow, 60, true, false, ToucheFinSaisieEntreeTab, derniere, texte);
    // The address counts only when Enter or Tab accepted it.
    accepte = accepte && (derniere == 1 || derniere == 2);
    if (accepte) {
      // A typed dotted address is decimal; one that is not four decimal parts is refused.
      const std::optional<QString> hote = TIPAddress::HoteSaisi(texte);
      // This return comes before AToucheFinale is set, so the caller keeps the value it passed in.
      if (!hote) {
        liste->CreationEnCours = false;
        AfficherMessage(true, LoadResString(EcranClient_RS_AdresseInvalide), QString(), GB_Information, BM_Ok);
        return;
      }
      entree.NomMachine.DepuisString(*hote);
    }
  } else if (nom == QStringLiteral("2")) {
    texte = creation ? PortTcpServeurParDefaut : entree.NomPort.VersString();
    accepte = SaisirPortDansCellule(texte, KProtocoleTcp, liste, true, ACol, ARow, derniere);
    if (accepte) entree.NomPort.DepuisString(texte.trimmed());
  } else {
    texte = creation ? QString() : entree.Designation.VersString();
    accepte = SaisirChaineDansCellule(liste, ACol, ARow, 50, true, false, ToucheFinSaisieEntree, derniere, texte);
    if (accepte) entree.Designation.DepuisString(texte.trimmed());
  }
  AToucheFinale = ToucheDeValidationDepuisOctet(derniere);
  if (!accepte) {
    liste->CreationEnCours = false;
    return;
  }
  if (creation) {
    FEntreeEnAttente = entree;
    if (nom == QStringLiteral("3")) {
      // Cleared before writing, since EcrireDirect may open a message or refresh the lists, and
      // the row must no longer be drawn as being typed in.
      liste->CreationEnCours = false;
      (void)EcrireDirect(0, entree);
      return;
    }
    // The next column's input follows, unless the field was left.
    AContinuer = (EtatSaisieDynamique() & 16) == 0;
    liste->CreationEnCours = AContinuer;
    return;
  }
  (void)EcrireDirect(numero, entree);
}

void TEcranClient::SupprimerServeurDirect() {
  TQelStringList* l = FListeConnexionsDirectes->Liste();
  if (l->NombreSelectionnees() == 0 || !ServeursIP()) return;
  // The record number is resolved before the question is asked, so the deletion applies to the
  // server that was selected then, whatever row it has afterwards.
  const uint32_t numero = NumeroDirect(l->LigneSelectionnee(1));
  if (numero == 0) return;
  if (AfficherMessage(true, LoadResString(EcranClient_RS_ConfirmerSuppression), QString(), GB_Confirmation,
                      BM_Oui | BM_Non) != MR_Yes)
    return;
  ServeursIP()->SupprimerArticle(numero);
  // Deleting shifts the later ranks: once rank 2 is gone, the former rank 3 takes its row. A
  // selection kept there would designate a server the user did not choose.
  l->ViderSelection();
  RafraichirListes();
}

void TEcranClient::ConstruireMenuContextuel() {
  TKrSkinPopupMenu* menu = FListeConnexionsDirectes->GetMenuContextuel();
  // The same menu object serves each opening, so the previous entry is removed first; without a
  // selection the menu stays empty.
  menu->clear();
  if (FListeConnexionsDirectes->Liste()->NombreSelectionnees() == 0) return;
  QAction* entree = menu->addAction(LoadResString(EcranClient_RS_Supprimer) + LoadResString(EcranClient_RS_ServeurSelectionne));
  connect(entree, &QAction::triggered, this, [this] { SupprimerServeurDirect(); });
}
