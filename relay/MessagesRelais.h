#pragma once
// The relay's messages to the user and where they go when nobody is there to read them.
// Interactively a box waits for the user; as a service no box may wait (nobody would close it):
// every message goes through a box that closes itself after 5000 ms and is written to the
// relay's journal, refusals in its "Sécurité" category. Main thread only.

#include <QString>
#include <functional>

#include "foundation/application/KrMessagesAvecDelai.h"

// The relay's journal categories (declared by the application object).
inline const QString CategorieJournalBase = QStringLiteral("Base");
inline const QString CategorieJournalSecurite = QStringLiteral("Sécurité");
// The service secret holding the supervisor's enciphered password.
inline const QString SecretServiceMotDePasse = QStringLiteral("motdepasse");

// How long a box that closes itself stays (milliseconds).
inline constexpr uint32_t DelaiMessageRelais = 5000;

// Whether the relay runs as a service (the application's EstServiceNT, false without one).
[[nodiscard]] bool RelaisEnService();
// Replaces that answer (tests); null: the application's again.
void DefinirDetectionServiceRelais(std::function<bool()> detection);

// Shows a message: a modal box waiting for the user (AfficherMessage), or, as a service or
// when `avecDelai`, a box closing itself after DelaiMessageRelais (AfficherMessageAvecDelai).
// As a service the message is also journalled in `categorie`, with the priority given (a
// resource text of I_JournalEvenements.h; empty: warning).
void AfficherMessageRelais(const QString& texte, const QString& titre, TypeGenreMessage genre,
                           const QString& categorie, bool avecDelai = false, const QString& priorite = QString());

// Tells the administrator where the relay stands (logged in, listening, link lost): one line on
// standard error and an information event of the journal's "Base" category.
void AnnoncerRelais(const QString& texte);

// Writes one event in the relay's journal (nothing when no journal is registered).
void JournaliserRelais(const QString& categorie, const QString& priorite, const QString& titre, const QString& texte);
