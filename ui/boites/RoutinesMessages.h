#pragma once
// The toolkit's routines behind AfficherMessage and AfficherMessageAvecDelai, installed by
// EnregistrerUi: the boxes of the toolkit (skin data number 1 of the skin manager when there is
// one). Without a widget application they answer as the foundation's default routines. As a
// service, every box closes itself (5000 ms when no delay is asked) and its text is journalled.
//
// Nobody to answer: a box that closes itself after its delay, and a service without a display,
// take the box's closing default (the answer of Escape: cancel, no to all, no, else close), the
// same on both paths; that answer is journalled for a box that offered a choice.

#include "foundation/application/KrMessagesAvecDelai.h"
#include "ui/boites/KrBoiteDeDialogue.h"

// The boxes' buttons for the flags asked: BM_Ok is "&Valider" only with BM_Annuler and
// nothing else, "&Fermer" otherwise; bit 5 gives no button.
[[nodiscard]] TKrBDBoutons ConvertirBoutonsMessage(TypeBoutonsMessage ABoutons);
// The answer a box of that kind with those buttons gives when nobody answers it: its closing
// default's result (1 for the information and help-character boxes, whose only button closes).
[[nodiscard]] int ReponseSansUtilisateur(TypeGenreMessage Genre, TypeBoutonsMessage Boutons);
// Journals a message (title, or "Message" when empty, and text) among the program's events.
void JournaliserMessage(const QString& Titre, const QString& Texte);
// Journals the answer a box took because nobody answered it.
void JournaliserReponseSansUtilisateur(const QString& Titre, const QString& Texte, TKrBDBouton AReponse);

int AfficherMessageBoites(bool Afficher, const QString& Texte, const QString& Titre, TypeGenreMessage Genre,
                          TypeBoutonsMessage Boutons, QObject* Controle, int32_t Reserve1, int32_t Reserve2,
                          int32_t Reserve3, bool Modal);
void AfficherMessageAvecDelaiBoites(const QString& Texte, const QString& Titre, uint32_t Delai,
                                    TypeGenreMessage Genre, TypeBoutonsMessage Boutons, int32_t Reserve,
                                    bool Modal);

// Puts the two routines in the entry points' variables.
void InstallerRoutinesMessages();
