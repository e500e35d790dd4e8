/*
 * Edits a DOM tree while looking after its hand-readable layout, which lives in text nodes made of
 * a CR LF and tabs. The AjouterElement overloads and the comment methods all end in the one that
 * takes a node and the sibling to precede, where the line breaks are added. Removal takes out the
 * blank beside a node and sometimes a neighbouring comment. A move inserts a copy and then removes
 * the original, and sorting is a series of such moves.
 */
#include "foundation/xml/XMLFormateur.h"

#include <QList>

#include "foundation/text/ComparaisonTexte.h"
#include "foundation/text/KrFormat.h"
#include "foundation/kernel/ResourceStrings.h"

KR_RESOURCESTRING(XMLFormateur_RS_InsertionImpossible_S, "Impossible d'insérer le nœud XML sous « %s »");
KR_RESOURCESTRING(XMLFormateur_RS_SuppressionImpossible, "Impossible de retirer un nœud XML sans parent");

namespace {

const QString RetourLigne = QStringLiteral("\r\n");

QDomText Blanc(const QDomNode& pere, int tabulations) {
  return DocumentProprietaire(pere).createTextNode(RetourLigne + QString(qMax(0, tabulations), u'\t'));
}

// A CDATA section is not a text here, so it is never taken for layout. The null test also ends the
// loops that walk siblings past the last one.
bool EstTexte(const QDomNode& n) { return !n.isNull() && n.nodeType() == QDomNode::TextNode; }
bool EstCommentaire(const QDomNode& n) { return !n.isNull() && n.nodeType() == QDomNode::CommentNode; }

[[noreturn]] void ErreurInsertion(const QDomNode& pere) {
  throw EErreurXML(Format(LoadResString(XMLFormateur_RS_InsertionImpossible_S), {pere.nodeName()}));
}

// A position counts every child, layout texts included. One out of range, such as -1, gives a null
// node, which AjouterElement takes as "append".
QDomNode EnfantA(const QDomNode& pere, int position) {
  const QDomNodeList enfants = pere.childNodes();
  if (position < 0 || position >= enfants.count()) return {};
  return enfants.item(position);
}

void Retirer(const QDomNode& n) {
  QDomNode pere = n.parentNode();
  if (pere.isNull() || pere.removeChild(n).isNull())
    throw EErreurXML(LoadResString(XMLFormateur_RS_SuppressionImpossible));
}

}  // namespace

// Counts the ancestors less one: the document gives -1, the root element 0, its children 1.
// Callers bring negative results up to 0 tabs.
int TXMLFormateur::Indentation(const QDomNode& ADOMNode) {
  int pas = 0;
  for (QDomNode n = ADOMNode.parentNode(); !n.isNull(); n = n.parentNode()) ++pas;
  return pas - 1;
}

QDomNode TXMLFormateur::AjouterElement(const QDomNode& ANodePere, const QDomNode& ANodeSource,
                                       const QDomNode& ANodeBefore) {
  if (ANodePere.isNull() || ANodeSource.isNull() || !(ANodePere.isElement() || ANodePere.isDocument()))
    ErreurInsertion(ANodePere);
  // Walking up from the father catches both the father itself and its ancestors, which would
  // otherwise make a loop in the tree.
  for (QDomNode n = ANodePere; !n.isNull(); n = n.parentNode())
    if (n == ANodeSource) ErreurInsertion(ANodePere);  // a node cannot go under itself
  if (!ANodeBefore.isNull() && ANodeBefore.parentNode() != ANodePere) ErreurInsertion(ANodePere);

  QDomNode pere = ANodePere;
  const int d = Indentation(ANodePere);
  // The last text is the line break before the father's closing tag, one tab short for a child.
  // Adding to a root <a/> gives CR LF, tab, child, CR LF; the next addition turns that last CR LF
  // into CR LF, tab and follows it.
  if (!pere.hasChildNodes()) {
    pere.appendChild(Blanc(pere, d + 1));
  } else if (ANodeBefore.isNull() && EstTexte(pere.lastChild())) {
    QDomText t = pere.lastChild().toText();
    t.setData(t.data() + u'\t');
  }
  QDomNode resultat;
  if (!ANodeBefore.isNull()) {
    // The blank already before ANodeBefore now leads to the new node, so only the one between the
    // two is missing. A node asked to go before itself stays put and just gains that blank.
    resultat = ANodeSource == ANodeBefore ? ANodeSource : pere.insertBefore(ANodeSource, ANodeBefore);
    if (resultat.isNull()) ErreurInsertion(ANodePere);
    pere.insertBefore(Blanc(pere, d + 1), ANodeBefore);
  } else {
    resultat = pere.appendChild(ANodeSource);
    if (resultat.isNull()) ErreurInsertion(ANodePere);
    pere.appendChild(Blanc(pere, d));
  }
  return resultat;
}

QDomNode TXMLFormateur::AjouterElement(const QDomNode& ANodePere, const QDomNode& ANodeSource,
                                       int APosition) {
  return AjouterElement(ANodePere, ANodeSource, EnfantA(ANodePere, APosition));
}

QDomNode TXMLFormateur::AjouterElement(const QDomNode& ANodePere, const QString& ATag, int APosition) {
  return AjouterElement(ANodePere, CreerElementXML(ANodePere, ATag), APosition);
}

QDomNode TXMLFormateur::AjouterElement(const QDomNode& ANodePere, const QString& ATag,
                                       const QDomNode& ANodeBefore) {
  return AjouterElement(ANodePere, CreerElementXML(ANodePere, ATag), ANodeBefore);
}

QDomNode TXMLFormateur::AjouterElement(const QDomNode& ANodePere, const QString& ATag, const QString& AValeur,
                                       int APosition) {
  QDomNode e = AjouterElement(ANodePere, ATag, APosition);
  // The value goes in without layout, since added blanks would become part of it. An empty value
  // still makes a child, so the element is written <tag></tag>, not <tag/>.
  e.appendChild(DocumentProprietaire(ANodePere).createTextNode(AValeur));
  return e;
}

QDomNode TXMLFormateur::AjouterCommentaire(const QDomNode& ANodePere, const QString& Commentaire,
                                           const QDomNode& ANodeBefore) {
  if (ANodePere.isNull()) ErreurInsertion(ANodePere);
  QString texte;
  if (Commentaire == QLatin1String("*")) {
    // Each level takes 4 stars off, so that right edges line up where a tab shows as 4 columns: 69
    // stars under the root element, 65 one level down.
    texte = QString(qMax(0, 69 - 4 * Indentation(ANodePere)), u'*');
  } else {
    texte = Commentaire;
    // DocumentXMLEnOctets raises on "--" in a comment, so the text is altered here rather than
    // failing when saved.
    texte.replace(QLatin1String("--"), QLatin1String("=="));
    if (texte.endsWith(u'-')) texte += u' ';  // "-->" would otherwise read "--->"
  }
  return AjouterElement(ANodePere, DocumentProprietaire(ANodePere).createComment(texte), ANodeBefore);
}

void TXMLFormateur::AjouterCommentaireTitre(const QDomNode& ANodePere, const QString& Commentaire,
                                            const QDomNode& ANodeBefore) {
  AjouterCommentaire(ANodePere, QStringLiteral("*"), ANodeBefore);
  if (!Commentaire.isEmpty()) {
    // Pads the title to the width of the star lines: under the root element, a 7-letter title gets
    // 58 blanks, and 2 + 7 + 2 + 58 = 69. A longer title than fits gets none and sticks out.
    const int blancs = 65 - 4 * Indentation(ANodePere) - static_cast<int>(Commentaire.size());
    AjouterCommentaire(
        ANodePere, QStringLiteral("  ") + Commentaire + QStringLiteral("  ") + QString(qMax(0, blancs), u' '),
        ANodeBefore);
  }
  AjouterCommentaire(ANodePere, QStringLiteral("*"), ANodeBefore);
}

void TXMLFormateur::AjouterXML(const QDomNode& ANodePere, const QString& AContenu) {
  if (ANodePere.isNull()) ErreurInsertion(ANodePere);
  // The wrapper lets the content hold several nodes side by side. It is parsed whole before
  // anything is added, so malformed content raises with the father untouched.
  const QDomDocument source =
      ChargerDocumentXML(QStringLiteral("<root>") + AContenu + QStringLiteral("</root>"));
  QDomDocument cible = DocumentProprietaire(ANodePere);
  // importNode copies into the target document and leaves the source chain intact for
  // nextSibling().
  for (QDomNode n = source.documentElement().firstChild(); !n.isNull(); n = n.nextSibling())
    AjouterElement(ANodePere, cible.importNode(n, true), -1);
}

void TXMLFormateur::SupprimerElement(const QDomNode& ANode) {
  const QDomNode pere = ANode.parentNode();
  if (ANode.isNull() || pere.isNull()) throw EErreurXML(LoadResString(XMLFormateur_RS_SuppressionImpossible));
  const QDomNode precedent = ANode.previousSibling();
  const QDomNode suivant = ANode.nextSibling();
  if (!precedent.isNull() && suivant.isNull() && EstTexte(precedent)) {
    QDomText t = precedent.toText();
    // With the last node gone, the text before it comes to stand before the father's closing tag
    // and takes the father's own indentation.
    t.setData(RetourLigne + QString(qMax(0, Indentation(pere)), u'\t'));
  } else {
    QDomNode n = precedent;
    while (EstTexte(n)) n = n.previousSibling();
    const bool commentaireAvant = EstCommentaire(n);
    n = suivant;
    while (EstTexte(n)) n = n.nextSibling();
    const bool commentaireApres = EstCommentaire(n);

    // A comment after the node goes with it when another comment stands before the node or nothing
    // does. The node must still be in place here, as its siblings are found through it.
    if (commentaireApres && (commentaireAvant || precedent.isNull())) {
      while (EstTexte(ANode.nextSibling())) Retirer(ANode.nextSibling());
      SupprimerElement(ANode.nextSibling());
    } else if (commentaireAvant && suivant.isNull()) {
      while (EstTexte(ANode.previousSibling())) Retirer(ANode.previousSibling());
      // The comment touches the node here: a text before a last node was dealt with by the first
      // case.
      SupprimerElement(ANode.previousSibling());
    } else if (EstTexte(precedent) && EstTexte(suivant)) {
      // The blank after the node is the one to keep, as it already suits what follows: a sibling's
      // indentation, or the shorter one of the closing tag.
      Retirer(precedent);
    }
  }
  Retirer(ANode);
}

// Takes one neighbouring comment along, the one after the node before the one ahead of it. The
// node is cloned because SupprimerElement needs the original in place to tidy around it, so
// references the caller holds to ANode point to a removed node afterwards.
void TXMLFormateur::DeplacerElement(const QDomNode& ANode, int APosition) {
  const QDomNode pere = ANode.parentNode();
  if (ANode.isNull() || pere.isNull()) ErreurInsertion(pere);
  const QDomNode suivant = ANode.nextSibling();
  const QDomNode apresSuivant = suivant.isNull() ? QDomNode() : suivant.nextSibling();
  const QDomNode precedent = ANode.previousSibling();
  const QDomNode avantPrecedent = precedent.isNull() ? QDomNode() : precedent.previousSibling();
  if (EstTexte(suivant) && EstCommentaire(apresSuivant)) {
    AjouterElement(pere, apresSuivant, APosition);
    Retirer(suivant);
  } else if (EstCommentaire(suivant)) {
    AjouterElement(pere, suivant, APosition);
  } else if (EstTexte(precedent) && EstCommentaire(avantPrecedent)) {
    AjouterElement(pere, avantPrecedent, APosition);
    Retirer(precedent);
  } else if (EstCommentaire(precedent)) {
    AjouterElement(pere, precedent, APosition);
  }
  // The position is looked up again after the comment went in there, so in a move towards the
  // start the copy lands just ahead of its comment.
  AjouterElement(pere, ANode.cloneNode(true), APosition);
  SupprimerElement(ANode);
}

// Sorts the child elements by the attribute, ignoring case, and answers whether anything moved.
// Each pass rebuilds the sorted list and makes at most one move, because a move shifts the
// positions noted so far; the pass without a move ends the loop.
bool TXMLFormateur::TrierNoeudsFils(const QDomNode& ANodePere, const QString& AAttribut) {
  if (ANodePere.isNull()) return false;
  struct TEntree {
    QString Valeur;
    int Position;
  };
  bool resultat = false;
  for (;;) {
    QList<TEntree> liste;
    bool deplace = false;
    const QDomNodeList enfants = ANodePere.childNodes();
    for (int i = 0; i < enfants.count() && !deplace; ++i) {
      const QDomNode enfant = enfants.item(i);
      if (!enfant.isElement()) continue;
      const QString valeur = enfant.toElement().attribute(AAttribut);
      // Binary search; an equal value keeps the existing entry's place.
      qsizetype bas = 0, haut = liste.size();
      bool present = false;
      while (bas < haut) {
        const qsizetype milieu = (bas + haut) / 2;
        const int c = ComparerTexteLocale(liste[milieu].Valeur, valeur, Qt::CaseInsensitive);
        if (c == 0) {
          bas = milieu;
          present = true;
          break;
        }
        if (c < 0)
          bas = milieu + 1;
        else
          haut = milieu;
      }
      if (!present) liste.insert(bas, TEntree{valeur, i});
      // Not being last in the list means a greater value was met earlier, and the element goes
      // before it. For b, a: "a" enters at 0 and moves to the place of "b". For a, c, a the second
      // "a" moves before "c", so equal values keep their order.
      if (bas != liste.size() - 1) {
        DeplacerElement(enfant, liste[bas + 1].Position);
        deplace = true;
      }
    }
    if (!deplace) break;
    resultat = true;
  }
  return resultat;
}
