/*
 * Reads and writes a DOM through a small path language. A path is split on "/" and each step
 * checked before Premier walks the tree, so a malformed path raises whatever the tree holds. The
 * readers are layered: SelectionnerNoeud finds the node, LireChaineNoeud takes its text, and the
 * integer and Boolean readers convert that text. The writers build an element in the parent's own
 * document and attach it last.
 */
#include "foundation/xml/XMLUtils.h"

#include <QStringList>

#include "foundation/text/KrFormat.h"
#include "foundation/kernel/ResourceStrings.h"

KR_RESOURCESTRING(XMLUtils_RS_XPathNonPrisEnCharge_S, "Expression XPath non prise en charge : « %s »");
KR_RESOURCESTRING(XMLUtils_RS_NoeudNul, "Opération XML sur un nœud inexistant");
KR_RESOURCESTRING(XMLUtils_RS_NomInvalide_S, "Nom XML invalide : « %s »");
KR_RESOURCESTRING(XMLUtils_RS_PasUnElement_S, "Le nœud XML « %s » n'est pas un élément");
KR_RESOURCESTRING(XMLUtils_RS_AjoutImpossible_S, "Impossible d'ajouter le nœud sous « %s »");

namespace {

void VerifierNoeud(const QDomNode& n) {
  if (n.isNull()) throw EErreurXML(LoadResString(XMLUtils_RS_NoeudNul));
}

bool EstNoeudTexte(const QDomNode& n) {
  return n.nodeType() == QDomNode::TextNode || n.nodeType() == QDomNode::CDATASectionNode;
}

// The first node, in document order, that the steps from `i` on reach from `n`. Searched depth
// first and stopped at the first match: no list of every match (a section's lookup among
// thousands of siblings neither allocates nor walks past the one it wants).
QDomNode Premier(const QDomNode& n, const QStringList& etapes, qsizetype i) {
  if (i == etapes.size()) return n;
  const QString& etape = etapes[i];
  // "." uses up a step without moving, so "./a" and "a" select the same node.
  if (etape == QLatin1String(".")) return Premier(n, etapes, i + 1);
  if (etape.startsWith(QLatin1Char('@'))) {
    if (!n.isElement()) return {};
    const QDomAttr a = n.toElement().attributeNode(etape.mid(1));
    // The remaining steps go on from the attribute: "@x/." still gives it, while "@x/y" gives
    // nothing.
    return a.isNull() ? QDomNode() : Premier(a, etapes, i + 1);
  }
  if (n.isAttr()) return {};  // attributes have no children in XPath
  const bool texte = etape == QLatin1String("text()");
  for (QDomNode c = n.firstChild(); !c.isNull(); c = c.nextSibling()) {
    // Names are compared as written, any prefix included and case respected.
    if (texte ? !EstNoeudTexte(c) : !(c.isElement() && c.nodeName() == etape)) continue;
    // A child that matches this step but not the rest is given up for its next sibling. With
    // "a/b", when the first a has no b, the b of the second a is found.
    if (const QDomNode r = Premier(c, etapes, i + 1); !r.isNull()) return r;
  }
  return {};
}

}  // namespace

QDomNode SelectionnerNoeud(const QDomNode& noeud, const QString& xpath) {
  VerifierNoeud(noeud);
  // Splitting keeps empty parts: "a//b" gives three steps, the middle one empty and tested as a
  // name.
  const QStringList etapes = xpath.split(QLatin1Char('/'));
  for (const QString& e : etapes) {
    const bool valide = e == QLatin1String(".") || e == QLatin1String("text()") ||
                        (e.startsWith(QLatin1Char('@')) ? EstNomXMLValide(e.mid(1)) : EstNomXMLValide(e));
    if (!valide) throw EErreurXML(Format(LoadResString(XMLUtils_RS_XPathNonPrisEnCharge_S), {xpath}));
  }
  return Premier(noeud, etapes, 0);
}

bool NoeudExiste(const QDomNode& noeud, const QString& xpath) {
  return !SelectionnerNoeud(noeud, xpath).isNull();
}

QString LireValeurNoeud(const QDomNode& noeud, const QString& xpath) {
  const QDomNode n = SelectionnerNoeud(noeud, xpath);
  // An element has no node value of its own in the DOM, so a path ending on an element reads as
  // empty; its text needs "text()".
  return n.isNull() ? QString() : n.nodeValue();
}

QString LireTexteNoeud(const QDomNode& noeud) { return LireValeurNoeud(noeud, QStringLiteral("text()")); }

QString LireChaineNoeud(const QDomNode& noeud, const QString& xpath, const QString& defaut) {
  const QDomNode n = SelectionnerNoeud(noeud, xpath);
  // The default stands for a missing node only: a node present without text gives the empty text.
  return n.isNull() ? defaut : LireTexteNoeud(n);
}

int LireCardinalNoeud(const QDomNode& noeud, const QString& xpath, int defaut) {
  const QString s = LireChaineNoeud(noeud, xpath, QString());
  bool ok = false;
  // The whole text must be a number that fits an int: "-5" is read, while "12a" or "3000000000"
  // gives the default.
  const int v = s.toInt(&ok, 10);
  return ok ? v : defaut;
}

bool LireBooleenNoeud(const QDomNode& noeud, const QString& xpath, bool defaut) {
  const QString s = LireChaineNoeud(noeud, xpath, QString());
  if (s.isEmpty()) return defaut;
  static constexpr char16_t vrai[] = u"true";
  // Text that is present but is not the four letters gives false, not the default: "1" and "true "
  // (five characters) are both false.
  if (s.size() != 4) return false;
  for (int i = 0; i < 4; ++i) {
    char16_t c = s[i].unicode();
    // Only A to Z are folded, by hand, so the result does not depend on the locale.
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + (u'a' - u'A'));
    if (c != vrai[i]) return false;
  }
  return true;
}

void ModifierAttribut(const QDomNode& noeud, const QString& nom, const QVariant& valeur) {
  VerifierNoeud(noeud);
  if (!noeud.isElement())
    throw EErreurXML(Format(LoadResString(XMLUtils_RS_PasUnElement_S), {noeud.nodeName()}));
  if (!EstNomXMLValide(nom)) throw EErreurXML(Format(LoadResString(XMLUtils_RS_NomInvalide_S), {nom}));
  // A QDomElement is a handle on the shared node, so changing this local one changes the tree.
  QDomElement e = noeud.toElement();
  if (!valeur.isValid() || valeur.isNull())
    e.removeAttribute(nom);
  else
    e.setAttribute(nom, valeur.toString());
}

QDomElement CreerElementXML(const QDomNode& noeud, const QString& nom) {
  VerifierNoeud(noeud);
  if (!EstNomXMLValide(nom)) throw EErreurXML(Format(LoadResString(XMLUtils_RS_NomInvalide_S), {nom}));
  // The element belongs to the document but has no parent until the caller attaches it.
  QDomElement e = DocumentProprietaire(noeud).createElement(nom);
  if (e.isNull()) throw EErreurXML(Format(LoadResString(XMLUtils_RS_NomInvalide_S), {nom}));
  return e;
}

QDomElement AjouterNoeudTexte(const QDomNode& parent, const QString& nom, const QString& texte) {
  QDomElement e = CreerElementXML(parent, nom);
  if (!texte.isEmpty()) e.appendChild(DocumentProprietaire(parent).createTextNode(texte));
  QDomNode p = parent;
  // The text is already inside the element here, so a refused append leaves the tree as it was. A
  // document that already has its root element refuses a second one.
  if (!(p.isElement() || p.isDocument()) || p.appendChild(e).isNull())
    throw EErreurXML(Format(LoadResString(XMLUtils_RS_AjoutImpossible_S), {parent.nodeName()}));
  return e;
}

QDomElement AjouterNoeudBooleen(const QDomNode& parent, const QString& nom, bool valeur) {
  return AjouterNoeudTexte(parent, nom, valeur ? QStringLiteral("true") : QStringLiteral("false"));
}

QDomElement AjouterNoeudEntier(const QDomNode& parent, const QString& nom, qint64 valeur) {
  return AjouterNoeudTexte(parent, nom, QString::number(valeur));
}
