/*
 * Checks XML loading, writing, path lookups and layout-preserving edits against small literal
 * documents. Doc parses a literal and Texte turns a node back into text, so a test can load, edit
 * and compare exact characters, line breaks and tabs included. The loader presents line breaks as
 * LF while the writer emits CR LF, which is why inputs, node values and expected output differ in
 * that respect. Refusals are tested as exceptions, and where an edit could stop halfway the tree
 * or the disk is checked afterwards.
 */
#include "foundation/xml/XMLUtils.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "foundation/xml/DocumentXML.h"
#include "foundation/xml/XMLFormateur.h"

namespace {

QString Texte(const QDomNode& n) { return QString::fromUtf8(DocumentXMLEnOctets(n)); }

QDomDocument Doc(const char* xml) { return ChargerDocumentXML(QByteArray(xml)); }

TEST(DocumentXML, LoadKeepsWhitespaceAndWritesItBackByteForByte) {
  const QByteArray fichier =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<ROOT VERSION=\"21.0.0.15\">\r\n"
      "\t<!--commentaire-->\r\n"
      "\t<A a=\"x&amp;&lt;&quot;&#xA;\" b=\"1\">t&amp;&lt;&gt;<![CDATA[<brut>]]></A>\r\n"
      "\t<?cible donnees?>\r\n"
      "\t<Vide/>\r\n"
      "</ROOT>\r\n";
  // Byte equality needs the whitespace-only text nodes, the CDATA section and the processing
  // instruction to survive loading. The attribute's line feed must go out as a character
  // reference, because a literal one would be read back as a space.
  const QDomDocument d = ChargerDocumentXML(fichier);
  EXPECT_EQ(DocumentXMLEnOctets(d).toStdString(), fichier.toStdString());
  const QDomElement racine = d.documentElement();
  ASSERT_EQ(racine.firstChild().nodeType(), QDomNode::TextNode);
  EXPECT_EQ(racine.firstChild().nodeValue(), "\n\t");  // a reader folds CR LF into LF
  EXPECT_EQ(racine.firstChildElement("A").attribute("a"), "x&<\"\n");
}

TEST(DocumentXML, LineBreaksInTextRoundTrip) {
  QDomDocument d = NouveauDocumentXML();
  QDomElement e = d.createElement("R");
  d.appendChild(e);
  // The writer turns both CR LF and a lone LF into CR LF, but writes a lone CR as a reference,
  // since a reader would otherwise fold it into LF. The first break therefore returns as a plain
  // LF, and only the lone CR is preserved.
  e.appendChild(d.createTextNode("a\r\nb\nc\rd"));
  const QByteArray octets = DocumentXMLEnOctets(d);
  EXPECT_EQ(octets, "<R>a\r\nb\r\nc&#xD;d</R>\r\n");
  EXPECT_EQ(ChargerDocumentXML(octets).documentElement().text(), "a\nb\nc\rd");
}

TEST(DocumentXML, BadInputRaisesClearErrors) {
  const char* cas[] = {
      "<a><b></a>",                                  // not well formed
      "<!DOCTYPE a [<!ENTITY x \"y\">]><a>&x;</a>",  // document types are refused
      "<a>&inconnue;</a>",                           // unknown entity
      "",                                            // empty
  };
  for (const char* c : cas) EXPECT_THROW(Doc(c), EErreurXML) << c;
  QByteArray profond;
  for (int i = 0; i < ProfondeurMaxXML + 1; ++i) profond += "<a>";
  EXPECT_THROW((void)ChargerDocumentXML(profond), EErreurXML);
}

TEST(DocumentXML, MemoryBudgetBoundsTheLoadedDocument) {
  constexpr qint64 Mo = 1024 * 1024;
  QByteArray elements = "<R>";
  for (int i = 0; i < 1000; ++i) elements += "<a x=\"1\"/>";  // each about 2.4 KB once loaded
  elements += "</R>";
  // The budget applies to the loaded size, not the input size. These 600,000 characters take about
  // 1.2 MB in memory, so 1 MB fails and 2 MB is enough. The elements above are only about 10 KB of
  // XML but load to some 2.4 MB, between their limits of 1 and 4 MB.
  const QByteArray texte = "<R>" + QByteArray(600000, 'x') + "</R>";  // two bytes per character
  struct {
    QByteArray Xml;
    qint64 Suffit;
    qint64 Manque;
  } const cas[] = {{elements, 4 * Mo, 1 * Mo}, {texte, 2 * Mo, 1 * Mo}};
  for (const auto& c : cas) {
    EXPECT_EQ(ChargerDocumentXML(c.Xml, c.Suffit).documentElement().tagName(), "R");
    EXPECT_EQ(ChargerDocumentXML(QString::fromUtf8(c.Xml), c.Suffit).documentElement().tagName(), "R");
    EXPECT_THROW((void)ChargerDocumentXML(c.Xml, c.Manque), EErreurXMLTropVolumineux);
    EXPECT_THROW((void)ChargerDocumentXML(QString::fromUtf8(c.Xml), c.Manque), EErreurXMLTropVolumineux);
  }
  // EXPECT_THROW checks only the type, so the message needs an explicit catch. Catching the base
  // type also shows that callers handling EErreurXML see the size error.
  try {
    (void)ChargerDocumentXML(elements, Mo);
    ADD_FAILURE();
  } catch (const EErreurXML& e) {
    EXPECT_TRUE(e.Message().contains("document trop volumineux (plus de 1 Mo en mémoire)")) << e.Message().toStdString();
  }
}

TEST(DocumentXML, EachRunOfCharacterDataIsOneTextNode) {
  const QDomElement r = Doc("<R>a&amp;b&#x41;c<![CDATA[d]]>e&lt;\n<!--c-->\n\t<b/>\n</R>").documentElement();
  QStringList noeuds;
  for (QDomNode n = r.firstChild(); !n.isNull(); n = n.nextSibling())
    noeuds << QString::number(n.nodeType()) + ":" + n.nodeValue();
  // Each entry is the DOM node type and its value: 1 element, 3 text, 4 CDATA, 8 comment. Entity
  // and character references join the text around them, so a&amp;b&#x41;c is the single node
  // a&bAc, while a CDATA section or a comment starts a new one.
  EXPECT_EQ(noeuds, QStringList({"3:a&bAc", "4:d", "3:e<\n", "8:c", "3:\n\t", "1:", "3:\n"}));
}

TEST(DocumentXML, WriterRefusesWhatWouldNotReadBack) {
  QDomDocument d = NouveauDocumentXML();
  QDomElement e = d.createElement("R");
  d.appendChild(e);
  // U+0001 is not allowed in XML 1.0, even as a character reference, so no escaping could save it.
  QDomText t = d.createTextNode(QString(QChar(1)));
  e.appendChild(t);
  EXPECT_THROW((void)DocumentXMLEnOctets(d), EErreurXML);
  // Without the bad text, the next refusal can come only from the comment, whose final hyphen
  // would run into the closing marker.
  e.removeChild(t);
  e.appendChild(d.createComment("fin-"));
  EXPECT_THROW((void)DocumentXMLEnOctets(d), EErreurXML);

  QTemporaryDir dossier;
  const QString chemin = dossier.filePath("f.xml");
  QString erreur;
  // The document still holds the bad comment. Saving reports this through its result and message
  // instead of raising, and must not leave a file behind.
  EXPECT_FALSE(EnregistrerDocumentXML(d, chemin, &erreur));
  EXPECT_FALSE(erreur.isEmpty());
  EXPECT_FALSE(QFile::exists(chemin));
}

TEST(XMLUtils, XPathSubset) {
  const QDomDocument d = Doc("<r><a><b>1</b></a><a><c x=\"v\">2</c></a></r>");
  const QDomElement r = d.documentElement();
  EXPECT_EQ(LireChaineNoeud(r, "a/c", "def"), "2");  // first match in document order across both a
  EXPECT_EQ(LireValeurNoeud(r, "a/c/@x"), "v");
  EXPECT_EQ(LireValeurNoeud(r, "./a/b/text()"), "1");
  // The first a holds an element but no text of its own, hence the empty result.
  EXPECT_EQ(LireValeurNoeud(r, "a"), "");
  EXPECT_TRUE(NoeudExiste(r, "a/b"));
  EXPECT_FALSE(NoeudExiste(r, "a/z"));
  EXPECT_EQ(LireChaineNoeud(r, "a/c/@x", "def"), "");  // an attribute has no text child
  // Syntax outside the subset raises, so a mistyped path cannot pass for a node that is merely
  // absent.
  for (const char* x : {"//a", "/r", "a[1]", "*", "a/", "", "..", "@1x", "a|b"})
    EXPECT_THROW((void)SelectionnerNoeud(r, x), EErreurXML) << x;
  EXPECT_THROW((void)SelectionnerNoeud(QDomNode(), "a"), EErreurXML);
}

TEST(XMLUtils, NumberAndBooleanReaders) {
  const QDomDocument d = Doc("<r><v>TRUE</v><o>yes</o><e></e><n>12a</n><m>-42</m></r>");
  const QDomElement r = d.documentElement();
  struct CasB {
    const char* xpath;
    bool defaut, attendu;
  } casB[] = {
      {"v", false, true}, {"o", true, false}, {"e", true, true}, {"absent", true, true}, {"e", false, false}};
  for (const auto& c : casB) EXPECT_EQ(LireBooleenNoeud(r, c.xpath, c.defaut), c.attendu) << c.xpath;
  struct CasN {
    const char* xpath;
    // Text that is not wholly a number gives the default: 12a yields 7, not 12. Negative values
    // are accepted.
    int attendu;
  } casN[] = {{"n", 7}, {"absent", 7}, {"m", -42}, {"e", 7}};
  for (const auto& c : casN) EXPECT_EQ(LireCardinalNoeud(r, c.xpath, 7), c.attendu) << c.xpath;
}

TEST(XMLUtils, AttributesAndAppendedNodes) {
  QDomDocument d = Doc("<r/>");
  QDomElement r = d.documentElement();
  ModifierAttribut(r, "VERSION", 3);
  EXPECT_EQ(r.attribute("VERSION"), "3");
  // An invalid QVariant removes the attribute instead of writing an empty one.
  ModifierAttribut(r, "VERSION", QVariant());
  EXPECT_FALSE(r.hasAttribute("VERSION"));
  EXPECT_THROW(ModifierAttribut(r, "1nom", 1), EErreurXML);
  EXPECT_THROW(ModifierAttribut(d.createTextNode("t"), "a", 1), EErreurXML);
  AjouterNoeudTexte(r, "T", "x");
  AjouterNoeudTexte(r, "Vide", "");
  AjouterNoeudBooleen(r, "B", true);
  AjouterNoeudEntier(r, "N", -5);
  // These helpers add no layout whitespace, unlike TXMLFormateur, and an empty text gives the
  // short form of the element.
  EXPECT_EQ(Texte(r), "<r><T>x</T><Vide/><B>true</B><N>-5</N></r>");
  EXPECT_THROW(AjouterNoeudTexte(r, "a b", ""), EErreurXML);
}

TEST(XMLFormateur, InsertionsKeepTheLayout) {
  QDomDocument d = Doc("<ROOT/>");
  QDomElement r = d.documentElement();
  // The document is level -1 so that the root is 0 and its children, at level 1, take one tab.
  EXPECT_EQ(TXMLFormateur::Indentation(d), -1);
  EXPECT_EQ(TXMLFormateur::Indentation(r), 0);
  QDomNode a = TXMLFormateur::AjouterElement(r, "A", -1);
  EXPECT_EQ(Texte(r), "<ROOT>\r\n\t<A/>\r\n</ROOT>");
  TXMLFormateur::AjouterElement(r, "B", "v", -1);
  TXMLFormateur::AjouterElement(a, "C", -1);
  EXPECT_EQ(Texte(r), "<ROOT>\r\n\t<A>\r\n\t\t<C/>\r\n\t</A>\r\n\t<B>v</B>\r\n</ROOT>");
  // Counting child nodes from zero, the line break text is 0 and A is 1, so position 1 falls just
  // before A.
  TXMLFormateur::AjouterElement(r, "Z", 1);  // before A
  EXPECT_EQ(Texte(r), "<ROOT>\r\n\t<Z/>\r\n\t<A>\r\n\t\t<C/>\r\n\t</A>\r\n\t<B>v</B>\r\n</ROOT>");
  EXPECT_THROW(TXMLFormateur::AjouterElement(a, r, -1), EErreurXML);                // a node under itself
  EXPECT_THROW(TXMLFormateur::AjouterElement(r, "A", a.firstChild()), EErreurXML);  // not a child
}

TEST(XMLFormateur, CommentsAndTitles) {
  QDomDocument d = Doc("<ROOT><E/></ROOT>");
  QDomElement r = d.documentElement();
  // A single-character comment is repeated to fill the line. The width drops from 69 to 65 one
  // level down, four columns for the extra tab.
  EXPECT_EQ(TXMLFormateur::AjouterCommentaire(r, "*", {}).nodeValue(), QString(69, u'*'));
  EXPECT_EQ(TXMLFormateur::AjouterCommentaire(r.firstChildElement("E"), "*", {}).nodeValue(),
            QString(65, u'*'));
  EXPECT_EQ(TXMLFormateur::AjouterCommentaire(r, "a--b", {}).nodeValue(), "a==b");
  EXPECT_EQ(TXMLFormateur::AjouterCommentaire(r, "fin-", {}).nodeValue(), "fin- ");
  // A double hyphen is illegal inside a comment and becomes ==. The third hyphen is left at the
  // end, where it gets a space to keep it off the closing marker.
  EXPECT_EQ(TXMLFormateur::AjouterCommentaire(r, "---", {}).nodeValue(), "==- ");

  QDomDocument t = Doc("<ROOT/>");
  TXMLFormateur::AjouterCommentaireTitre(t.documentElement(), "0123456789", {});
  int n = 0;
  for (QDomNode c = t.documentElement().firstChild(); !c.isNull(); c = c.nextSibling()) {
    if (!c.isComment()) continue;
    ++n;
    EXPECT_EQ(c.nodeValue().size(), 69);
  }
  EXPECT_EQ(n, 3);
  EXPECT_NO_THROW((void)ChargerDocumentXML(DocumentXMLEnOctets(t)));
}

TEST(XMLFormateur, AjouterXMLAddsAllOrNothing) {
  QDomDocument d = Doc("<ROOT/>");
  QDomElement r = d.documentElement();
  TXMLFormateur::AjouterXML(r, "<a x=\"1\">t</a><b/>");
  EXPECT_EQ(Texte(r), "<ROOT>\r\n\t<a x=\"1\">t</a>\r\n\t<b/>\r\n</ROOT>");
  const QString avant = Texte(r);
  // Both fragments are malformed: one closes root while a is open, the other never closes c.
  // Comparing with the earlier text shows that no part of them was inserted.
  EXPECT_THROW(TXMLFormateur::AjouterXML(r, "<a></root><root>"), EErreurXML);
  EXPECT_THROW(TXMLFormateur::AjouterXML(r, "<c>"), EErreurXML);
  EXPECT_EQ(Texte(r), avant);
}

TEST(XMLFormateur, RemovalTidiesWhitespaceAndComments) {
  // A comment after the removed element goes with it, while one before it stays. In the third
  // case, three whitespace runs around A and b shrink to two, which leaves a blank line.
  struct Cas {
    const char* avant;
    const char* element;
    const char* apres;
  } cas[] = {
      {"<R>\r\n\t<A/>\r\n\t<B/>\r\n</R>", "B", "<R>\r\n\t<A/>\r\n</R>"},
      {"<R>\r\n\t<A/>\r\n\t<B/>\r\n</R>", "A", "<R>\r\n\t<B/>\r\n</R>"},
      // between two comments, the one after goes with the node
      {"<R>\r\n\t<!--a-->\r\n\t<A/>\r\n\t<!--b-->\r\n\t<B/>\r\n</R>", "A",
       "<R>\r\n\t<!--a-->\r\n\t\r\n\t<B/>\r\n</R>"},
      {"<R>\r\n\t<A/>\r\n\t<!--b-->\r\n\t<B/>\r\n</R>", "B", "<R>\r\n\t<A/>\r\n\t<!--b-->\r\n</R>"},
      {"<R><A/><!--c--></R>", "A", "<R/>"},
  };
  for (const auto& c : cas) {
    QDomDocument d = Doc(c.avant);
    TXMLFormateur::SupprimerElement(d.documentElement().firstChildElement(c.element));
    // Expected text is first reduced to LF, then expanded, so an existing CR LF does not gain a
    // second CR.
    EXPECT_EQ(Texte(d.documentElement()),
              QString::fromUtf8(c.apres).replace("\r\n", "\n").replace("\n", "\r\n"))
        << c.avant << " - " << c.element;
  }
}

TEST(XMLFormateur, SortingMovesElementsWithTheirComments) {
  QDomDocument d = Doc("<ROOT/>");
  QDomElement r = d.documentElement();
  for (const char* v : {"b", "A", "c"}) {
    TXMLFormateur::AjouterCommentaire(r, QString("de ") + v, {});
    QDomElement e = TXMLFormateur::AjouterElement(r, "E", -1).toElement();
    e.setAttribute("nom", v);
  }
  // The result tells whether the order changed: true here because b precedes A, false on the
  // second call, and false for a null node, which does not raise.
  EXPECT_TRUE(TXMLFormateur::TrierNoeudsFils(r, "nom"));
  QStringList ordre, commentaires;
  for (QDomElement e = r.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
    ordre << e.attribute("nom");
  for (QDomNode c = r.firstChild(); !c.isNull(); c = c.nextSibling())
    if (c.isComment()) commentaires << c.nodeValue();
  EXPECT_EQ(ordre, QStringList({"A", "b", "c"}));
  EXPECT_EQ(commentaires.size(), 3);
  EXPECT_FALSE(TXMLFormateur::TrierNoeudsFils(r, "nom"));
  EXPECT_FALSE(TXMLFormateur::TrierNoeudsFils(QDomNode(), "nom"));
  // Every element still stands on its own line.
  EXPECT_FALSE(Texte(r).contains("><"));
}

}  // namespace
