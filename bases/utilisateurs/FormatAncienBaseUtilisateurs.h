#pragma once
// The reader of the old sequential user-base file (any ".profils" file whose first two bytes
// are not the current signature 341): four sections, profiles, users, groups, assignments,
// each
//
//   Cardinal version, Integer count, Cardinal last ident, count fixed-size records (the size
//   and the fields' offsets depend on the version), an end marker
//
// Texts are short strings (single-byte Windows-1252 or UTF-16, length first); logins and
// passwords are in their old enciphered forms (or plain, for the oldest logins) and are
// converted to the current ones; a password is never decoded here.
//
// Reading is all or nothing for a section: a version not listed, a count beyond the bytes
// present or a wrong end marker raises EExceptionLectureStream with the section's message.

#include <QByteArray>
#include <cstdint>

#include "bases/utilisateurs/BaseXiUtilisateurs.h"
#include "foundation/kernel/ResourceStrings.h"
#include "foundation/kernel/Version.h"

KR_RESOURCESTRING(FormatAncienBaseUtilisateurs_RS_VersionProfils, "Version ProfilServeur inconnue");
KR_RESOURCESTRING(FormatAncienBaseUtilisateurs_RS_FinProfils,
                  "Un problème est survenu lors de la lecture des profils serveur !");
KR_RESOURCESTRING(FormatAncienBaseUtilisateurs_RS_VersionUtilisateurs, "Version Utilisateurs inconnue");
KR_RESOURCESTRING(FormatAncienBaseUtilisateurs_RS_FinUtilisateurs,
                  "Un problème est survenu lors de la lecture des utilisateurs !");
KR_RESOURCESTRING(FormatAncienBaseUtilisateurs_RS_VersionGroupes, "Version groupe utilisateurs inconnue");
KR_RESOURCESTRING(FormatAncienBaseUtilisateurs_RS_FinGroupes, "Problème de lecture des groupes utilisateurs");
KR_RESOURCESTRING(FormatAncienBaseUtilisateurs_RS_FinAffectations, "Problème de lecture de l'affectation utilisateur");

class TNetFormatterBaseUtilisateursAncienne {
 public:
  static constexpr int VersionFormat = 5;
  // Every file whose signature is not the current one.
  [[nodiscard]] static bool Accepte(uint16_t signature);
  // What such a file reports as its version: 1.0.0.0.
  [[nodiscard]] static TypeVersion Version();
  // Reads the whole file into the tables, which are emptied first (and left empty when the
  // reading fails).
  static void Lire(const QByteArray& octets, TBaseXiUtilisateurs& base);
};
