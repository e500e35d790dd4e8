/*
 * Builds the two dialogs around an editor frame: a box with a row of buttons made from a set of
 * kinds, and a variant with a title band on top. A click ends the dialog through done() with the
 * modal result of its kind. The title lives in the label while viewing and in a line edit laid
 * over it in design mode; SetMode moves the text between the two and Caption reads whichever is
 * current.
 */
#include "ui/aide/KrMrFicheEditeur.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/application/KrMessagesAvecDelai.h"
#include "foundation/kernel/ResourceStrings.h"

KR_RESOURCESTRING(KrMrFicheEditeur_RS_Oui, "&Oui");
KR_RESOURCESTRING(KrMrFicheEditeur_RS_OuiPourTous, "Oui pour &tous");
KR_RESOURCESTRING(KrMrFicheEditeur_RS_Non, "&Non");
KR_RESOURCESTRING(KrMrFicheEditeur_RS_NonPourTous, "Non pour t&ous");
KR_RESOURCESTRING(KrMrFicheEditeur_RS_Annuler, "Annuler");
KR_RESOURCESTRING(KrMrFicheEditeur_RS_Ok, "OK");
KR_RESOURCESTRING(KrMrFicheEditeur_RS_Reessayer, "&Réessayer");
KR_RESOURCESTRING(KrMrFicheEditeur_RS_Fermer, "&Fermer");
KR_RESOURCESTRING(KrMrFicheEditeur_RS_Creer, "&Créer");
KR_RESOURCESTRING(KrMrFicheEditeur_RS_Interrompre, "&Interrompre");
KR_RESOURCESTRING(KrMrFicheEditeur_RS_Exporter, "&Exporter");

namespace {
// Indexed by TKrBDBouton, so the order must follow the enum. The first entry is null, and
// SetBoutons avoids it by starting at KrBYes.
const TResourceString* const KTextesBoutons[KNombreBoutons] = {
    nullptr,
    &KrMrFicheEditeur_RS_Oui,
    &KrMrFicheEditeur_RS_OuiPourTous,
    &KrMrFicheEditeur_RS_Non,
    &KrMrFicheEditeur_RS_NonPourTous,
    &KrMrFicheEditeur_RS_Annuler,
    &KrMrFicheEditeur_RS_Ok,
    &KrMrFicheEditeur_RS_Reessayer,
    &KrMrFicheEditeur_RS_Fermer,
    &KrMrFicheEditeur_RS_Creer,
    &KrMrFicheEditeur_RS_Interrompre,
    &KrMrFicheEditeur_RS_Exporter,
};
}  // namespace

// Kinds without a case of their own, such as KrBFermer, KrBCreer and KrBExporter, end in MR_Ok.
int ResultatModalBouton(TKrBDBouton ABouton) {
  switch (ABouton) {
    case KrBYes: return MR_Yes;
    case KrBYesToAll: return MR_YesToAll;
    case KrBNo: return MR_No;
    case KrBNoToAll: return MR_NoToAll;
    case KrBCancel:
    case KrBInterrompre: return MR_Cancel;
    case KrBRetry: return MR_Retry;
    case KrBAucun: return MR_None;
    default: return MR_Ok;
  }
}

TBoiteEditeur::TBoiteEditeur(QWidget* AParent, TKrBDBoutons ABoutons)
    : QDialog(AParent), FCadre(new TKrSkinCadreEditeur(this)), FDisposition(new QVBoxLayout(this)),
      FRangee(new QHBoxLayout()) {
  FDisposition->addWidget(FCadre, 1);
  // The stretch comes first and pushes the buttons to the right.
  FRangee->addStretch(1);
  FDisposition->addLayout(FRangee);
  SetBoutons(ABoutons);
}

void TBoiteEditeur::SetBoutons(TKrBDBoutons ABoutons) {
  FBoutons = ABoutons;
  // Deleting a button also takes it out of the row's layout.
  for (const QPointer<QPushButton>& b : FBoutonsCrees) delete b.data();
  FBoutonsCrees.clear();
  for (int i = KrBYes; i < KNombreBoutons; ++i) {
    const auto genre = static_cast<TKrBDBouton>(i);
    if (!ABoutons.Contient(genre)) continue;
    auto* bouton = new QPushButton(LoadResString(*KTextesBoutons[i]), this);
    // Bouton finds the button again through this property.
    bouton->setProperty("KrBouton", i);
    connect(bouton, &QPushButton::clicked, this, [this, genre] { done(ResultatModalBouton(genre)); });
    FRangee->addWidget(bouton);
    FBoutonsCrees.append(bouton);
  }
}

QPushButton* TBoiteEditeur::Bouton(TKrBDBouton ABouton) const {
  for (const QPointer<QPushButton>& b : FBoutonsCrees)
    if (b != nullptr && b->property("KrBouton").toInt() == ABouton) return b;
  return nullptr;
}

TKrMrFicheEditeur::TKrMrFicheEditeur(QWidget* AParent, TKrModeEditeur AMode)
    : TBoiteEditeur(AParent, {KrBFermer}), FTitre(new QLabel(this)) {
  // Plain text, so that markup in a title is shown as typed.
  FTitre->setTextFormat(Qt::PlainText);
  QFont police = FTitre->font();
  police.setBold(true);
  FTitre->setFont(police);
  Disposition()->insertWidget(0, FTitre);
  Cadre()->SetTypeEditeur(KrAide);
  SetMode(AMode);
}

void TKrMrFicheEditeur::SetMode(TKrModeEditeur AMode) {
  FMode = AMode;
  Cadre()->SetMode(AMode);
  // Both branches test the edit field, so setting the same mode twice neither creates a second
  // field nor loses the typed title.
  if (AMode == KrMConception && FEditionTitre == nullptr) {
    FEditionTitre = new QLineEdit(FTitre->text(), FTitre);
    FEditionTitre->setFrame(false);
    FEditionTitre->setFont(FTitre->font());
    // A band of 300 x 20 gives a field of 268 x 18 at (24, 2), leaving 8 pixels free on the right;
    // the max calls keep a small band from giving a negative size.
    FEditionTitre->setGeometry(24, 2, std::max(0, FTitre->width() - 32), std::max(0, FTitre->height() - 2));
    FEditionTitre->show();
  } else if (AMode == KrMVisualisation && FEditionTitre != nullptr) {
    // The text is copied before the field is deleted; the QPointer then reads null, which sends
    // Caption back to the label.
    FTitre->setText(FEditionTitre->text());
    delete FEditionTitre.data();
  }
  FTitre->show();
}

QString TKrMrFicheEditeur::Caption() const { return FEditionTitre != nullptr ? FEditionTitre->text() : FTitre->text(); }

void TKrMrFicheEditeur::SetCaption(const QString& ACaption) {
  FTitre->setText(ACaption);
  if (FEditionTitre != nullptr) FEditionTitre->setText(ACaption);
  setWindowTitle(ACaption);
}
