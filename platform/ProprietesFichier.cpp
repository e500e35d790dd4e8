/*
 * Judges files by their stat data: type, write bits and owner of a named file, or the identity of
 * an open one.
 */
#include "platform/ProprietesFichier.h"

#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

bool FichierPartageDeConfiance(const QString& chemin) {
  struct stat s {};
  // lstat describes a link itself, so a symbolic link fails the S_ISREG test.
  if (::lstat(QFile::encodeName(chemin).constData(), &s) != 0) return false;
  if (!S_ISREG(s.st_mode)) return false;
  if ((s.st_mode & (S_IWGRP | S_IWOTH)) != 0) return false;
  return s.st_uid == ::geteuid() || s.st_uid == 0;
}

bool DescripteurDesigneChemin(int descripteur, const QString& chemin) {
  struct stat ouvert {};
  struct stat nomme {};
  if (descripteur < 0 || ::fstat(descripteur, &ouvert) != 0) return false;
  if (::stat(QFile::encodeName(chemin).constData(), &nomme) != 0) return false;
  // Inode numbers are unique only within one device.
  return ouvert.st_dev == nomme.st_dev && ouvert.st_ino == nomme.st_ino;
}
