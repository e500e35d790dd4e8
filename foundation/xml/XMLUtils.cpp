#include "foundation/xml/XMLUtils.h"

#include <QList>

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

QList<QDomNode> Etape(const QList<QDomNode>& contexte, const QString& etape, const QString& xpath) {
  QList<QDomNode> r;
  if (etape == QLatin1String(".")) return contexte;
  if (etape == QLatin1String("text()")) {
    for (const QDomNode& n : contexte) {
      if (n.isAttr()) continue;  // attributes have no children in XPath
      for (QDomNode c = n.firstChild(); !c.isNull(); c = c.nextSibling())
        if (c.nodeType() == QDomNode::TextNode || c.nodeType() == QDomNode::CDATASectionNode) r.append(c);
    }
    return r;
  }
  if (etape.startsWith(QLatin1Char('@'))) {
    const QString nom = etape.mid(1);
    if (!EstNomXMLValide(nom))
      throw EErreurXML(Format(LoadResString(XMLUtils_RS_XPathNonPrisEnCharge_S), {xpath}));
    for (const QDomNode& n : contexte) {
      if (!n.isElement()) continue;
      const QDomAttr a = n.toElement().attributeNode(nom);
      if (!a.isNull()) r.append(a);
    }
    return r;
  }
  if (!EstNomXMLValide(etape))
    throw EErreurXML(Format(LoadResString(XMLUtils_RS_XPathNonPrisEnCharge_S), {xpath}));
  for (const QDomNode& n : contexte) {
    if (n.isAttr()) continue;
    for (QDomNode c = n.firstChild(); !c.isNull(); c = c.nextSibling())
      if (c.isElement() && c.nodeName() == etape) r.append(c);
  }
  return r;
}

}  // namespace

QDomNode SelectionnerNoeud(const QDomNode& noeud, const QString& xpath) {
  VerifierNoeud(noeud);
  const QStringList etapes = xpath.split(QLatin1Char('/'));
  for (const QString& e : etapes)
    if (e.isEmpty()) throw EErreurXML(Format(LoadResString(XMLUtils_RS_XPathNonPrisEnCharge_S), {xpath}));
  QList<QDomNode> courant{noeud};
  for (const QString& e : etapes) {
    courant = Etape(courant, e, xpath);
    if (courant.isEmpty()) return {};
  }
  return courant.first();
}

bool NoeudExiste(const QDomNode& noeud, const QString& xpath) {
  return !SelectionnerNoeud(noeud, xpath).isNull();
}

QString LireValeurNoeud(const QDomNode& noeud, const QString& xpath) {
  const QDomNode n = SelectionnerNoeud(noeud, xpath);
  return n.isNull() ? QString() : n.nodeValue();
}

QString LireTexteNoeud(const QDomNode& noeud) { return LireValeurNoeud(noeud, QStringLiteral("text()")); }

QString LireChaineNoeud(const QDomNode& noeud, const QString& xpath, const QString& defaut) {
  const QDomNode n = SelectionnerNoeud(noeud, xpath);
  return n.isNull() ? defaut : LireTexteNoeud(n);
}

int LireCardinalNoeud(const QDomNode& noeud, const QString& xpath, int defaut) {
  const QString s = LireChaineNoeud(noeud, xpath, QString());
  bool ok = false;
  const int v = s.toInt(&ok, 10);
  return ok ? v : defaut;
}

bool LireBooleenNoeud(const QDomNode& noeud, const QString& xpath, bool defaut) {
  const QString s = LireChaineNoeud(noeud, xpath, QString());
  if (s.isEmpty()) return defaut;
  static constexpr char16_t vrai[] = u"true";
  if (s.size() != 4) return false;
  for (int i = 0; i < 4; ++i) {
    char16_t c = s[i].unicode();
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
  QDomElement e = noeud.toElement();
  if (!valeur.isValid() || valeur.isNull())
    e.removeAttribute(nom);
  else
    e.setAttribute(nom, valeur.toString());
}

QDomElement CreerElementXML(const QDomNode& noeud, const QString& nom) {
  VerifierNoeud(noeud);
  if (!EstNomXMLValide(nom)) throw EErreurXML(Format(LoadResString(XMLUtils_RS_NomInvalide_S), {nom}));
  QDomElement e = DocumentProprietaire(noeud).createElement(nom);
  if (e.isNull()) throw EErreurXML(Format(LoadResString(XMLUtils_RS_NomInvalide_S), {nom}));
  return e;
}

QDomElement AjouterNoeudTexte(const QDomNode& parent, const QString& nom, const QString& texte) {
  QDomElement e = CreerElementXML(parent, nom);
  if (!texte.isEmpty()) e.appendChild(DocumentProprietaire(parent).createTextNode(texte));
  QDomNode p = parent;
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
