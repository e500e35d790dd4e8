#pragma once
// Whole texts in files and in resources: read with their encoding found from a byte-order mark
// (else the caller's default), written with the encoding's preamble; and line ends rewritten
// to one style.
//
// A text is read whole into memory: a stream of more than TailleMaximaleTexte bytes is refused
// (EReadError) before anything is allocated for it, and so is a UTF-16 text with an odd number
// of bytes after its mark. Bytes that are not valid in the encoding become U+FFFD.

#include <QFile>
#include <QString>
#include <cstdint>

#include "foundation/kernel/KrExceptions.h"
#include "foundation/text/MethodesTexte.h"

// The largest stream read as one text, in bytes.
inline constexpr qint64 TailleMaximaleTexte = 64 * 1024 * 1024;

KR_RESOURCESTRING(FichierTexte_RS_OuvertureImpossible_SS, "Impossible d'ouvrir le fichier %s : %s");
KR_RESOURCESTRING(FichierTexte_RS_CreationImpossible_SS, "Impossible de créer le fichier %s : %s");
KR_RESOURCESTRING(FichierTexte_RS_LectureImpossible_SS, "Impossible de lire « %s » : %s");
KR_RESOURCESTRING(FichierTexte_RS_EcritureImpossible_SS, "Impossible d'écrire dans le fichier %s : %s");
KR_RESOURCESTRING(FichierTexte_RS_TexteTropGrand_SDD,
                  "Le texte « %s » est trop grand : %d octets, au plus %d");
KR_RESOURCESTRING(FichierTexte_RS_Utf16Impair_SD,
                  "Le texte UTF-16 « %s » a un nombre impair d'octets (%d)");
KR_RESOURCESTRING(RessourceTexte_RS_RessourceIntrouvable_S, "Ressource %s introuvable");

// A resource that the module does not hold.
KR_DECLARER_EXCEPTION(EResNotFound, Exception);

// A file opened as a stream, with the whole-text operations. Not copyable (a QFile).
class TFichierTexte : public QFile {
 public:
  // Opens the file; raises EFCreateError when a mode that creates (WriteOnly without
  // ReadOnly, or Truncate) fails, EFOpenError otherwise.
  TFichierTexte(const QString& ANomFichier, QIODevice::OpenMode AMode);

  // Reads the whole file from its start: AContenu receives the text decoded with the
  // encoding of its byte-order mark (the mark itself left out), else with
  // AEncodageParDefaut. Answers the file's byte count, mark included (0 for an empty file).
  qint64 LireContenu(QString& AContenu, TEncodage AEncodageParDefaut);
  qint64 LireContenu(QString& AContenu, TEncodage AEncodageParDefaut, TEncodage& AEncodageEffectif);

  // Empties the file, then writes the encoding's preamble (the mark of UTF-8 or UTF-16,
  // nothing for a single-byte encoding) and the encoded text; an empty text writes nothing
  // at all. Answers the number of bytes written, preamble included. EWriteError on failure.
  qint64 EcrireContenu(const QString& AContenu, TEncodage AEncodage);
};

// A text resource of a module, read whole. A module is the root under which its resources
// are registered with Qt's resource system: "" for the program's own resources, "/<root>"
// for a language module registered under that map root. The resource is the entry
// ":<module>/<type>/<name>". Not copyable.
class TRessourceTexte {
 public:
  // Raises EResNotFound when the module holds no such resource (a name or type that is
  // empty or holds "/" or "\" names none).
  TRessourceTexte(const QString& AModule, const QString& ANom, const QString& AType);
  TRessourceTexte(const TRessourceTexte&) = delete;
  TRessourceTexte& operator=(const TRessourceTexte&) = delete;

  // As TFichierTexte::LireContenu, on the resource's bytes.
  qint64 LireContenu(QString& AContenu, TEncodage AEncodageParDefaut);
  qint64 LireContenu(QString& AContenu, TEncodage AEncodageParDefaut, TEncodage& AEncodageEffectif);

  [[nodiscard]] const QString& Chemin() const { return FChemin; }

 private:
  QString FChemin;
};

// Line-end styles.
enum class TStyleFinLigne : uint8_t {
  CrLf = 0,
  Lf = 1,
  Cr = 2,
};

// The text with every line end (CR LF, a lone CR or a lone LF) written in the one style;
// every other character copied unchanged.
[[nodiscard]] QString ConvertirFinsDeLigne(const QString& AText, TStyleFinLigne AStyle);
