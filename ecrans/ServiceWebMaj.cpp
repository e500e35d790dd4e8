/*
 * Builds the update service's SOAP request and decodes its answer, without any network transfer of
 * its own. An answer is read in two stages: LireEnveloppe extracts the text of "Reponse" from the
 * envelope, and LireDocumentMiseAJour parses such a text as a second XML document to fill a
 * TOffreMaj. The readers advance through LireSansDtd, whose false means either the end or an
 * error. The two answer readers therefore check hasError after their loop and throw through
 * ReponseInvalide, while AdresseWsdl returns an empty string.
 */
#include "ecrans/ServiceWebMaj_p.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

#include "ecrans/MajLogiciel.h"

namespace {

const QString Crlf = QStringLiteral("\r\n");

// Reads one version number that must fit a byte: " 12 " gives 12, while "300", "-1" and "abc" give
// 0.
uint8_t Nombre(const QString& texte) {
  bool ok = false;
  const uint v = texte.trimmed().toUInt(&ok);
  return ok && v <= 255 ? static_cast<uint8_t>(v) : 0;
}



// A reader that refuses any document type declaration (no DTD, no entity of the peer's).
bool LireSansDtd(QXmlStreamReader& lecteur) {
  lecteur.readNext();
  if (lecteur.tokenType() == QXmlStreamReader::DTD) {
    // Raising an error, rather than just stopping, lets callers tell a refused document from one
    // read to its end.
    lecteur.raiseError(QStringLiteral("DTD"));
    return false;
  }
  return !lecteur.atEnd() && !lecteur.hasError();
}

QString EchapperXml(const QString& texte) { return texte.toHtmlEscaped(); }

}  // namespace

[[noreturn]] void ReponseInvalide() {
  throw EExceptionReceptionXml(LoadResString(MajLogiciel_RS_ErreurMaj) + Crlf + LoadResString(MajLogiciel_RS_ReponseInvalide));
}

TReponseSoap LireEnveloppe(const QByteArray& octets) {
  QXmlStreamReader lecteur(octets);
  TReponseSoap r;
  QString texteCourant;
  bool dansReponse = false;
  bool dansFaute = false;
  bool dansTexteFaute = false;
  while (LireSansDtd(lecteur)) {
    if (lecteur.isStartElement()) {
      // name() is the local name without prefix, so "SOAP-ENV:Fault" matches "Fault" whatever
      // prefix the server uses.
      const auto nom = lecteur.name();
      if (nom == QLatin1String("Fault")) {
        dansFaute = true;
        r.Faute = true;
      } else if (dansFaute && nom == QLatin1String("faultstring")) {
        dansTexteFaute = true;
      }
      if (nom == QLatin1String("Reponse")) {
        dansReponse = true;
        texteCourant.clear();
      } else {
        dansReponse = false;  // an element inside: this one is not the innermost
      }
    } else if (lecteur.isCharacters()) {
      // Text is appended because the reader may deliver one element's characters in several
      // pieces.
      if (dansReponse) texteCourant += lecteur.text();
      if (dansTexteFaute) r.TexteFaute += lecteur.text();
    } else if (lecteur.isEndElement()) {
      // Keeps the innermost text: in <Reponse><Reponse>x</Reponse></Reponse> the inner end stores
      // "x" and clears the flag, so the outer end stores nothing.
      if (lecteur.name() == QLatin1String("Reponse") && dansReponse) r.Reponse = texteCourant;
      if (lecteur.name() == QLatin1String("faultstring")) dansTexteFaute = false;
      dansReponse = false;
    }
  }
  // A truncated document also ends up here, as the reader reports a premature end as an error.
  if (lecteur.hasError()) ReponseInvalide();
  return r;
}

QString EnveloppeDemande(const QString& espaceNoms, const QString& demande) {
  return QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
             "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
             "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
             "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\">"
             "<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
             "<NS1:DemanderURLMiseAJour xmlns:NS1=\"%1\">"
             "<Demande xsi:type=\"NS1:TDemandeInfos\"><Demande xsi:type=\"xsd:string\">%2</Demande></Demande>"
             "</NS1:DemanderURLMiseAJour></SOAP-ENV:Body></SOAP-ENV:Envelope>")
      .arg(EchapperXml(espaceNoms), EchapperXml(demande));
}

QString AdresseWsdl() {
  QFile f(QDir(QCoreApplication::applicationDirPath()).filePath(NomFichierWsdlMaj));
  if (!f.open(QIODevice::ReadOnly)) return {};
  // At most TailleMaximaleReponseMaj bytes are read. If the cut falls before the address, the
  // reader fails and the result is empty.
  QXmlStreamReader lecteur(f.read(TailleMaximaleReponseMaj));
  bool service = false;
  bool port = false;
  while (LireSansDtd(lecteur)) {
    if (lecteur.isStartElement()) {
      const auto nom = lecteur.name();
      const QString attribut = lecteur.attributes().value(QLatin1String("name")).toString();
      // Each "service" element resets the flag, so a port of the right name under another service
      // is not accepted.
      if (nom == QLatin1String("service")) service = attribut == QLatin1String("InfosDynamiques");
      if (nom == QLatin1String("port")) port = service && attribut == QLatin1String("InfosDynamiquesPort");
      if (nom == QLatin1String("address") && port)
        return lecteur.attributes().value(QLatin1String("location")).toString();
    }
  }
  return {};
}


TOffreMaj LireDocumentMiseAJour(const QString& texte) {
  QXmlStreamReader lecteur(texte);
  TOffreMaj offre;
  bool racineVue = false;
  int profondeur = 0;
  while (LireSansDtd(lecteur)) {
    if (lecteur.isStartElement()) {
      ++profondeur;
      if (!racineVue) {
        racineVue = true;
        // Another root element is no error: the offer comes back with MiseAJour false and its
        // other fields at their defaults.
        offre.MiseAJour = lecteur.name() == QLatin1String("MiseAJour");
        continue;
      }
      // The root has depth 1, so only its direct children, at depth 2, are fields of the offer.
      if (!offre.MiseAJour || profondeur != 2) continue;
      const QString nom = lecteur.name().toString();
      // Reads the child up to its end tag, nested elements included, so that end never reaches the
      // branch below that lowers the depth. Unknown children are skipped in the same way.
      const QString valeur = lecteur.readElementText(QXmlStreamReader::IncludeChildElements);
      --profondeur;  // readElementText consumed the end
      if (nom == QLatin1String("URLDetailMAJ")) offre.Detail = valeur.trimmed();
      else if (nom == QLatin1String("URL")) offre.Url = valeur.trimmed();
      else if (nom == QLatin1String("VersionCommerciale")) offre.Commerciale = valeur;
      else if (nom == QLatin1String("DateMAJ")) offre.Date = valeur;
      else if (nom == QLatin1String("Version")) offre.Numeros[0] = Nombre(valeur);
      else if (nom == QLatin1String("SousVersion")) offre.Numeros[1] = Nombre(valeur);
      else if (nom == QLatin1String("Release")) offre.Numeros[2] = Nombre(valeur);
      else if (nom == QLatin1String("SousRelease")) offre.Numeros[3] = Nombre(valeur);
    } else if (lecteur.isEndElement()) {
      --profondeur;
    }
  }
  if (lecteur.hasError() || !racineVue) ReponseInvalide();
  return offre;
}
