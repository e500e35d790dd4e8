#include "foundation/xml/DocumentXML.h"

#include <QSaveFile>
#include <QXmlStreamReader>
#include <algorithm>

#include "foundation/text/KrFormat.h"
#include "foundation/kernel/ResourceStrings.h"

KR_RESOURCESTRING(XMLUtils_RS_ErreurAnalyse_DDS, "XML invalide (ligne %d, colonne %d) : %s");
KR_RESOURCESTRING(XMLUtils_RS_DTDRefusee, "déclaration de type de document non acceptée");
KR_RESOURCESTRING(XMLUtils_RS_EntiteInconnue_S, "entité inconnue « %s »");
KR_RESOURCESTRING(XMLUtils_RS_TropProfond_D, "éléments imbriqués sur plus de %d niveaux");
KR_RESOURCESTRING(XMLUtils_RS_CaractereInterdit_D, "Caractère U+%.4x interdit dans un document XML");
KR_RESOURCESTRING(XMLUtils_RS_CommentaireInvalide_S, "Commentaire XML invalide : « %s »");

namespace {

QString DeclarationXML(const QXmlStreamReader& r) {
  QString d = QStringLiteral("version=\"%1\" encoding=\"UTF-8\"").arg(r.documentVersion().toString());
  if (r.isStandaloneDocument()) d += QStringLiteral(" standalone=\"yes\"");
  return d;
}

QDomDocument Charger(QXmlStreamReader& r) {
  r.setNamespaceProcessing(false);
  QDomDocument doc = NouveauDocumentXML();
  QDomNode parent = doc;
  int profondeur = 0;
  auto erreur = [&r](const QString& raison) {
    return EErreurXML(
        Format(LoadResString(XMLUtils_RS_ErreurAnalyse_DDS),
               {static_cast<qint64>(r.lineNumber()), static_cast<qint64>(r.columnNumber()), raison}));
  };
  while (!r.atEnd()) {
    switch (r.readNext()) {
      case QXmlStreamReader::StartDocument:
        if (!r.documentVersion().isEmpty())
          doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"), DeclarationXML(r)));
        break;
      case QXmlStreamReader::DTD:
        throw erreur(LoadResString(XMLUtils_RS_DTDRefusee));
      case QXmlStreamReader::StartElement: {
        if (++profondeur > ProfondeurMaxXML)
          throw erreur(Format(LoadResString(XMLUtils_RS_TropProfond_D), {ProfondeurMaxXML}));
        QDomElement e = doc.createElement(r.qualifiedName().toString());
        for (const QXmlStreamAttribute& a : r.attributes())
          e.setAttribute(a.qualifiedName().toString(), a.value().toString());
        parent.appendChild(e);
        parent = e;
        break;
      }
      case QXmlStreamReader::EndElement:
        --profondeur;
        parent = parent.parentNode();
        break;
      case QXmlStreamReader::Characters: {
        if (parent.isDocument()) break;  // whitespace between the prolog's nodes
        if (r.isCDATA()) {
          parent.appendChild(doc.createCDATASection(r.text().toString()));
        } else if (QDomNode dernier = parent.lastChild(); dernier.nodeType() == QDomNode::TextNode) {
          QDomText t = dernier.toText();
          t.setData(t.data() + r.text().toString());
        } else {
          parent.appendChild(doc.createTextNode(r.text().toString()));
        }
        break;
      }
      case QXmlStreamReader::Comment:
        parent.appendChild(doc.createComment(r.text().toString()));
        break;
      case QXmlStreamReader::ProcessingInstruction:
        parent.appendChild(doc.createProcessingInstruction(r.processingInstructionTarget().toString(),
                                                           r.processingInstructionData().toString()));
        break;
      case QXmlStreamReader::EntityReference:
        throw erreur(Format(LoadResString(XMLUtils_RS_EntiteInconnue_S), {r.name().toString()}));
      default:
        break;
    }
  }
  if (r.hasError()) throw erreur(r.errorString());
  return doc;
}

bool CaractereXMLPermis(char16_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c != 0xFFFE && c != 0xFFFF);
}

void VerifierCaractere(char16_t c) {
  if (!CaractereXMLPermis(c))
    throw EErreurXML(Format(LoadResString(XMLUtils_RS_CaractereInterdit_D), {static_cast<int>(c)}));
}

// Text content (line breaks as CR LF, a lone CR as a character reference, since a reader
// turns a literal one into a line feed) or an attribute value (every line break and tab as a
// character reference, so that the reader's normalisation leaves them alone).
void EcrireEchappe(const QString& s, QString& out, bool attribut) {
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char16_t c = s[i].unicode();
    VerifierCaractere(c);
    switch (c) {
      case u'&':
        out += QLatin1String("&amp;");
        break;
      case u'<':
        out += QLatin1String("&lt;");
        break;
      case u'>':
        out += QLatin1String("&gt;");
        break;
      case u'"':
        out += attribut ? QLatin1String("&quot;") : QLatin1String("\"");
        break;
      case u'\t':
        out += attribut ? QLatin1String("&#x9;") : QLatin1String("\t");
        break;
      case u'\n':
        out += attribut ? QLatin1String("&#xA;") : QLatin1String("\r\n");
        break;
      case u'\r':
        if (!attribut && i + 1 < s.size() && s[i + 1] == u'\n') {
          out += QLatin1String("\r\n");
          ++i;
        } else {
          out += QLatin1String("&#xD;");
        }
        break;
      default:
        out += QChar(c);
    }
  }
}

void VerifierTexteBrut(const QString& s) {
  for (const QChar ch : s) VerifierCaractere(ch.unicode());
}

void Ecrire(const QDomNode& n, QString& out) {
  switch (n.nodeType()) {
    case QDomNode::DocumentNode:
      for (QDomNode c = n.firstChild(); !c.isNull(); c = c.nextSibling()) {
        if (c.isText() || c.isDocumentType()) continue;
        Ecrire(c, out);
        out += QLatin1String("\r\n");
      }
      break;
    case QDomNode::ElementNode: {
      const QDomElement e = n.toElement();
      out += QLatin1Char('<') + e.tagName();
      const QDomNamedNodeMap attributs = e.attributes();
      QList<QDomAttr> liste;
      for (int i = 0; i < attributs.count(); ++i) liste.append(attributs.item(i).toAttr());
      std::sort(liste.begin(), liste.end(),
                [](const QDomAttr& a, const QDomAttr& b) { return a.name() < b.name(); });
      for (const QDomAttr& a : liste) {
        out += QLatin1Char(' ') + a.name() + QLatin1String("=\"");
        EcrireEchappe(a.value(), out, true);
        out += QLatin1Char('"');
      }
      if (!e.hasChildNodes()) {
        out += QLatin1String("/>");
        break;
      }
      out += QLatin1Char('>');
      for (QDomNode c = e.firstChild(); !c.isNull(); c = c.nextSibling()) Ecrire(c, out);
      out += QLatin1String("</") + e.tagName() + QLatin1Char('>');
      break;
    }
    case QDomNode::TextNode:
      EcrireEchappe(n.nodeValue(), out, false);
      break;
    case QDomNode::CDATASectionNode: {
      const QString d = n.nodeValue();
      VerifierTexteBrut(d);
      QString s = d;
      s.replace(QLatin1String("]]>"), QLatin1String("]]]]><![CDATA[>"));
      out += QLatin1String("<![CDATA[") + s + QLatin1String("]]>");
      break;
    }
    case QDomNode::CommentNode: {
      const QString d = n.nodeValue();
      VerifierTexteBrut(d);
      if (d.contains(QLatin1String("--")) || d.endsWith(QLatin1Char('-')))
        throw EErreurXML(Format(LoadResString(XMLUtils_RS_CommentaireInvalide_S), {d}));
      out += QLatin1String("<!--") + d + QLatin1String("-->");
      break;
    }
    case QDomNode::ProcessingInstructionNode: {
      const QDomProcessingInstruction pi = n.toProcessingInstruction();
      VerifierTexteBrut(pi.data());
      out += QLatin1String("<?") + pi.target();
      if (!pi.data().isEmpty()) out += QLatin1Char(' ') + pi.data();
      out += QLatin1String("?>");
      break;
    }
    case QDomNode::AttributeNode:
      EcrireEchappe(n.nodeValue(), out, true);
      break;
    default:
      break;  // document types, entities and fragments are not written
  }
}

}  // namespace

QDomDocument ChargerDocumentXML(const QByteArray& texte) {
  QXmlStreamReader r(texte);
  return Charger(r);
}

QDomDocument ChargerDocumentXML(const QString& texte) {
  QXmlStreamReader r(texte);
  return Charger(r);
}

QByteArray DocumentXMLEnOctets(const QDomNode& noeud) {
  QString out;
  Ecrire(noeud, out);
  return out.toUtf8();
}

bool EnregistrerDocumentXML(const QDomDocument& document, const QString& chemin, QString* erreur) {
  QByteArray octets;
  try {
    octets = DocumentXMLEnOctets(document);
  } catch (const Exception& e) {
    if (erreur) *erreur = e.Message();
    return false;
  }
  QSaveFile f(chemin);
  if (!f.open(QIODevice::WriteOnly) || f.write(octets) != octets.size() || !f.commit()) {
    if (erreur) *erreur = f.errorString();
    f.cancelWriting();
    return false;
  }
  return true;
}

QDomDocument NouveauDocumentXML() { return QDomDocument(QDomDocumentType()); }

QDomDocument DocumentProprietaire(const QDomNode& noeud) {
  return noeud.isDocument() ? noeud.toDocument() : noeud.ownerDocument();
}

bool EstNomXMLValide(const QString& nom) {
  if (nom.isEmpty()) return false;
  auto debut = [](QChar c) {
    return c.isLetter() || c == u'_' || c == u':' || (c.unicode() >= 0xC0 && !c.isSpace() && !c.isPunct());
  };
  if (!debut(nom[0])) return false;
  for (const QChar c : nom) {
    if (!(debut(c) || c.isDigit() || c == u'-' || c == u'.' || c == u'\u00B7' || c.isMark())) return false;
  }
  return true;
}
