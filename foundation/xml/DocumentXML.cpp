#include "foundation/xml/DocumentXML.h"

#include <QBuffer>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <algorithm>
#include <unordered_set>

#include "foundation/text/KrFormat.h"
#include "foundation/kernel/ResourceStrings.h"

KR_RESOURCESTRING(XMLUtils_RS_ErreurAnalyse_DDS, "XML invalide (ligne %d, colonne %d) : %s");
KR_RESOURCESTRING(XMLUtils_RS_DTDRefusee, "déclaration de type de document non acceptée");
KR_RESOURCESTRING(XMLUtils_RS_EntiteInconnue_S, "entité inconnue « %s »");
KR_RESOURCESTRING(XMLUtils_RS_TropProfond_D, "éléments imbriqués sur plus de %d niveaux");
KR_RESOURCESTRING(XMLUtils_RS_TropVolumineux_D, "document trop volumineux (plus de %d Mo en mémoire)");
KR_RESOURCESTRING(XMLUtils_RS_CaractereInterdit_D, "Caractère U+%.4x interdit dans un document XML");
KR_RESOURCESTRING(XMLUtils_RS_CommentaireInvalide_S, "Commentaire XML invalide : « %s »");

namespace {

QString DeclarationXML(const QXmlStreamReader& r) {
  QString d = QStringLiteral("version=\"%1\" encoding=\"UTF-8\"").arg(r.documentVersion().toString());
  if (r.isStandaloneDocument()) d += QStringLiteral(" standalone=\"yes\"");
  return d;
}

// Builds the document while QXmlStreamReader reads the text, keeping count of what it costs.
//
// A QtXml node costs far more than the text it comes from: an empty element "<a/>" (4 bytes)
// takes 240 bytes of structures, one with an attribute 2.4 KB, so a settings file of 15 MiB
// once took a gigabyte. The loader therefore shares the texts that repeat (element and
// attribute names, the whitespace that lays lines out) between the nodes, joins each run of
// character data into one text before making its node (instead of growing the node's text a
// piece at a time), and refuses a document whose estimated cost passes the budget.
class TChargeur {
 public:
  TChargeur(QXmlStreamReader& r, qint64 memoireMax) : FLecteur(r), FMemoireMax(memoireMax) {}

  QDomDocument Charger() {
    QXmlStreamReader& r = FLecteur;
    r.setNamespaceProcessing(false);
    FDocument = NouveauDocumentXML();
    QDomNode parent = FDocument;
    int profondeur = 0;
    while (!r.atEnd()) {
      const QXmlStreamReader::TokenType jeton = r.readNext();
      if (jeton != QXmlStreamReader::Characters || r.isCDATA()) CreerTexte(parent);
      switch (jeton) {
        case QXmlStreamReader::StartDocument:
          if (!r.documentVersion().isEmpty())
            parent.appendChild(FDocument.createProcessingInstruction(QStringLiteral("xml"), DeclarationXML(r)));
          break;
        case QXmlStreamReader::DTD:
          throw Erreur(LoadResString(XMLUtils_RS_DTDRefusee));
        case QXmlStreamReader::StartElement: {
          if (++profondeur > ProfondeurMaxXML)
            throw Erreur(Format(LoadResString(XMLUtils_RS_TropProfond_D), {ProfondeurMaxXML}));
          Compter(CoutElement);
          QDomElement e = FDocument.createElement(Partage(r.qualifiedName()));
          bool premier = true;
          // Walked as const: a range over the returned list itself would detach it from the
          // reader's, copying its whole reserved block (about 2 KB) at every element.
          const QXmlStreamAttributes attributs = r.attributes();
          for (const QXmlStreamAttribute& a : attributs) {
            Compter(premier ? CoutPremierAttribut : CoutAttribut);
            premier = false;
            e.setAttribute(Partage(a.qualifiedName()), Texte(a.value()));
          }
          parent.appendChild(e);
          parent = e;
          break;
        }
        case QXmlStreamReader::EndElement:
          --profondeur;
          parent = parent.parentNode();
          break;
        case QXmlStreamReader::Characters:
          if (parent.isDocument()) break;  // whitespace between the prolog's nodes
          if (r.isCDATA()) {
            Compter(CoutNoeud);
            parent.appendChild(FDocument.createCDATASection(Texte(r.text())));
          } else {
            Compter(2 * r.text().size());
            FTexte += r.text();
          }
          break;
        case QXmlStreamReader::Comment:
          Compter(CoutNoeud);
          parent.appendChild(FDocument.createComment(Texte(r.text())));
          break;
        case QXmlStreamReader::ProcessingInstruction:
          Compter(CoutNoeud);
          parent.appendChild(FDocument.createProcessingInstruction(r.processingInstructionTarget().toString(),
                                                                   Texte(r.processingInstructionData())));
          break;
        case QXmlStreamReader::EntityReference:
          throw Erreur(Format(LoadResString(XMLUtils_RS_EntiteInconnue_S), {r.name().toString()}));
        default:
          break;
      }
    }
    if (r.hasError()) throw Erreur(r.errorString());
    return std::move(FDocument);
  }

 private:
  // Bytes of QtXml structures per node, with the allocator's overhead (measured with Qt 6.4
  // and glibc): an element with its empty attribute map; its first attribute, for which the
  // map allocates its hash table (about 2 KB); each further attribute; any other node.
  static constexpr qint64 CoutElement = 256;
  static constexpr qint64 CoutPremierAttribut = 2176;
  static constexpr qint64 CoutAttribut = 400;
  static constexpr qint64 CoutNoeud = 240;
  // Texts shared between nodes: names and layout whitespace, at most this many distinct ones.
  static constexpr size_t PartagesMax = 4096;
  static constexpr qsizetype LongueurPartageeMax = 64;

  struct THachage {
    using is_transparent = void;
    size_t operator()(QStringView v) const { return qHash(v); }
  };
  struct TEgalite {
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const { return a == b; }
  };

  EErreurXML Erreur(const QString& raison) const {
    return EErreurXML(Format(LoadResString(XMLUtils_RS_ErreurAnalyse_DDS),
                             {static_cast<qint64>(FLecteur.lineNumber()),
                              static_cast<qint64>(FLecteur.columnNumber()), raison}));
  }

  void Compter(qint64 cout) {
    FCout += cout;
    if (FCout > FMemoireMax)
      throw EErreurXMLTropVolumineux(Format(LoadResString(XMLUtils_RS_TropVolumineux_D),
                                            {static_cast<qint64>(FMemoireMax / (1024 * 1024))}));
  }

  // The one copy of a text that repeats.
  QString Partage(QStringView texte) {
    if (texte.size() > LongueurPartageeMax) return Texte(texte);
    if (const auto it = FPartages.find(texte); it != FPartages.end()) return *it;
    const QString copie = Texte(texte);
    if (FPartages.size() < PartagesMax) FPartages.insert(copie);
    return copie;
  }

  QString Texte(QStringView texte) {
    Compter(2 * texte.size());
    return texte.toString();
  }

  // The text node of the character data read since the last other token.
  void CreerTexte(QDomNode& parent) {
    if (FTexte.isEmpty()) return;
    Compter(CoutNoeud);
    const bool blanc = FTexte.size() <= LongueurPartageeMax &&
                       std::all_of(FTexte.cbegin(), FTexte.cend(), [](QChar c) { return c.isSpace(); });
    if (blanc) {
      parent.appendChild(FDocument.createTextNode(Partage(FTexte)));
    } else {
      FTexte.squeeze();
      parent.appendChild(FDocument.createTextNode(FTexte));
    }
    FTexte = QString();
  }

  QXmlStreamReader& FLecteur;
  const qint64 FMemoireMax;
  qint64 FCout = 0;
  QDomDocument FDocument;
  QString FTexte;  // character data not yet in a node
  std::unordered_set<QString, THachage, TEgalite> FPartages;
};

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

QDomDocument ChargerDocumentXML(const QByteArray& texte, qint64 memoireMax) {
  // Read through a device, the text is decoded a block at a time; given as bytes, it would be
  // decoded whole into a second copy twice its size.
  QBuffer octets;
  octets.setData(texte);
  octets.open(QIODevice::ReadOnly);
  QXmlStreamReader r(&octets);
  return TChargeur(r, memoireMax).Charger();
}

QDomDocument ChargerDocumentXML(const QString& texte, qint64 memoireMax) {
  QXmlStreamReader r(texte);
  return TChargeur(r, memoireMax).Charger();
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
