#pragma once
// In-place inputs: a borderless field laid exactly over a list cell or a control's edit zone;
// the routine waits in a local event loop (timers and sockets keep running) until the user
// accepts, abandons or leaves the field, then hands out the text or number and the key that
// ended it. The running field is the program's current dynamic input (I_Saisies.h).
//
// An input started while another runs first ends that one as accepted from outside
// (TerminerSaisieDynamique(false)); each keeps its own state. An exception routed to the
// application while the field runs adds 4 to its state and ends it (not accepted). A field
// whose owner is destroyed during the input ends as abandoned.
//
// Main thread only.

#include <QLineEdit>
#include <QRect>
#include <QString>
#include <cstdint>

#include "ui/saisie/I_Saisies.h"
#include "ui/saisie/KrEditEntier.h"

class QEventLoop;
class QKeyEvent;
class TQelCustomAbstractList;

// What both in-place fields share: their state byte, whether a text is required, the end-key
// callback, the last key byte and the local loop waiting for the end.
class TChampSaisie : public IControleDynamiqueSaisie {
 public:
  explicit TChampSaisie(QWidget* AWidget) : FWidget(AWidget) {}
  virtual ~TChampSaisie() = default;
  TChampSaisie(const TChampSaisie&) = delete;
  TChampSaisie& operator=(const TChampSaisie&) = delete;

  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  int32_t _AddRef() override { return 1; }
  int32_t _Release() override { return 1; }
  void Terminer(bool AAccepter) override;
  bool EnCours() override;

  [[nodiscard]] uint8_t Etat() const { return FEtat; }
  // Adds bits to the state; a state that is no longer 0 ends the waiting loop.
  void AjouterEtat(uint8_t ABits);
  // Sets the state (0: the input goes on).
  void DefinirEtat(uint8_t AEtat) { FEtat = AEtat; }
  void DefinirBoucle(QEventLoop* ABoucle) { FBoucle = ABoucle; }

  bool Requis = false;
  TToucheFinSaisie ToucheFin;
  uint8_t DerniereTouche = 0;

  [[nodiscard]] virtual bool TexteVide() const = 0;

 protected:
  // Escape, the end-key callback, Enter; true when the key is consumed.
  bool TraiterTouche(QKeyEvent* AEvent, bool ACurseurDebut, bool ACurseurFin);
  // The leaving rule.
  void TraiterSortie();
  // Leaving the field counts for focus moves inside the window, not for pop-ups or windows.
  [[nodiscard]] static bool EstSortie(Qt::FocusReason ARaison);
  // Ends the input as abandoned when the field goes while it runs.
  void FinSansResultat();

 private:
  QWidget* FWidget;
  uint8_t FEtat = 0;
  QEventLoop* FBoucle = nullptr;
};

// The text field of an input: hidden until placed, no auto-select, no frame.
class TChampsSaisieSimple : public QLineEdit, public TChampSaisie {
 public:
  explicit TChampsSaisieSimple(QWidget* AParent);
  ~TChampsSaisieSimple() override { FinSansResultat(); }
  Q_DISABLE_COPY_MOVE(TChampsSaisieSimple)
  [[nodiscard]] bool TexteVide() const override { return text().isEmpty(); }

 protected:
  bool event(QEvent* AEvent) override;
  void keyPressEvent(QKeyEvent* AEvent) override;
  void focusOutEvent(QFocusEvent* AEvent) override;
};

// The number field of an input.
class TChampsSaisieEntier : public TKrEditEntier, public TChampSaisie {
 public:
  explicit TChampsSaisieEntier(QWidget* AParent);
  ~TChampsSaisieEntier() override { FinSansResultat(); }
  Q_DISABLE_COPY_MOVE(TChampsSaisieEntier)
  [[nodiscard]] bool TexteVide() const override { return EstVide(); }

 protected:
  bool event(QEvent* AEvent) override;
  void keyPressEvent(QKeyEvent* AEvent) override;
  void focusOutEvent(QFocusEvent* AEvent) override;
};

// The core text input over ARect of AControle. A null callback is ToucheFinSaisieEntree. With
// AVerifierVideEnSortie, a required text left empty by leaving the field is an abandon. True
// when accepted (ATexte then holds the text).
bool SaisirChaine(QWidget* AControle, const QRect& ARect, int ALongueurMax, bool AAutoSelect, bool ARequis,
                  const TToucheFinSaisie& AToucheFin, bool AVerifierVideEnSortie, uint8_t& ADerniereTouche,
                  QString& ATexte);
// Over a list cell (empty-on-leave checked).
bool SaisirChaineDansCellule(TQelCustomAbstractList* AListe, int ACol, int ARow, int ALongueurMax, bool AAutoSelect,
                             bool ARequis, const TToucheFinSaisie& AToucheFin, uint8_t& ADerniereTouche,
                             QString& ATexte);
// Over the control's edit zone (IControleFacadeEdition; else its whole rectangle). While another
// input runs, that one is ended as accepted and false is returned without a new input.
bool SaisirChaineDansControle(QWidget* AControle, int ALongueurMax, bool AAutoSelect, bool ARequis,
                              const TToucheFinSaisie& AToucheFin, uint8_t& ADerniereTouche, QString& ATexte);
// The number input. A value outside the bounds keeps the field open after the error box
// ("Saisie incorrecte", AMessageHorsBornes or the default with the bounds); an undefined text is
// an abandon.
bool SaisirEntier(QWidget* AControle, const QRect& ARect, bool ANegatifs, int32_t AMinimum, int32_t AMaximum,
                  bool AAutoSelect, bool ARequis, const TToucheFinSaisie& AToucheFin, uint8_t& ADerniereTouche,
                  int32_t& AValeur, bool ADebutIndefini, const QString& AMessageHorsBornes = QString());

// Protocols of the port inputs.
constexpr int KProtocoleUdp = 0;
constexpr int KProtocoleTcp = 1;

// The port input: by name (at most 30 characters, blanks removed) or by number (1..99999,
// starting from the text, else 49500), then VerifierPort (modal).
bool SaisirPort(QString& ATexte, int AProtocole, QWidget* AControle, bool AParNom, uint8_t& ADerniereTouche,
                const QRect& ARect);
bool SaisirPortDansCellule(QString& ATexte, int AProtocole, TQelCustomAbstractList* AListe, bool AParNom, int ACol,
                           int ARow, uint8_t& ADerniereTouche);
bool SaisirPortDansRectangle(QString& ATexte, int AProtocole, QWidget* AControle, bool AParNom,
                             uint8_t& ADerniereTouche, const QRect& ARect);

// Reads a port: a number, or a service name of the protocol in the system's services database.
// 0: dynamic port (49152..65535); 1: unknown service; 2: not a port (0, above 65535); 3: reserved
// port (1..49151). APort gets the number read.
int AnalyserPort(const QString& ATexte, int AProtocole, int64_t& APort);
// Checks a port with its information boxes: unknown service (true), not a port (false),
// reserved port (true).
bool VerifierPort(const QString& ATexte, int AProtocole, bool AModal);
