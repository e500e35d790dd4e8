#pragma once
// The message boxes that host no control: the four kinds of box with the message frame
// (TCadreMessage) as their content. The confirmation and information captions name the
// application with its year.

#include "ui/boites/CadreMessage.h"
#include "ui/boites/KrMessages.h"

class TKrSkinBoiteDeDialogueNCheckBox : public TKrCustomSkinBoiteDeDialogue {
 public:
  explicit TKrSkinBoiteDeDialogueNCheckBox(QWidget* AOwner = nullptr, TKrbsSkinData* ASkinData = nullptr,
                                           const QString& ACaption = QString(), TKrBDBoutons ABoutons = {});
};

class TKrConfirmationNCheckBox : public TKrcustomConfirmation {
 public:
  explicit TKrConfirmationNCheckBox(QWidget* AOwner = nullptr, TKrbsSkinData* ASkinData = nullptr,
                                    TKrBDBoutons ABoutons = {KrBYes, KrBNo});
};

class TKrInformationNCheckBox : public TKrCustomInformation {
 public:
  explicit TKrInformationNCheckBox(QWidget* AOwner = nullptr, TKrbsSkinData* ASkinData = nullptr);
};

class TKrMrFicheNCheckBox : public TKrMrFiche {
 public:
  explicit TKrMrFicheNCheckBox(QWidget* AOwner = nullptr, TKrbsSkinData* ASkinData = nullptr,
                               const QString& ACaption = QString());
};

// The message frame of a box; null when its content is another frame.
[[nodiscard]] TCadreMessage* CadreMessage(const TKrCustomBoiteDeDialogue& ABoite);
