/*
 * Turns a message request into a box on screen, a journal entry or a computed answer. In service
 * mode the text is journaled first and the box gets a delay, so that it need not wait for a user.
 * Without a QApplication no box is built here: the default routines take over outside service
 * mode, and within it the closing answer is worked out directly. Otherwise a box is built around
 * the text or around the caller's control, then shown or deferred. InstallerRoutinesMessages
 * connects the entry points to the message hooks.
 */
#include "ui/boites/RoutinesMessages.h"

#include <QApplication>

#include "foundation/journal/I_JournalEvenements.h"
#include "foundation/kernel/ResourceStrings.h"
#include "foundation/text/KrFormat.h"
#include "ui/boites/ContexteBoites.h"
#include "ui/boites/KrBoitesAvecDelai.h"
#include "ui/boites/KrMessages.h"
#include "ui/boites/KrMessagesNCheckBox.h"
#include "ui/skin/GestionSkin.h"

KR_RESOURCESTRING(RoutinesMessages_RS_TitreJournal, "Message");
// The text comes first, then the answer; JournaliserReponseSansUtilisateur passes its arguments in
// that order.
KR_RESOURCESTRING(RoutinesMessages_RS_ReponseSansUtilisateur, "%s\n\nSans réponse de l'utilisateur : %s");

namespace {

// Used in service mode when the caller gives no delay.
constexpr uint32_t KDelaiService = 5000;

bool ModeService() { return ApplicationEnModeService(); }

// False for a plain QCoreApplication and also when no application object exists.
bool AvecFenetres() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

void Journaliser(const QString& Titre, const QString& Texte) { JournaliserMessage(Titre, Texte); }

TKrbsSkinData* SkinDataMessages() {
  // Without a skin manager the boxes are built with null skin data, which is also their
  // constructors' default.
  if (IPtr<IGestionSkin> gestion = GetGestionSkin()) return gestion->GetSkinData(1);
  return nullptr;
}

// Kinds beyond the last known one fall back to the simple box. Code that branches on the kind goes
// through here first, so that it agrees on the fallback.
TypeGenreMessage GenreNormalise(TypeGenreMessage AGenre) { return AGenre > GB_MonsieurFiche ? GB_Simple : AGenre; }

// The box of the kind, with or without a delay object, holding the message frame.
TKrCustomBoiteDeDialogue* CreerBoiteTexte(TypeGenreMessage AGenre, TKrBDBoutons ABoutons, TKrbsSkinData* ASkin,
                                         const QString& ATitre, bool AAvecDelai) {
  // Information and confirmation boxes make their own caption and take no title here;
  // ConstruireBoite puts the title inside their frame instead. Information and GB_MonsieurFiche
  // boxes ignore ABoutons.
  switch (GenreNormalise(AGenre)) {
    case GB_Information:
    case GB_InformationOk:
      if (AAvecDelai) return new TKrInformationNCheckBoxAvecDelai(nullptr, ASkin);
      return new TKrInformationNCheckBox(nullptr, ASkin);
    case GB_Confirmation:
      if (AAvecDelai) return new TKrConfirmationNCheckBoxAvecDelai(nullptr, ASkin, ABoutons);
      return new TKrConfirmationNCheckBox(nullptr, ASkin, ABoutons);
    case GB_MonsieurFiche:
      if (AAvecDelai) return new TKrMrFicheNCheckBoxAvecDelai(nullptr, ASkin, ATitre);
      return new TKrMrFicheNCheckBox(nullptr, ASkin, ATitre);
    default:
      if (AAvecDelai) return new TKrSkinBoiteDeDialogueNCheckBoxAvecDelai(nullptr, ASkin, ATitre, ABoutons);
      return new TKrSkinBoiteDeDialogueNCheckBox(nullptr, ASkin, ATitre, ABoutons);
  }
}

// Builds the box with its texts and its delay (0: none).
TKrCustomBoiteDeDialogue* ConstruireBoite(const QString& Texte, const QString& Titre, uint32_t Delai,
                                          TypeGenreMessage Genre, TKrBDBoutons ABoutons, bool AAvecDelai) {
  TKrCustomBoiteDeDialogue* boite = CreerBoiteTexte(Genre, ABoutons, SkinDataMessages(), Titre, AAvecDelai);
  if (Delai != 0) {
    // A box that does not offer IDelai is left without a delay.
    if (IPtr<IDelai> delai = Interroger<IDelai>(static_cast<IArrondissable*>(boite))) delai->SetDelai(Delai);
  }
  if (INCheckBoxable* contenu = NCheckBoxable(*boite)) {
    const TypeGenreMessage g = GenreNormalise(Genre);
    // The other kinds already carry the title as their caption.
    if (g == GB_Information || g == GB_Confirmation || g == GB_InformationOk) contenu->SetTitreMessage(Titre);
    contenu->SetTexteMessage(Texte);
  }
  if (auto* message = dynamic_cast<TKrCustomMessage*>(boite)) {
    // The recipe for building the same box again when its turn comes. It captures by value because
    // Texte and Titre are references that may be gone by then. The skin is not captured but asked
    // for again, and the rebuilt box receives a recipe of its own.
    message->SetMessageEnAttente(TMessageEnAttente{Texte, Titre, Genre, [=]() -> TKrCustomMessage* {
                                                     return dynamic_cast<TKrCustomMessage*>(
                                                         ConstruireBoite(Texte, Titre, Delai, Genre, ABoutons,
                                                                         AAvecDelai));
                                                   }});
  }
  return boite;
}

// Shows the box; its result, 0 when it was deferred. The box is freed unless deferred (the
// queue then owns what is left of it).
int Montrer(TKrCustomBoiteDeDialogue* ABoite, bool AModal) {
  auto* message = dynamic_cast<TKrCustomMessage*>(ABoite);
  // Decided before showing: once the box is deferred, this function no longer owns it and must not
  // read its button. A modal request is never treated as deferred, as its caller needs the answer.
  const bool differee = message != nullptr && message->AttendreSonTour() && !AModal;
  std::unique_ptr<TKrCustomBoiteDeDialogue> garde(differee ? nullptr : ABoite);
  ABoite->MontrerBoite(AModal);
  return differee ? 0 : ResultatBouton(ABoite->BoutonClique());
}

// A box hosting the control (Qt has no alignment of its own: the control's geometry stands for
// it). The control goes back to its geometry, then to its parent, also when showing throws.
int MontrerAvecControle(QWidget& AControle, const QString& Titre, TypeGenreMessage Genre, TKrBDBoutons ABoutons,
                        bool Modal) {
  TKrbsSkinData* skin = SkinDataMessages();
  TKrCustomBoiteDeDialogue* boite = nullptr;
  switch (GenreNormalise(Genre)) {
    case GB_Information:
    case GB_InformationOk: boite = new TKrInformation(nullptr, skin, &ClasseCadre<TKrFrame>); break;
    case GB_Confirmation: boite = new TKrConfirmation(nullptr, skin, &ClasseCadre<TKrFrame>, ABoutons); break;
    case GB_MonsieurFiche: boite = new TKrMrFiche(nullptr, skin, &ClasseCadre<TKrFrame>, Titre); break;
    default: boite = new TKrSkinBoiteDeDialogue(nullptr, skin, &ClasseCadre<TKrFrame>, Titre, ABoutons); break;
  }
  // Declared before restitution on purpose: locals are destroyed in reverse order, so the control
  // leaves the box before the box is deleted. The other way round, the box would delete the
  // caller's control along with its own children.
  std::unique_ptr<TKrCustomBoiteDeDialogue> garde(boite);
  struct TRestitution {
    QPointer<QWidget> controle;
    QPointer<QWidget> parent;
    QRect geometrie;
    bool visible;
    ~TRestitution() {
      // The control may have been destroyed while the box was open. If only its old parent has
      // gone, the QPointer is null and the control becomes a top-level widget.
      if (controle == nullptr) return;
      controle->setGeometry(geometrie);
      controle->setParent(parent);
      // Set again because setParent moves the widget to (0, 0) of its new parent. It also hides
      // it, hence the setVisible that follows.
      controle->setGeometry(geometrie);
      controle->setVisible(visible);
    }
  } restitution{&AControle, AControle.parentWidget(), AControle.geometry(), AControle.isVisibleTo(AControle.parentWidget())};
  // The box takes the control's size before the frame's rectangle is read below to place the
  // control.
  boite->SetClientHeight(AControle.height());
  boite->SetClientWidth(AControle.width());
  AControle.setParent(boite->Cadre());
  AControle.setGeometry(boite->Cadre()->rect());
  // Needed because setParent has just hidden the control.
  AControle.show();
  // Shown now even when not Modal: the control cannot wait in the queue for its box.
  if (auto* message = dynamic_cast<TKrCustomMessage*>(boite)) message->SetAttendreSonTour(message->AttendreSonTour() && Modal);
  boite->MontrerBoite(true);
  return ResultatBouton(boite->BoutonClique());
}

}  // namespace

void JournaliserMessage(const QString& Titre, const QString& Texte) {
  // Without an event journal the message is dropped silently.
  if (IPtr<IJournauxEvenements> journaux = GetJournauxEvenements()) {
    journaux->AjouterEvenement(LoadResString(ConstJournalEvenements_RS_IdDivers),
                               LoadResString(I_JournalEvenements_RS_PrioriteInfo),
                               Titre.isEmpty() ? LoadResString(RoutinesMessages_RS_TitreJournal) : Titre, Texte, 0);
  }
}

void JournaliserReponseSansUtilisateur(const QString& Titre, const QString& Texte, TKrBDBouton AReponse) {
  QString reponse = CaptionBouton(AReponse);
  // Takes out the shortcut marks of the caption: "&Oui" would be journaled as "Oui".
  reponse.remove(u'&');
  JournaliserMessage(Titre, Format(LoadResString(RoutinesMessages_RS_ReponseSansUtilisateur), {Texte, reponse}));
}

int ReponseSansUtilisateur(TypeGenreMessage Genre, TypeBoutonsMessage Boutons) {
  const TypeGenreMessage g = GenreNormalise(Genre);
  // These kinds answer KrBFermer whatever buttons were asked for; the others depend on the
  // converted button set.
  if (g == GB_Information || g == GB_InformationOk || g == GB_MonsieurFiche) return ResultatBouton(KrBFermer);
  return ResultatBouton(BoutonFermetureParDefaut(ConvertirBoutonsMessage(Boutons)));
}

TKrBDBoutons ConvertirBoutonsMessage(TypeBoutonsMessage ABoutons) {
  TKrBDBoutons r;
  if (ABoutons & BM_Oui) r.Ajouter(KrBYes);
  if (ABoutons & BM_Non) r.Ajouter(KrBNo);
  if (ABoutons & BM_Annuler) r.Ajouter(KrBCancel);
  // BM_Ok becomes KrBOK only when the request is exactly BM_Annuler and BM_Ok. Alone, or with
  // BM_Oui for example, it gives KrBFermer. Unlisted bits are ignored, and 0 gives an empty set.
  if (ABoutons & BM_Ok) r.Ajouter(ABoutons == (BM_Annuler | BM_Ok) ? KrBOK : KrBFermer);
  if (ABoutons & BM_Reessayer) r.Ajouter(KrBRetry);
  if (ABoutons & BM_OuiPourTous) r.Ajouter(KrBYesToAll);
  if (ABoutons & BM_NonPourTous) r.Ajouter(KrBNoToAll);
  return r;
}

int AfficherMessageBoites(bool Afficher, const QString& Texte, const QString& Titre, TypeGenreMessage Genre,
                          TypeBoutonsMessage Boutons, QObject* Controle, int32_t, int32_t, int32_t, bool Modal) {
  // A message that is not to be shown is not journaled either; its result depends on the kind
  // alone.
  if (!Afficher) return ResultatMessageNonAffiche(Genre);
  const bool service = ModeService();
  // Journaled before anything is shown, so the entry does not depend on how the box ends.
  if (service) Journaliser(Titre, Texte);
  if (!AvecFenetres()) {
    if (!service) return AfficherMessageParDefaut(Afficher, Texte, Titre, Genre, Boutons, Controle, 0, 0, 0, Modal);
    // Nobody at the screen: the answer the box would take when its delay ran out.
    const int reponse = ReponseSansUtilisateur(Genre, Boutons);
    const TKrBDBoutons boutons = ConvertirBoutonsMessage(Boutons);
    const TypeGenreMessage g = GenreNormalise(Genre);
    // The answer is journaled only where there was a choice: not for the information kinds or
    // GB_MonsieurFiche, nor when KrBFermer is the only button.
    if ((g == GB_Confirmation || g == GB_Simple) && boutons != TKrBDBoutons{KrBFermer})
      JournaliserReponseSansUtilisateur(Titre, Texte, BoutonFermetureParDefaut(boutons));
    return reponse;
  }
  const TKrBDBoutons boutons = ConvertirBoutonsMessage(Boutons);
  // In service mode the control is ignored and the text box with its delay is used instead. A null
  // Controle, or an object that is not a widget, leads there too.
  if (auto* controle = qobject_cast<QWidget*>(Controle); controle != nullptr && !service)
    return MontrerAvecControle(*controle, Titre, Genre, boutons, Modal);
  return Montrer(ConstruireBoite(Texte, Titre, service ? KDelaiService : 0, Genre, boutons, service), Modal);
}

void AfficherMessageAvecDelaiBoites(const QString& Texte, const QString& Titre, uint32_t Delai,
                                    TypeGenreMessage Genre, TypeBoutonsMessage Boutons, int32_t, bool Modal) {
  const bool service = ModeService();
  if (service) {
    Journaliser(Titre, Texte);
    // Outside service mode 0 stays 0, and ConstruireBoite then sets no delay.
    if (Delai == 0) Delai = KDelaiService;
  }
  if (!AvecFenetres()) {
    if (!service) AfficherMessageAvecDelaiParDefaut(Texte, Titre, Delai, Genre, Boutons, 0, Modal);
    // In service mode the journal entry is all that remains, since there is no result to return.
    return;
  }
  // The clicked button is dropped: this routine returns nothing to its caller.
  Montrer(ConstruireBoite(Texte, Titre, Delai, Genre, ConvertirBoutonsMessage(Boutons), true), Modal);
}

// Call it before the first message that should use these boxes. A second call merely stores the
// same addresses again.
void InstallerRoutinesMessages() {
  CrochetAfficherMessage = &AfficherMessageBoites;
  CrochetAfficherMessageAvecDelai = &AfficherMessageAvecDelaiBoites;
  CrochetBoiteMessageOuverte = &MessageEnCours;
}
