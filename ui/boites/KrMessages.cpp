/*
 * Decides when each message box reaches the screen and gives each kind its look. MontrerBoite
 * either shows a box at once through MontrerBoiteEnregistree, which lists it as open until
 * ShowModal ends, or puts it in the queue that ViderBoitesEnAttente shows front to back. Both
 * paths share the single state returned by Etat(), which has no lock. Box construction ends in
 * InitialiserMessage, called from the body of a concrete class's constructor, which builds the
 * box, applies the look, loads the title image and sizes the result.
 */
#include "ui/boites/KrMessages.h"

#include "ui/boites/ContexteBoites.h"
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <algorithm>
#include <deque>

#include "foundation/journal/I_JournalEvenements.h"
#include "foundation/kernel/ResourceStrings.h"
#include "foundation/text/KrFormat.h"
#include "ui/controls/KrbsSkinButton.h"
#include "ui/fenetres/KrPanelTitre.h"
#include "ui/graphics/ImagesRessources.h"
#include "ui/graphics/JeuxCouleurs.h"
#include "ui/graphics/Polices.h"
#include "ui/skin/KrbsSkinData.h"

KR_RESOURCESTRING(KrMessages_RS_Information, "Information");
KR_RESOURCESTRING(KrMessages_RS_Confirmation, "Confirmation");
KR_RESOURCESTRING(KrMessages_RS_TitreJournal, "Boîtes de message");
KR_RESOURCESTRING(KrMessages_RS_FileSaturee_DS, "File des messages pleine : %d message(s) écarté(s), dont « %s ».");

namespace {

// The character strip is read as a row of 18-pixel square cells. The index counts from 0, so cell
// 3 covers x = 54 to 71.
constexpr int KTailleImageMrFiche = 18;
constexpr int KCelluleMrFiche = 3;

// An entry of the queue: a deferred box as data, or a box waiting modally (held by its caller).
struct TEntreeAttente {
  // Exactly one form is filled in: with a Fabrique the entry is data and Boite is null, otherwise
  // Message is empty and Boite points to the waiting box.
  TMessageEnAttente Message;
  // Guarded, because the box can be destroyed while it waits; the entry then reads as null and is
  // passed over when its turn comes.
  QPointer<TKrCustomMessage> Boite;
  bool AutoLiberee = false;  // a deferred box kept as a window: freed once shown
};

struct TEtatBoites {
  std::vector<QPointer<TKrCustomBoiteDeDialogue>> Ouvertes;
  std::deque<TEntreeAttente> EnAttente;
  // Loops living on the stack of AttendreAucuneBoiteVisible; each address must leave this list
  // before its loop is destroyed.
  std::vector<QEventLoop*> Attentes;
  // Running total of dropped messages, never reset.
  int Ecartes = 0;
};

// Never freed: a box may still hide or go away while the program's statics are destroyed.
TEtatBoites& Etat() {
  static TEtatBoites& etat = *new TEtatBoites;
  // The static initialiser installs the hook once, on the first call to Etat(). The inner lambda
  // calls Etat() again, but only when a box hides, after the initialisation is over. It wakes
  // every waiting loop, and each waiter then checks for itself whether it may go on.
  static const bool branche = [] {
    TKrCustomBoiteDeDialogue::SurBoiteMasquee = [] {
      for (QEventLoop* boucle : Etat().Attentes) boucle->quit();
    };
    return true;
  }();
  (void)branche;
  return etat;
}

void JournaliserEcart(const TMessageEnAttente& AMessage, int AEcartes) {
  if (IPtr<IJournauxEvenements> journaux = GetJournauxEvenements()) {
    // The journal line carries the running total and at most the first 200 characters of the
    // dropped text.
    journaux->AjouterEvenement(LoadResString(ConstJournalEvenements_RS_IdDivers),
                               LoadResString(I_JournalEvenements_RS_PrioriteWarning),
                               LoadResString(KrMessages_RS_TitreJournal),
                               Format(LoadResString(KrMessages_RS_FileSaturee_DS),
                                      {AEcartes, AMessage.Texte.left(200)}),
                               0);
  }
}

// The top-most visible registered box, or null.
TKrCustomBoiteDeDialogue* BoiteVisible() {
  auto& ouvertes = Etat().Ouvertes;
  // Walks from the most recent entry back, skipping boxes already destroyed and boxes that are
  // registered but hidden.
  for (auto it = ouvertes.rbegin(); it != ouvertes.rend(); ++it)
    if (*it != nullptr && (*it)->isVisible()) return *it;
  return nullptr;
}

// Waits, in an event loop woken when a box hides, until no registered box is visible. A box
// already answered whose own loop cannot return yet (this wait runs inside it) is hidden.
void AttendreAucuneBoiteVisible() {
  // The test is repeated after each wake-up: one box hiding may leave another visible, or a new
  // one may have opened meanwhile.
  while (TKrCustomBoiteDeDialogue* visible = BoiteVisible()) {
    if (visible->ReponseDonnee()) {
      // Once hidden, the box is no longer found by BoiteVisible, so the loop moves on to the next
      // one instead of waiting for a return that cannot happen yet.
      visible->hide();
      continue;
    }
    QEventLoop boucle;
    auto& attentes = Etat().Attentes;
    attentes.push_back(&boucle);
    // Takes the loop off the list even when exec throws; otherwise the hide hook would call quit
    // on a destroyed object.
    struct TRetrait {
      QEventLoop* b;
      ~TRetrait() {
        auto& a = Etat().Attentes;
        a.erase(std::remove(a.begin(), a.end(), b), a.end());
      }
    } retrait{&boucle};
    boucle.exec();
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
QString CaptionInformation(bool AAvecAnnee) {
  return LoadResString(KrMessages_RS_Information) + QStringLiteral(" - ") + NomApplicationBoites(AAvecAnnee);
}

QString CaptionConfirmation(bool AAvecAnnee) {
  return LoadResString(KrMessages_RS_Confirmation) + QStringLiteral(" - ") + NomApplicationBoites(AAvecAnnee);
}

// Tests registration, not visibility: a hidden box whose ShowModal has not returned still counts
// here, unlike in BoiteVisible.
bool MessageEnCours() { return !Etat().Ouvertes.empty(); }

std::vector<TKrCustomBoiteDeDialogue*> BoitesOuvertes() {
  std::vector<TKrCustomBoiteDeDialogue*> r;
  for (const auto& b : Etat().Ouvertes) r.push_back(b.data());
  return r;
}

size_t NombreBoitesEnAttente() { return Etat().EnAttente.size(); }

bool MettreEnAttente(TMessageEnAttente AMessage) {
  auto& file = Etat().EnAttente;
  // Only data entries are compared, since a box waiting as a window has no text recorded in its
  // entry. A duplicate also returns false, but is neither counted nor journalled.
  for (const TEntreeAttente& e : file)
    if (e.Message.Fabrique && e.Message.Texte == AMessage.Texte && e.Message.Titre == AMessage.Titre &&
        e.Message.Genre == AMessage.Genre)
      return false;
  // The limit counts every entry, boxes held by reference included. With 64 waiting, the new
  // message is dropped; the total is raised first, so the first drop reports 1.
  if (file.size() >= TKrCustomMessage::KMaxEnAttente) {
    JournaliserEcart(AMessage, ++Etat().Ecartes);
    return false;
  }
  file.push_back(TEntreeAttente{std::move(AMessage), nullptr, false});
  return true;
}

void MontrerBoiteEnregistree(TKrCustomBoiteDeDialogue& ABoite) {
  auto& ouvertes = Etat().Ouvertes;
  ouvertes.emplace_back(&ABoite);
  // Searches from the end, as nested boxes close in reverse order. A null entry is accepted too,
  // because a box destroyed during ShowModal no longer matches its address.
  struct TRetrait {
    TKrCustomBoiteDeDialogue* b;
    ~TRetrait() {
      auto& o = Etat().Ouvertes;
      for (auto it = o.rbegin(); it != o.rend(); ++it)
        if (*it == b || *it == nullptr) {
          // Converts the reverse iterator to the forward one for the same element: on the last of
          // three entries, base() is the end and std::next(it).base() is index 2.
          o.erase(std::next(it).base());
          break;
        }
    }
  } retrait{&ABoite};
  ABoite.ShowModal();
}

void ViderBoitesEnAttente() {
  auto& file = Etat().EnAttente;
  while (!file.empty()) {
    // The entry is taken out before anything is shown. Showing runs an event loop in which other
    // code may add to the queue or empty it, so a reference to the front would not hold.
    TEntreeAttente entree = std::move(file.front());
    file.pop_front();
    if (entree.Message.Fabrique) {
      // The built box belongs to this block and is freed when its modal display ends; a factory
      // that returns null is skipped.
      std::unique_ptr<TKrCustomMessage> boite(entree.Message.Fabrique());
      if (boite) MontrerBoiteEnregistree(*boite);
    } else if (entree.Boite != nullptr) {
      QPointer<TKrCustomMessage> boite = entree.Boite;
      MontrerBoiteEnregistree(*boite);
      // Only deferred windows are freed here, and only if they outlived their display; a box that
      // waited modally still belongs to its caller.
      if (entree.AutoLiberee && boite != nullptr) boite->deleteLater();
    }
  }
}

// ---------------------------------------------------------------------------------------------
TKrCustomMessage::TKrCustomMessage(QWidget* AOwner) : TKrCustomBoiteDeDialogue(AOwner, TSansInitialisationBoite{}) {}

// Must be called from a derived constructor's body: the look and the image are virtual calls, and
// from this class's own constructor they would reach the base versions. Sizing comes last, once
// the borders are set.
void TKrCustomMessage::InitialiserMessage(TKrBDBoutons ABoutons, TKrbsSkinData* ASkinData, TClasseCadre AClasseCadre,
                                          const QString& ACaption) {
  InitialiserBoite(ABoutons, ACaption, ASkinData, nullptr, AClasseCadre);
  AppliquerApparence();
  ChargerImageTitre();
  TaillerAuContenu();
}

void TKrCustomMessage::MontrerBoite(bool AModal) {
  // Makes sure the hide hook is installed before any box can be shown or hidden.
  Etat();
  if (FAttendreSonTour) {
    if (!AModal) {
      // The data is copied into the queue and this box is freed in either case, even when the
      // message was a duplicate or was dropped. Nothing is shown in this call; the entry waits for
      // the next emptying of the queue.
      if (FMessage.Fabrique) {
        MettreEnAttente(FMessage);
        deleteLater();
      } else {
        Etat().EnAttente.push_back(TEntreeAttente{{}, this, true});
      }
      return;
    }
    // The box joins the back of the queue and is shown by the emptying below, after older entries.
    // Example: asked from a timer while box A is open, it waits until A hides, then appears before
    // A's ShowModal has returned.
    Etat().EnAttente.push_back(TEntreeAttente{{}, this, false});
    AttendreAucuneBoiteVisible();
  } else {
    MontrerBoiteEnregistree(*this);
  }
  ViderBoitesEnAttente();
}

void TKrCustomMessage::AppliquerApparence() {
  TKrCustomPanelTitre* bande = BarreDeTitre();
  bande->SetBoutonFermer(false);
  bande->setFont(PoliceArial(9, true));
  bande->SetCouleurTexte(clBlack);
  SetCouleurContenu(clWhite);
  PanelContenu()->SetParentRayonCourbure(false);
  PanelContenu()->SetParentCoinsArrondis(false);
  PanelContenu()->SetRayonCourbure(GetRayonCourbure());
  PanelContenu()->SetCoinsArrondis(GetCoinsArrondis());
  SetBordureContenu(KBordureContenu, true);
  SetBordure(true);
  SetLargeurBordure(KLargeurContour);
  // Without a skin the neutral colour set is used, so a box can be built with a null skin.
  const TJeuxCouleurs& jeu = GetKrSkinData() != nullptr ? GetKrSkinData()->SkinJeuxCouleurs() : JeuxCouleursNeutre();
  SetCouleurTitre(jeu.CouleurClaire);
  SetColor(jeu.CouleurLight);
  GetCouleurBordure().SetCouleurActive(jeu.CouleurFoncee);
  GetCouleurBordure().SetCouleurInactive(jeu.CouleurFoncee);
  // Default for the kinds. Derived versions must call this one first and then set their own flag
  // and title colour, or this version would overwrite them.
  FAttendreSonTour = false;
}

// Recolours the background and border but leaves the title band alone, since its colour tells the
// kind of box. ASkinData must not be null.
void TKrCustomMessage::SkinRecue(TKrbsSkinData* ASkinData) {
  const TJeuxCouleurs& jeu = ASkinData->SkinJeuxCouleurs();
  SetColor(jeu.CouleurLight);
  GetCouleurBordure().SetCouleurActive(jeu.CouleurFoncee);
  GetCouleurBordure().SetCouleurInactive(jeu.CouleurFoncee);
  PlacerBoutons();
}

void TKrCustomMessage::SetCouleurTitre(TColor AColor) {
  FCouleurTitre = AColor;
  BarreDeTitre()->SetColor(AColor);
}

// A lone close button gets the focus, otherwise Yes when present; {KrBYes, KrBNo} focuses Yes.
// With any other set the focus is left as it is.
void TKrCustomMessage::FocaliserBoutonDefaut() {
  if (Boutons() == TKrBDBoutons{KrBFermer})
    FocaliserBouton(KrBFermer);
  else if (Boutons().Contient(KrBYes))
    FocaliserBouton(KrBYes);
}

void TKrCustomMessage::showEvent(QShowEvent* AEvent) {
  TKrCustomBoiteDeDialogue::showEvent(AEvent);
  FocaliserBoutonDefaut();
}

bool TKrCustomMessage::Aide() const { return BarreDeTitre()->BoutonAide(); }
void TKrCustomMessage::SetAide(bool v) {
  BarreDeTitre()->SetBoutonAide(v);
  Disposer();
}
bool TKrCustomMessage::BoutonFermerTitre() const { return BarreDeTitre()->BoutonFermer(); }
void TKrCustomMessage::SetBoutonFermerTitre(bool v) {
  BarreDeTitre()->SetBoutonFermer(v);
  Disposer();
}

// ---------------------------------------------------------------------------------------------
void TKrMessagesInformations::InitialiserInformation(const QString& ACaption, TKrbsSkinData* ASkinData,
                                                     TClasseCadre AClasseCadre) {
  InitialiserMessage({KrBFermer}, ASkinData, AClasseCadre, ACaption);
  // Must follow InitialiserMessage, whose AppliquerApparence turns the title's close button off.
  SetBoutonFermerTitre(true);
}

void TKrMessagesInformations::FocaliserBoutonDefaut() { FocaliserBouton(KrBFermer); }

void TKrCustomInformation::AppliquerApparence() {
  TKrMessagesInformations::AppliquerApparence();
  SetCouleurTitre(KCouleurTitre);
  // The only kind here that waits its turn; confirmations and help-character boxes appear at once,
  // even over an open box.
  SetAttendreSonTour(true);
}

void TKrCustomInformation::ChargerImageTitre() {
  const std::unique_ptr<TGraphic> image =
      ChargerImageRessource(TKrPngImage::ClasseGraphique, QStringLiteral("MessageInformationIcone"));
  BarreDeTitre()->SetImage(image.get());
}

TKrInformation::TKrInformation(QWidget* AOwner, TKrbsSkinData* ASkinData, TClasseCadre AClasseCadre)
    : TKrCustomInformation(AOwner) {
  InitialiserInformation(CaptionInformation(false), ASkinData, AClasseCadre);
}

void TKrcustomConfirmation::AppliquerApparence() {
  TKrCustomMessage::AppliquerApparence();
  SetCouleurTitre(KCouleurTitre);
  SetAttendreSonTour(false);
}

void TKrcustomConfirmation::ChargerImageTitre() {
  const std::unique_ptr<TGraphic> image =
      ChargerImageRessource(TKrPngImage::ClasseGraphique, QStringLiteral("MessageConfirmationIcone"));
  BarreDeTitre()->SetImage(image.get());
}

TKrConfirmation::TKrConfirmation(QWidget* AOwner, TKrbsSkinData* ASkinData, TClasseCadre AClasseCadre,
                                 TKrBDBoutons ABoutons)
    : TKrcustomConfirmation(AOwner) {
  InitialiserMessage(ABoutons, ASkinData, AClasseCadre, CaptionConfirmation(false));
}

void TKrCustomMrFiche::AppliquerApparence() {
  TKrMessagesInformations::AppliquerApparence();
  SetCouleurTitre(KCouleurTitre);
  SetAttendreSonTour(false);
}

void TKrCustomMrFiche::ChargerImageTitre() {
  const std::unique_ptr<TGraphic> bande =
      ChargerImageRessource(TBitmap::ClasseGraphique, QStringLiteral("MonsieurFiche"));
  TBitmap cellule;
  const QImage& tout = bande->Image();
  // Cutting the cell out needs an image at least 72 pixels wide and 18 high; a smaller one is used
  // whole.
  if (tout.width() >= (KCelluleMrFiche + 1) * KTailleImageMrFiche && tout.height() >= KTailleImageMrFiche)
    cellule.SetImage(tout.copy(KCelluleMrFiche * KTailleImageMrFiche, 0, KTailleImageMrFiche, KTailleImageMrFiche));
  else
    cellule.SetImage(tout);
  cellule.SetTransparent(true);
  BarreDeTitre()->SetImage(&cellule);
  Disposer();
}

TKrMrFiche::TKrMrFiche(QWidget* AOwner, TKrbsSkinData* ASkinData, TClasseCadre AClasseCadre, const QString& ACaption)
    : TKrCustomMrFiche(AOwner) {
  InitialiserInformation(ACaption, ASkinData, AClasseCadre);
}
