/*
 * Reads and writes whole texts with their encoding, and unifies line ends. Files and embedded
 * resources share one reading path: all the bytes are gathered under a size limit, the encoding is
 * settled with the caller's choice as the default, and what follows the byte order mark is
 * decoded. Writing replaces the whole file, mark first. Failures to open, read or write raise
 * exceptions that carry the file or resource name.
 */
#include "localisation/FichierTexte.h"

#include <QFileInfo>
#include <QIODevice>
#include <algorithm>

#include "foundation/text/KrFormat.h"

namespace {

// Reads every byte of the stream from its start, refusing more than TailleMaximaleTexte
// bytes (the announced size is checked first, the bytes actually read as well: a stream may
// grow while it is read).
QByteArray LireOctets(QIODevice& flux, const QString& nom) {
  // Built only at the moment of the throw, so errorString() describes the failure that has just
  // happened.
  const auto echec = [&] {
    return EReadError(Format(LoadResString(FichierTexte_RS_LectureImpossible_SS), {nom, flux.errorString()}));
  };
  const auto tropGrand = [&](qint64 taille) {
    return EReadError(Format(LoadResString(FichierTexte_RS_TexteTropGrand_SDD),
                             {nom, QVariant::fromValue<qlonglong>(taille),
                              QVariant::fromValue<qlonglong>(TailleMaximaleTexte)}));
  };
  // A sequential stream cannot seek, so it is read from where it stands.
  if (!flux.isSequential() && !flux.seek(0)) throw echec();
  const qint64 annonce = flux.size();
  if (annonce > TailleMaximaleTexte) throw tropGrand(annonce);
  constexpr qint64 Bloc = 64 * 1024;
  QByteArray octets;
  // The spare block leaves room for the final read, the one that finds the end, without a
  // reallocation when the announced size is right. The max guards against a negative size.
  octets.reserve(std::max<qint64>(annonce, 0) + Bloc);
  for (;;) {
    const qsizetype avant = octets.size();
    // The limit plus one byte is enough to prove an excess. As octets never holds more than the
    // limit here, voulu is at least 1; a request for 0 bytes would look like the end of the
    // stream.
    const qint64 voulu = std::min<qint64>(Bloc, TailleMaximaleTexte + 1 - avant);
    octets.resize(avant + voulu);
    const qint64 lus = flux.read(octets.data() + avant, voulu);
    if (lus < 0) throw echec();
    // Cuts off the part of the block that the read did not fill.
    octets.resize(avant + lus);
    if (octets.size() > TailleMaximaleTexte) throw tropGrand(octets.size());
    // A short read does not end the loop, only an empty one does.
    if (lus == 0) break;
  }
  return octets;
}

// Returns the number of raw bytes, mark included, not the length of the decoded text.
qint64 DecoderContenu(const QByteArray& octets, const QString& nom, QString& contenu,
                      TEncodage parDefaut, TEncodage& effectif) {
  const int marque = DetecterEncodage(octets, effectif, parDefaut);
  const QByteArrayView corps = QByteArrayView(octets).sliced(marque);
  // UTF-16 units take 2 bytes. A file of 7 bytes with a 2-byte mark leaves 5, which is refused
  // before contenu is touched.
  if ((effectif == TEncodage::Utf16LE || effectif == TEncodage::Utf16BE) && corps.size() % 2 != 0)
    throw EReadError(Format(LoadResString(FichierTexte_RS_Utf16Impair_SD),
                            {nom, QVariant::fromValue<qlonglong>(corps.size())}));
  contenu = DecoderTexte(corps, effectif);
  return octets.size();
}

QByteArray Preambule(TEncodage encodage) {
  switch (encodage) {
    case TEncodage::Utf8:
      return QByteArrayLiteral("\xEF\xBB\xBF");
    case TEncodage::Utf16LE:
      return QByteArrayLiteral("\xFF\xFE");
    case TEncodage::Utf16BE:
      return QByteArrayLiteral("\xFE\xFF");
    // These two have no mark, so nothing is written ahead of their text.
    case TEncodage::Ansi:
    case TEncodage::Ascii:
      break;
  }
  return {};
}

// A resource name or type that designates exactly one entry under the module.
bool NomDeRessourceValide(const QString& nom) {
  return !nom.isEmpty() && !nom.contains(u'/') && !nom.contains(u'\\') && nom != u"." && nom != u"..";
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TFichierTexte

TFichierTexte::TFichierTexte(const QString& ANomFichier, QIODevice::OpenMode AMode) : QFile(ANomFichier) {
  // A constructed object is thus open; otherwise the constructor throws.
  if (open(AMode)) return;
  // This only chooses the exception type. Write-only or truncating modes count as creation;
  // read-write without Truncate counts as opening an existing file.
  const bool creation = AMode.testFlag(QIODevice::Truncate) ||
                        (AMode.testFlag(QIODevice::WriteOnly) && !AMode.testFlag(QIODevice::ReadOnly));
  if (creation)
    throw EFCreateError(Format(LoadResString(FichierTexte_RS_CreationImpossible_SS), {ANomFichier, errorString()}));
  throw EFOpenError(Format(LoadResString(FichierTexte_RS_OuvertureImpossible_SS), {ANomFichier, errorString()}));
}

qint64 TFichierTexte::LireContenu(QString& AContenu, TEncodage AEncodageParDefaut) {
  TEncodage effectif;
  return LireContenu(AContenu, AEncodageParDefaut, effectif);
}

qint64 TFichierTexte::LireContenu(QString& AContenu, TEncodage AEncodageParDefaut, TEncodage& AEncodageEffectif) {
  const QByteArray octets = LireOctets(*this, fileName());
  return DecoderContenu(octets, fileName(), AContenu, AEncodageParDefaut, AEncodageEffectif);
}

qint64 TFichierTexte::EcrireContenu(const QString& AContenu, TEncodage AEncodage) {
  const auto echec = [&] {
    return EWriteError(Format(LoadResString(FichierTexte_RS_EcritureImpossible_SS), {fileName(), errorString()}));
  };
  // Emptied first, so that a shorter text leaves no tail of the old one behind.
  if (!resize(0) || !seek(0)) throw echec();
  // An empty text gives a file of 0 bytes, without even a mark.
  if (AContenu.isEmpty()) return 0;
  const QByteArray octets = Preambule(AEncodage) + EncoderTexte(AContenu, AEncodage);
  // QFile buffers its writes, so an error such as a full disk may only show at the flush.
  if (write(octets) != octets.size() || !flush()) throw echec();
  return octets.size();
}

// ---------------------------------------------------------------------------------------------
// TRessourceTexte

TRessourceTexte::TRessourceTexte(const QString& AModule, const QString& ANom, const QString& AType)
    : FChemin(u':' + AModule + u'/' + AType + u'/' + ANom) {
  // With module "/module_1", type "RCDATA" and name "CHAINES" the path is
  // ":/module_1/RCDATA/CHAINES"; an empty module gives ":/RCDATA/CHAINES". Directories also exist
  // in the resource tree, hence the isDir test.
  if (!NomDeRessourceValide(ANom) || !NomDeRessourceValide(AType) || !QFile::exists(FChemin) ||
      QFileInfo(FChemin).isDir())
    throw EResNotFound(Format(LoadResString(RessourceTexte_RS_RessourceIntrouvable_S), {ANom}));
}

qint64 TRessourceTexte::LireContenu(QString& AContenu, TEncodage AEncodageParDefaut) {
  TEncodage effectif;
  return LireContenu(AContenu, AEncodageParDefaut, effectif);
}

qint64 TRessourceTexte::LireContenu(QString& AContenu, TEncodage AEncodageParDefaut, TEncodage& AEncodageEffectif) {
  // Opened afresh at each call, since the object keeps only the path. If the module was
  // unregistered since construction, the open fails and raises.
  QFile flux(FChemin);
  if (!flux.open(QIODevice::ReadOnly))
    throw EResNotFound(Format(LoadResString(RessourceTexte_RS_RessourceIntrouvable_S), {FChemin}));
  const QByteArray octets = LireOctets(flux, FChemin);
  return DecoderContenu(octets, FChemin, AContenu, AEncodageParDefaut, AEncodageEffectif);
}

// ---------------------------------------------------------------------------------------------

QString ConvertirFinsDeLigne(const QString& AText, TStyleFinLigne AStyle) {
  QStringView fin;
  switch (AStyle) {
    case TStyleFinLigne::CrLf:
      fin = u"\r\n";
      break;
    case TStyleFinLigne::Lf:
      fin = u"\n";
      break;
    case TStyleFinLigne::Cr:
      fin = u"\r";
      break;
  }
  QString resultat;
  resultat.reserve(AText.size());
  const qsizetype n = AText.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = AText[i];
    if (c == u'\r') {
      // Takes "\r\n" as one line end. With Lf, "a\r\nb\rc" becomes "a\nb\nc", while "\n\r" counts
      // as two ends.
      if (i + 1 < n && AText[i + 1] == u'\n') ++i;
      resultat.append(fin);
    } else if (c == u'\n') {
      resultat.append(fin);
    } else {
      resultat.append(c);
    }
  }
  return resultat;
}
