#pragma once
// The two entry points through which every message is shown to the user. Each calls
// through a program-wide routine that the user interface replaces with its message boxes;
// until one is installed, the default routine writes the message to the standard error
// stream and answers as a box that is not shown. Main thread only.

#include <QObject>
#include <QString>
#include <cstdint>

// The kind of box.
using TypeGenreMessage = uint8_t;
constexpr TypeGenreMessage GB_Information = 0;
constexpr TypeGenreMessage GB_Confirmation = 1;
constexpr TypeGenreMessage GB_Simple = 2;
constexpr TypeGenreMessage GB_InformationOk = 3;
constexpr TypeGenreMessage GB_MonsieurFiche = 4;

// The buttons asked for, one bit each.
using TypeBoutonsMessage = uint8_t;
constexpr TypeBoutonsMessage BM_Oui = 1 << 0;
constexpr TypeBoutonsMessage BM_Non = 1 << 1;
constexpr TypeBoutonsMessage BM_Annuler = 1 << 2;
constexpr TypeBoutonsMessage BM_Ok = 1 << 3;
constexpr TypeBoutonsMessage BM_Reessayer = 1 << 4;
constexpr TypeBoutonsMessage BM_OuiPourTous = 1 << 6;
constexpr TypeBoutonsMessage BM_NonPourTous = 1 << 7;

// Modal results.
constexpr int MR_None = 0;
constexpr int MR_Ok = 1;
constexpr int MR_Cancel = 2;
constexpr int MR_Retry = 4;
constexpr int MR_Yes = 6;
constexpr int MR_No = 7;
constexpr int MR_NoToAll = 9;
constexpr int MR_YesToAll = 10;

// `Controle`: a widget shown in the box in place of the texts, or null (a QObject here, so
// that the lower layers need no widget library).
using TypeAfficherMessage = int (*)(bool Afficher, const QString& Texte, const QString& Titre,
                                    TypeGenreMessage Genre, TypeBoutonsMessage Boutons, QObject* Controle,
                                    int32_t Reserve1, int32_t Reserve2, int32_t Reserve3, bool Modal);
using TypeAfficherMessageAvecDelai = void (*)(const QString& Texte, const QString& Titre, uint32_t Delai,
                                              TypeGenreMessage Genre, TypeBoutonsMessage Boutons,
                                              int32_t Reserve, bool Modal);

// The routines behind the entry points: null until the first call installs the default, or
// until the user interface installs its own.
extern TypeAfficherMessage CrochetAfficherMessage;
extern TypeAfficherMessageAvecDelai CrochetAfficherMessageAvecDelai;

// Shows a message box; the modal result of the button chosen. With Afficher false nothing
// is shown and the result is 1 for Genre 3 and 4, 6 otherwise.
int AfficherMessage(bool Afficher, const QString& Texte, const QString& Titre, TypeGenreMessage Genre,
                    TypeBoutonsMessage Boutons, QObject* Controle = nullptr, int32_t Reserve1 = 0,
                    int32_t Reserve2 = 0, int32_t Reserve3 = 0, bool Modal = true);
// The same box, closing itself after Delai milliseconds (0: no delay).
void AfficherMessageAvecDelai(const QString& Texte, const QString& Titre, uint32_t Delai,
                              TypeGenreMessage Genre, TypeBoutonsMessage Boutons, int32_t Reserve = 0,
                              bool Modal = true);

// Whether a message box is open: the routine the user interface installs (its registry of
// boxes shown modally) when there is one; otherwise whether a call of the two entry points
// above is still running (a modal box runs the event loop inside it).
using TypeBoiteMessageOuverte = bool (*)();
extern TypeBoiteMessageOuverte CrochetBoiteMessageOuverte;
[[nodiscard]] bool BoiteMessageOuverte();

// How many boxes have been asked for modally (shown at once) through the two entry points
// since the program started. A box asked for without Modal waits in the toolkit's queue until
// the next box is shown: while this count has not moved since it was asked, it still waits.
[[nodiscard]] uint64_t NombreMessagesModauxDemandes();

// The result of a box that is not shown: 1 for Genre 3 and 4, 6 otherwise.
[[nodiscard]] int ResultatMessageNonAffiche(TypeGenreMessage Genre);

// The default routines: the title and the text on the standard error stream.
int AfficherMessageParDefaut(bool Afficher, const QString& Texte, const QString& Titre,
                             TypeGenreMessage Genre, TypeBoutonsMessage Boutons, QObject* Controle,
                             int32_t Reserve1, int32_t Reserve2, int32_t Reserve3, bool Modal);
void AfficherMessageAvecDelaiParDefaut(const QString& Texte, const QString& Titre, uint32_t Delai,
                                       TypeGenreMessage Genre, TypeBoutonsMessage Boutons, int32_t Reserve,
                                       bool Modal);
