#pragma once
// The help resources of the language module: one XML document per identifier,
// "<racine><identifiant>.xml", of the form
//
//   <AideVelimar titre="Donn&#233;es" type="KrAide" largeur="400" hauteur="300">
//     <![CDATA[ <p>HTML body</p> ]]>
//   </AideVelimar>
//
// The root is a path or a Qt resource root: unless one is set, the folder "AIDE/" of the attached
// language module (":<module>/AIDE/"), so that a module registered as a resource and a folder on
// disk read the same way. Identifiers are plain names
// (letters, digits, "_", "-", "."; no path); documents above 1 MiB are refused.

#include <QString>
#include <cstdint>

enum TKrModeEditeur : uint8_t { KrMVisualisation, KrMConception };
enum TKrTypeEditeur : uint8_t { KrAucun, KrBoite, KrInformation, KrConfirmation, KrAide };
constexpr int KNombreTypesEditeur = 5;

struct TAideVelimar {
  QString Titre;
  TKrTypeEditeur Type = KrAide;
  int Largeur = 0;  // 0: not given
  int Hauteur = 0;
  QString Html;
};

constexpr int64_t KTailleMaxAide = 1 << 20;
// Editor sizes read from a document are kept within these bounds.
constexpr int KTailleMaxEditeur = 4000;

void DefinirRacineAide(const QString& ARacine);  // empty: the language module's again
[[nodiscard]] QString RacineAide();

// Reads the help document of the identifier. False, with the reason in AErreur, when the
// identifier is not a plain name, the document is missing, too large or not a help document.
bool LireAide(const QString& AIdentifiant, TAideVelimar& AAide, QString* AErreur = nullptr);
// Reads a help document from its text (same checks but the size).
bool AnalyserAide(const QByteArray& AContenu, TAideVelimar& AAide, QString* AErreur = nullptr);
// The title of the identifier's help document; empty on any failure.
[[nodiscard]] QString TitreAide(const QString& AIdentifiant);
