/*
 * Runs an in-place edit as a blocking call: a field is created over a rectangle, published as the
 * running input, and waited for in a local event loop. Key and focus events set bits in the
 * field's state byte, and the first non-zero state stops the loop. TCadreSaisie brackets the whole
 * run, and its destructor deletes the field, so the text, number and last key must be read before
 * it goes out of scope. SaisirChaine and SaisirEntier do the work; the cell, control and port
 * variants prepare their arguments, and the port ones then classify the result.
 */
#include "ui/saisie/Saisies.h"

#include <QEventLoop>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>

#include "foundation/application/ApplicationBibliotheque.h"
#include "foundation/application/ApplicationCorvane.h"
#include "foundation/application/KrMessagesAvecDelai.h"
#include "foundation/kernel/ResourceStrings.h"
#include "foundation/net/Type_CommIp.h"
#include "foundation/text/KrFormat.h"
#include "ui/controls/KrbsSkinCtrls.h"
#include "ui/listes/QelAbstractList.h"

KR_RESOURCESTRING(Saisies_RS_SaisieIncorrecte, "Saisie incorrecte");
// SaisirEntier fills the two places in this order: minimum, then maximum.
KR_RESOURCESTRING(Saisies_RS_NombreHorsBornes, "Le nombre saisi doit être compris entre %d et %d.");
KR_RESOURCESTRING(Saisies_RS_ServiceIntrouvable,
                  "Impossible de trouver le service %s. Vérifier l'orthographe ou définir le service.");
KR_RESOURCESTRING(Saisies_RS_PortInvalide, "%d n'est pas un numéro de port valide.");
KR_RESOURCESTRING(Saisies_RS_PortReserve,
                  "%d est un numéro de port TCP réservé. Il est possible que cela pose des problèmes de "
                  "compatibilité avec d'autres applications.");

namespace {

// The running input: its widget (which may go at any time) and its shared part.
QPointer<QWidget> GWidgetCourant;
// A raw pointer, meaningful only while GWidgetCourant is not null, so read it through
// ChampCourant.
TChampSaisie* GChampCourant = nullptr;
// State of the last input whose field survived until its frame ended; EtatSaisieDynamique returns
// it when no field is published.
uint8_t GDernierEtat = 0;

TChampSaisie* ChampCourant() { return GWidgetCourant != nullptr ? GChampCourant : nullptr; }

// The error display of the application object (a plain box without one).
void AfficherErreurApplication(const QString& ATitre, const QString& ATexte) {
  if (TApplicationCorvane::InstanceEnregistree())
    TApplicationCorvane::InstanceApplication().AfficherErreur(ATitre, ATexte);
  else
    ::AfficherMessage(true, ATexte, ATitre, GB_Simple, BM_Ok);
}

bool EstEntree(int ACle) { return ACle == Qt::Key_Return || ACle == Qt::Key_Enter; }

// The frame every input runs in: ends the running input, publishes the field, routes the
// application's exceptions to it, waits, and puts everything back whatever happens.
class TCadreSaisie {
 public:
  TCadreSaisie(QWidget* AWidget, TChampSaisie* AChamp) : FWidget(AWidget), FChamp(AChamp) {
    // Inputs can nest: the previous field is kept here so that the destructor can publish it
    // again.
    FWidgetAvant = GWidgetCourant;
    FChampAvant = GChampCourant;
    GWidgetCourant = AWidget;
    GChampCourant = AChamp;
    auto& application = TApplicationBibliotheque::Instance();
    FGestionAvant = application.OnException;
    // The handler may run after the field has gone, so it tests this guarded pointer before
    // touching AChamp.
    QPointer<QWidget> widget = AWidget;
    auto avant = FGestionAvant;
    application.OnException = [widget, AChamp, avant](std::exception_ptr e) {
      // The state is set before the exception is passed on, so the wait ends whatever the earlier
      // handler does.
      if (widget != nullptr) AChamp->AjouterEtat(KSaisieErreur);
      if (avant) {
        avant(e);
        return;
      }
      // Reached only when no earlier handler exists; an exception that MessageException flags as
      // an abandon shows no message.
      bool abandon = false;
      const QString message = MessageException(e, &abandon);
      if (!abandon) AfficherErreurApplication(QString(), message);
    };
    AChamp->DefinirBoucle(&FBoucle);
  }
  ~TCadreSaisie() {
    TApplicationBibliotheque::Instance().OnException = FGestionAvant;
    // When the owner has already destroyed the field, FChamp dangles too: nothing is read from it
    // and GDernierEtat keeps its former value.
    if (FWidget != nullptr) {
      GDernierEtat = FChamp->Etat();
      // The field's destructor can call AjouterEtat, which would use the loop, so the loop is
      // detached before the delete.
      FChamp->DefinirBoucle(nullptr);
      FWidget->hide();
      delete FWidget.data();
    }
    if (GChampCourant == FChamp) {
      // Back to an outer input still waiting (it was ended when this one started).
      GWidgetCourant = FWidgetAvant;
      GChampCourant = FWidgetAvant != nullptr ? FChampAvant : nullptr;
    }
  }
  TCadreSaisie(const TCadreSaisie&) = delete;
  TCadreSaisie& operator=(const TCadreSaisie&) = delete;

  // Turns the loop until the state is no longer 0; false when the field went meanwhile.
  bool Attendre() {
    while (FWidget != nullptr && FChamp->Etat() == 0) FBoucle.exec();
    // False means the field's pointer is dead and the caller must return without using it. The
    // loop tests the state before each exec, so an end signalled before the wait began is not
    // lost.
    return FWidget != nullptr;
  }
  [[nodiscard]] bool Existe() const { return FWidget != nullptr; }

 private:
  // The field is a child of the edited control and can be destroyed with it during the wait; this
  // pointer then becomes null.
  QPointer<QWidget> FWidget;
  TChampSaisie* FChamp;
  QPointer<QWidget> FWidgetAvant;
  TChampSaisie* FChampAvant;
  TApplicationBibliotheque::TGestionException FGestionAvant;
  QEventLoop FBoucle;
};

// Places the field over the rectangle (an empty one hides it) and gives it the focus.
void Placer(QWidget* AChamp, const QRect& ARect) {
  if (ARect.isEmpty()) {
    AChamp->hide();
    return;
  }
  AChamp->setGeometry(ARect);
  AChamp->show();
  AChamp->raise();
  AChamp->update();
  if (AChamp->focusPolicy() != Qt::NoFocus) AChamp->setFocus(Qt::OtherFocusReason);
}

void PreparerChamp(QWidget* AChamp, QWidget* AControle, const QRect& ARect, bool ARequis,
                   const TToucheFinSaisie& AToucheFin, TChampSaisie& AEtat) {
  AChamp->setFont(AControle->font());
  AChamp->resize(AChamp->width(), ARect.height());
  AEtat.Requis = ARequis;
  // The default callback matters for the key byte: TraiterTouche accepts Enter by itself too, but
  // without setting DerniereTouche.
  AEtat.ToucheFin = AToucheFin ? AToucheFin : TToucheFinSaisie(&ToucheFinSaisieEntree);
}

// The leaving check after the loop: a required text left empty by leaving is an abandon.
void VerifierVideEnSortie(TChampSaisie& AChamp) {
  // Catches inputs ended by TerminerSaisieDynamique(false), which sets the leaving bit without
  // looking at Requis. DefinirEtat replaces the state, so the accepted bit goes as well.
  if ((AChamp.Etat() & KSaisieSortie) != 0 && AChamp.Requis && AChamp.TexteVide())
    AChamp.DefinirEtat(KSaisieAbandonnee);
}

QRect RectangleCellule(TQelCustomAbstractList* AListe, int ACol, int ARow) {
  const QRect cellule = AListe->CellRect(ACol, ARow);
  if (cellule.isEmpty()) return {};
  // CellRect is taken as relative to the list's client area; the shift brings it into the
  // coordinates of the list widget, the field's parent.
  return cellule.translated(AListe->RectangleClient().topLeft());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
IControleDynamiqueSaisie* ControleDynamiqueSaisie() { return ChampCourant(); }

uint8_t EtatSaisieDynamique() {
  TChampSaisie* c = ChampCourant();
  return c != nullptr ? c->Etat() : GDernierEtat;
}

bool EstEnSaisieDynamiqueParDefaut() {
  IControleDynamiqueSaisie* c = ControleDynamiqueSaisie();
  // A field that is published but already hidden does not count as running.
  return c != nullptr && c->EnCours();
}

// A replaceable test: the input routines call through this variable, not the default function
// directly.
TEstEnSaisieDynamique EstEnSaisieDynamique = &EstEnSaisieDynamiqueParDefaut;

bool TerminerSaisieDynamique(bool AAbandon) {
  const bool enCours = EstEnSaisieDynamique != nullptr && EstEnSaisieDynamique();
  TChampSaisie* c = ChampCourant();
  if (!enCours || c == nullptr) return false;
  // This only marks the state and stops the loop. The interrupted routine resumes, reads its field
  // and returns later, once the stack has unwound to it.
  c->AjouterEtat(AAbandon ? uint8_t(KSaisieAcceptee | KSaisieAbandonnee)
                          : uint8_t(KSaisieAcceptee | KSaisieAutreQueEntree | KSaisieSortie));
  return true;
}

bool ToucheFinSaisieEntree(int ACle, Qt::KeyboardModifiers, bool, bool, uint8_t& ADerniereTouche) {
  if (!EstEntree(ACle)) return false;
  ADerniereTouche = 1;
  return true;
}

bool ToucheFinSaisieEntreeTab(int ACle, Qt::KeyboardModifiers, bool, bool, uint8_t& ADerniereTouche) {
  if (EstEntree(ACle)) {
    ADerniereTouche = 1;
    return true;
  }
  // Shift+Tab normally arrives as Key_Backtab, so it does not match and does not end the input.
  if (ACle == Qt::Key_Tab) {
    ADerniereTouche = 2;
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
int32_t TChampSaisie::QueryInterface(const TGUID& iid, void** obj) {
  if (obj == nullptr) return E_NOINTERFACE_;
  *obj = nullptr;
  if (iid == IControleDynamiqueSaisie::IID)
    *obj = static_cast<IControleDynamiqueSaisie*>(this);
  else if (iid == IInterface::IID)
    *obj = static_cast<IInterface*>(this);
  else
    return E_NOINTERFACE_;
  return S_OK_;
}

void TChampSaisie::Terminer(bool AAccepter) {
  // A required empty text turns the acceptance into an abandon here, whereas TraiterTouche keeps
  // the field open in the same case.
  if (AAccepter && !(Requis && TexteVide()))
    AjouterEtat(KSaisieAcceptee | KSaisieAutreQueEntree | KSaisieSortie);
  else
    AjouterEtat(KSaisieAbandonnee);
}

// isHidden reports an explicit hide, so a field whose window is merely not shown still counts as
// running.
bool TChampSaisie::EnCours() { return !FWidget->isHidden(); }

void TChampSaisie::AjouterEtat(uint8_t ABits) {
  // Bits accumulate: an error added after an acceptance leaves both set. Clearing them takes
  // DefinirEtat.
  FEtat = static_cast<uint8_t>(FEtat | ABits);
  if (FEtat != 0 && FBoucle != nullptr) FBoucle->quit();
}

void TChampSaisie::FinSansResultat() {
  // Called from the field destructors; a state already set is kept.
  if (FEtat == 0) AjouterEtat(KSaisieAbandonnee);
}

bool TChampSaisie::TraiterTouche(QKeyEvent* AEvent, bool ACurseurDebut, bool ACurseurFin) {
  const int cle = AEvent->key();
  // Tested before the callback, so a callback cannot give Escape another meaning.
  if (cle == Qt::Key_Escape) {
    AjouterEtat(KSaisieAbandonnee);
    return true;
  }
  if (ToucheFin && ToucheFin(cle, AEvent->modifiers(), ACurseurDebut, ACurseurFin, DerniereTouche)) {
    // With a required empty text the key is consumed but the input goes on, although the callback
    // may already have written DerniereTouche.
    if (!(Requis && TexteVide())) AjouterEtat(KSaisieAcceptee | KSaisieAutreQueEntree);
    return true;
  }
  // Enter still accepts when the callback declined it, this time without KSaisieAutreQueEntree.
  if (EstEntree(cle)) {
    if (!(Requis && TexteVide())) AjouterEtat(KSaisieAcceptee);
    return true;
  }
  return false;
}

void TChampSaisie::TraiterSortie() {
  // A state already set means the input is ending for another reason, such as Enter followed by
  // the focus loss when the field is hidden; that outcome must not be overwritten.
  if (FEtat == 0) {
    if (Requis && TexteVide())
      AjouterEtat(KSaisieAbandonnee);
    else
      AjouterEtat(KSaisieAcceptee | KSaisieAutreQueEntree | KSaisieSortie);
  } else if ((FEtat & KSaisieSortie) != 0 && Requis && TexteVide()) {
    FEtat = KSaisieAbandonnee;
  }
}

bool TChampSaisie::EstSortie(Qt::FocusReason ARaison) {
  // Opening a context menu or switching to another window therefore leaves the input running.
  return ARaison != Qt::PopupFocusReason && ARaison != Qt::ActiveWindowFocusReason;
}

// ---------------------------------------------------------------------------------------------
TChampsSaisieSimple::TChampsSaisieSimple(QWidget* AParent) : QLineEdit(AParent), TChampSaisie(this) {
  hide();
  setFrame(false);
}

bool TChampsSaisieSimple::event(QEvent* AEvent) {
  // Tab and Backtab come to the field instead of moving the focus.
  if (AEvent->type() == QEvent::KeyPress) {
    auto* touche = static_cast<QKeyEvent*>(AEvent);
    if (touche->key() == Qt::Key_Tab || touche->key() == Qt::Key_Backtab) {
      keyPressEvent(touche);
      return true;
    }
  }
  return QLineEdit::event(AEvent);
}

void TChampsSaisieSimple::keyPressEvent(QKeyEvent* AEvent) {
  // A selection makes both flags false. For "abc" without one, position 0 gives debut, position 3
  // gives fin; an empty text gives both.
  const bool debut = !hasSelectedText() && cursorPosition() == 0;
  const bool fin = !hasSelectedText() && cursorPosition() == text().size();
  if (TraiterTouche(AEvent, debut, fin)) {
    AEvent->accept();
    return;
  }
  // A Tab that did not end the input is dropped here, so it neither edits the text nor moves the
  // focus.
  if (AEvent->key() == Qt::Key_Tab || AEvent->key() == Qt::Key_Backtab) return;
  QLineEdit::keyPressEvent(AEvent);
}

void TChampsSaisieSimple::focusOutEvent(QFocusEvent* AEvent) {
  if (EstSortie(AEvent->reason())) TraiterSortie();
  QLineEdit::focusOutEvent(AEvent);
}

TChampsSaisieEntier::TChampsSaisieEntier(QWidget* AParent) : TKrEditEntier(AParent), TChampSaisie(this) {
  hide();
  setFrame(false);
}

bool TChampsSaisieEntier::event(QEvent* AEvent) {
  if (AEvent->type() == QEvent::KeyPress) {
    auto* touche = static_cast<QKeyEvent*>(AEvent);
    if (touche->key() == Qt::Key_Tab || touche->key() == Qt::Key_Backtab) {
      keyPressEvent(touche);
      return true;
    }
  }
  return TKrEditEntier::event(AEvent);
}

void TChampsSaisieEntier::keyPressEvent(QKeyEvent* AEvent) {
  // Cursor positions are not reported for numbers, so a callback that depends on them does not
  // fire here.
  if (TraiterTouche(AEvent, false, false)) {
    AEvent->accept();
    return;
  }
  if (AEvent->key() == Qt::Key_Tab || AEvent->key() == Qt::Key_Backtab) return;
  TKrEditEntier::keyPressEvent(AEvent);
}

void TChampsSaisieEntier::focusOutEvent(QFocusEvent* AEvent) {
  if (EstSortie(AEvent->reason())) TraiterSortie();
  TKrEditEntier::focusOutEvent(AEvent);
}

// ---------------------------------------------------------------------------------------------
bool SaisirChaine(QWidget* AControle, const QRect& ARect, int ALongueurMax, bool AAutoSelect, bool ARequis,
                  const TToucheFinSaisie& AToucheFin, bool AVerifierVideEnSortie, uint8_t& ADerniereTouche,
                  QString& ATexte) {
  // The earlier input is only told to end; its call is still on the stack and returns after this
  // one.
  if (EstEnSaisieDynamique()) TerminerSaisieDynamique(false);
  auto* champ = new TChampsSaisieSimple(AControle);
  // From here the frame deletes the field on whichever return is taken.
  TCadreSaisie cadre(champ, champ);
  PreparerChamp(champ, AControle, ARect, ARequis, AToucheFin, *champ);
  // Set before the text, which QLineEdit would cut to this length. Zero or less keeps its default
  // limit.
  if (ALongueurMax > 0) champ->setMaxLength(ALongueurMax);
  champ->setText(ATexte);
  champ->setCursorPosition(0);
  if (AAutoSelect) champ->selectAll();
  Placer(champ, ARect);
  // The field is gone: ATexte and ADerniereTouche stay untouched.
  if (!cadre.Attendre()) return false;
  champ->hide();
  // Handed out even when the input is not accepted; ATexte changes only on acceptance.
  ADerniereTouche = champ->DerniereTouche;
  if (AVerifierVideEnSortie) VerifierVideEnSortie(*champ);
  if (!EstSaisieAcceptee(champ->Etat())) return false;
  ATexte = champ->text();
  return true;
}

bool SaisirChaineDansCellule(TQelCustomAbstractList* AListe, int ACol, int ARow, int ALongueurMax, bool AAutoSelect,
                             bool ARequis, const TToucheFinSaisie& AToucheFin, uint8_t& ADerniereTouche,
                             QString& ATexte) {
  return SaisirChaine(AListe, RectangleCellule(AListe, ACol, ARow), ALongueurMax, AAutoSelect, ARequis, AToucheFin,
                      true, ADerniereTouche, ATexte);
}

bool SaisirChaineDansControle(QWidget* AControle, int ALongueurMax, bool AAutoSelect, bool ARequis,
                              const TToucheFinSaisie& AToucheFin, uint8_t& ADerniereTouche, QString& ATexte) {
  if (EstEnSaisieDynamique()) {
    TerminerSaisieDynamique(false);
    return false;
  }
  QRect zone = AControle->rect();
  // A control without this interface keeps its whole rectangle as the zone.
  if (auto* facade = dynamic_cast<IControleFacadeEdition*>(AControle)) facade->ZoneEdition(zone);
  return SaisirChaine(AControle, zone, ALongueurMax, AAutoSelect, ARequis, AToucheFin, false, ADerniereTouche,
                      ATexte);
}

bool SaisirEntier(QWidget* AControle, const QRect& ARect, bool ANegatifs, int32_t AMinimum, int32_t AMaximum,
                  bool AAutoSelect, bool ARequis, const TToucheFinSaisie& AToucheFin, uint8_t& ADerniereTouche,
                  int32_t& AValeur, bool ADebutIndefini, const QString& AMessageHorsBornes) {
  if (EstEnSaisieDynamique()) TerminerSaisieDynamique(false);
  auto* champ = new TChampsSaisieEntier(AControle);
  TCadreSaisie cadre(champ, champ);
  champ->SetVideVautZero(false);
  champ->SetBornes(ANegatifs, AMinimum, AMaximum);
  if (ADebutIndefini)
    champ->AfficherIndefini();
  else
    champ->SetValeur(AValeur);
  PreparerChamp(champ, AControle, ARect, ARequis, AToucheFin, *champ);
  if (AAutoSelect) champ->selectAll();
  Placer(champ, ARect);
  // Turns again only after an out-of-bounds value; an accepted value in bounds, an undefined one
  // or an unaccepted end leaves the loop.
  for (;;) {
    if (!cadre.Attendre()) return false;
    if (!EstSaisieAcceptee(champ->Etat())) break;
    if (champ->EstIndefini()) {
      champ->DefinirEtat(KSaisieAbandonnee);
      break;
    }
    if (champ->DansLesBornes()) break;
    const QString message = !AMessageHorsBornes.isEmpty()
                                ? AMessageHorsBornes
                                : Format(LoadResString(Saisies_RS_NombreHorsBornes), {AMinimum, AMaximum});
    AfficherErreurApplication(LoadResString(Saisies_RS_SaisieIncorrecte), message);
    // The field may have been destroyed while the error was displayed, so it is checked before
    // being used again.
    if (!cadre.Existe()) return false;
    // The input goes on.
    champ->DefinirEtat(0);
    champ->selectAll();
    if (!champ->isHidden()) champ->setFocus(Qt::OtherFocusReason);
  }
  champ->hide();
  ADerniereTouche = champ->DerniereTouche;
  VerifierVideEnSortie(*champ);
  if (!EstSaisieAcceptee(champ->Etat())) return false;
  AValeur = champ->Valeur();
  return true;
}

// ---------------------------------------------------------------------------------------------
int AnalyserPort(const QString& ATexte, int AProtocole, int64_t& APort) {
  bool nombre = false;
  // Read as 64 bits so that 70000 is classified instead of wrapping. A failed conversion leaves
  // APort at 0 and the text is tried as a service name.
  APort = ATexte.trimmed().toLongLong(&nombre);
  if (!nombre) {
    std::optional<uint16_t> port;
    if (AProtocole == KProtocoleUdp || AProtocole == KProtocoleTcp) {
      port = ChercherService(ATexte, AProtocole == KProtocoleUdp ? QStringLiteral("udp") : QStringLiteral("tcp"));
      // Second try with the protocol's IP number, 17 for UDP or 6 for TCP, in place of its name.
      if (!port) port = ChercherService(ATexte, AProtocole == KProtocoleUdp ? QStringLiteral("17") : QStringLiteral("6"));
    }
    if (!port) return 1;
    APort = *port;
  }
  // Numbers and resolved names share this classification: 443 gives 3, 50000 gives 0, and 0, -5 or
  // 70000 give 2.
  if (APort >= 1 && APort <= 49151) return 3;
  if (APort >= 49152 && APort <= 65535) return 0;
  return 2;
}

bool VerifierPort(const QString& ATexte, int AProtocole, bool AModal) {
  int64_t port = 0;
  auto boite = [AModal](const QString& ATexteBoite) {
    ::AfficherMessage(true, ATexteBoite, QString(), GB_Information, BM_Ok, nullptr, 0, 0, 0, AModal);
  };
  switch (AnalyserPort(ATexte, AProtocole, port)) {
    case 0:
      return true;
    case 1:
      boite(Format(LoadResString(Saisies_RS_ServiceIntrouvable), {ATexte}));
      // An unknown service is reported but not refused, so the caller keeps the name typed.
      return true;
    case 2:
      boite(Format(LoadResString(Saisies_RS_PortInvalide), {static_cast<qlonglong>(port)}));
      return false;
    default:
      boite(Format(LoadResString(Saisies_RS_PortReserve), {static_cast<qlonglong>(port)}));
      return true;
  }
}

bool SaisirPort(QString& ATexte, int AProtocole, QWidget* AControle, bool AParNom, uint8_t& ADerniereTouche,
                const QRect& ARect) {
  bool acceptee = false;
  if (AParNom) {
    // Edited in a copy, so that an abandoned input leaves ATexte as it was.
    QString texte = ATexte;
    acceptee = SaisirChaine(AControle, ARect, 30, true, true, nullptr, false, ADerniereTouche, texte);
    if (acceptee) {
      texte.remove(QLatin1Char(' '));
      ATexte = texte;
    }
  } else {
    bool nombre = false;
    int32_t valeur = ATexte.toInt(&nombre);
    // 49500 lies in the dynamic range, so accepting the default raises no box.
    if (!nombre) valeur = 49500;
    // The field's bounds are wider than the port range; 65536 to 99999 pass here and are refused
    // by VerifierPort.
    acceptee = SaisirEntier(AControle, ARect, false, 1, 99999, true, true, nullptr, ADerniereTouche, valeur, false);
    if (acceptee) ATexte = QString::number(valeur);
  }
  // ATexte is already replaced when the check fails: typing 70000 returns false with "70000" in
  // ATexte.
  return acceptee && VerifierPort(ATexte, AProtocole, true);
}

bool SaisirPortDansCellule(QString& ATexte, int AProtocole, TQelCustomAbstractList* AListe, bool AParNom, int ACol,
                           int ARow, uint8_t& ADerniereTouche) {
  return SaisirPort(ATexte, AProtocole, AListe, AParNom, ADerniereTouche, RectangleCellule(AListe, ACol, ARow));
}

bool SaisirPortDansRectangle(QString& ATexte, int AProtocole, QWidget* AControle, bool AParNom,
                             uint8_t& ADerniereTouche, const QRect& ARect) {
  return SaisirPort(ATexte, AProtocole, AControle, AParNom, ADerniereTouche, ARect);
}
