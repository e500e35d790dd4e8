/*
 * Each constructor picks TCadreMessage as the content frame and hands the caption and buttons to
 * its base box. The confirmation and information boxes do it through an initialising call once
 * their base exists, the other two straight through the base constructor.
 */
#include "ui/boites/KrMessagesTexte.h"

TKrSkinBoiteDeDialogueNCheckBox::TKrSkinBoiteDeDialogueNCheckBox(QWidget* AOwner, TKrbsSkinData* ASkinData,
                                                                 const QString& ACaption, TKrBDBoutons ABoutons)
    : TKrCustomSkinBoiteDeDialogue(AOwner, ASkinData, &ClasseCadre<TCadreMessage>, ACaption, ABoutons) {}

TKrConfirmationNCheckBox::TKrConfirmationNCheckBox(QWidget* AOwner, TKrbsSkinData* ASkinData, TKrBDBoutons ABoutons)
    : TKrcustomConfirmation(AOwner) {
  InitialiserMessage(ABoutons, ASkinData, &ClasseCadre<TCadreMessage>, CaptionConfirmation(true));
}

TKrInformationNCheckBox::TKrInformationNCheckBox(QWidget* AOwner, TKrbsSkinData* ASkinData)
    : TKrCustomInformation(AOwner) {
  InitialiserInformation(CaptionInformation(true), ASkinData, &ClasseCadre<TCadreMessage>);
}

TKrMrFicheNCheckBox::TKrMrFicheNCheckBox(QWidget* AOwner, TKrbsSkinData* ASkinData, const QString& ACaption)
    : TKrMrFiche(AOwner, ASkinData, &ClasseCadre<TCadreMessage>, ACaption) {}

TCadreMessage* CadreMessage(const TKrCustomBoiteDeDialogue& ABoite) {
  // A box without any frame gives null too, since dynamic_cast accepts a null pointer.
  return dynamic_cast<TCadreMessage*>(ABoite.Cadre());
}
