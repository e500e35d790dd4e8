#pragma once
// Small routines that read and write XML documents held in a QtXml DOM.
//
// Nodes are found by a subset of XPath of our own: steps separated by "/", each step a child
// element name, "." (the node itself), "@name" (an attribute) or "text()" (the text children).
// The first node selected, in document order, is the result. Any other expression raises
// EErreurXML, as does any other fault the DOM reports (a null node, an invalid name, a node
// of the wrong kind). Readers do not fail for a missing node: they give the empty text or
// the default.

#include <QDomElement>
#include <QDomNode>
#include <QString>
#include <QVariant>

#include "foundation/xml/DocumentXML.h"

// True when the expression selects a node under `noeud`.
[[nodiscard]] bool NoeudExiste(const QDomNode& noeud, const QString& xpath);
// The first node selected; a null node when none.
[[nodiscard]] QDomNode SelectionnerNoeud(const QDomNode& noeud, const QString& xpath);
// The node value of the selected node (an attribute's value, a text's data); empty when none.
[[nodiscard]] QString LireValeurNoeud(const QDomNode& noeud, const QString& xpath);
// The value selected by "text()" under the node.
[[nodiscard]] QString LireTexteNoeud(const QDomNode& noeud);
// The "text()" value of the selected node (empty when it has no text child); the default when
// nothing is selected.
[[nodiscard]] QString LireChaineNoeud(const QDomNode& noeud, const QString& xpath, const QString& defaut);
// LireChaineNoeud read as a signed decimal integer; the default when empty or not a number.
[[nodiscard]] int LireCardinalNoeud(const QDomNode& noeud, const QString& xpath, int defaut);
// The default when the text is empty; otherwise whether it is "true" (ASCII case ignored).
[[nodiscard]] bool LireBooleenNoeud(const QDomNode& noeud, const QString& xpath, bool defaut);

// Sets the attribute to the value's text form; a null (or invalid) value removes it.
void ModifierAttribut(const QDomNode& noeud, const QString& nom, const QVariant& valeur);

// Appends an element of that name holding the text (no text node when empty) as the parent's
// last child, without layout whitespace. Answers the new element.
QDomElement AjouterNoeudTexte(const QDomNode& parent, const QString& nom, const QString& texte);
QDomElement AjouterNoeudBooleen(const QDomNode& parent, const QString& nom, bool valeur);
QDomElement AjouterNoeudEntier(const QDomNode& parent, const QString& nom, qint64 valeur);

// Creates an element of that name through the node's document; raises for an invalid name.
[[nodiscard]] QDomElement CreerElementXML(const QDomNode& noeud, const QString& nom);
