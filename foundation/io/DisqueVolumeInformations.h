#pragma once
// State of a drive: whether the folder at the root of a path can be listed and, when not,
// why. On Linux the "drive" of a path is the path itself when it is absolute.

#include <QString>

#include "foundation/kernel/ResourceStrings.h"

enum EDiskStatus {
  DS_UnKnown,
  DS_Success,
  DS_FileNotFound,
  DS_PathNotFound,
  DS_DriveIsInvalid,
  DS_DiskHasFiles,
  DS_DiskIsEmpty,
  DS_NoDiskInDrive,
  DS_DiskIsUnAccessible,
  DS_DiskIsFull,
  DS_DiskIsCorrupted,
  DS_DiskIsUnFormatted,
  DS_DiskIsWriteProtected,
  DS_NetworkUnReachable,
};

KR_RESOURCESTRING(DisqueVolumeInformations_RS_Inconnu, "Le disque est dans un état indéterminé.");

class TDisqueInfos {
 public:
  // Keeps the drive part of the path.
  explicit TDisqueInfos(const QString& AStrLecteurOrPath);

  [[nodiscard]] const QString& Lecteur() const { return FStrLecteur; }

  // Lists the drive's folder and maps the outcome to a status. When AMessage is given and
  // listing failed, it receives the status's text (or the system's message) followed by
  // " (<drive>/)".
  EDiskStatus GetStatutDisque(QString* AMessage = nullptr) const;
  static EDiskStatus GetStatutDisque(const QString& AStrLecteur, QString* AMessage, bool AEstUnLecteur);
  // The drive-type number (0 unknown, 1 no root, 2 removable, 3 fixed, 4 remote, 5 optical,
  // 6 RAM disk).
  [[nodiscard]] int GetTypeDisque() const;
  [[nodiscard]] static int GetTypeDisque(const QString& AStrLecteur, bool AEstUnLecteur);
  // True for DS_Success, DS_FileNotFound, DS_DiskHasFiles, DS_DiskIsEmpty and DS_DiskIsFull.
  bool LeDisqueEstPret(QString* AMessage = nullptr) const;
  static bool LeDisqueEstPret(const QString& AStrLecteur, QString* AMessage, bool AEstUnLecteur);

  // The status reached from an errno of listing (0: entries found; -1: the folder is empty).
  [[nodiscard]] static EDiskStatus StatutDeCodeErreur(int code);
  // The text of a status; empty for every status but DS_UnKnown.
  [[nodiscard]] static QString TexteStatut(EDiskStatus statut);

 private:
  QString FStrLecteur;
};
