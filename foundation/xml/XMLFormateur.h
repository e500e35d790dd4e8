#pragma once
// TXMLFormateur: inserts, removes, moves and sorts DOM nodes while keeping the document laid
// out for a human reader, and adds boxed comment titles.
//
// Layout: every child of an element stands on its own line. The whitespace text node before
// a child is CR LF and (depth of the parent + 1) tabs; the one after the last child is CR LF
// and (depth of the parent) tabs, so that the closing tag lines up with the opening one.
// Depth (Indentation): the document -1, the root element 0, a child of the root 1.
// Positions count every child node (whitespace texts and comments included) from 0; -1 (or
// any position past the end) means "at the end". DOM faults raise EErreurXML.

#include <QDomNode>
#include <QString>

#include "foundation/kernel/ObjetInterfacable.h"
#include "foundation/xml/XMLUtils.h"

class TXMLFormateur : public TClasseNonInstanciable {
 public:
  [[nodiscard]] static int Indentation(const QDomNode& ADOMNode);

  // Inserts ANodeSource before ANodeBefore (at the end when null) with its layout whitespace.
  // A node already in the tree is moved. Answers the node inserted.
  static QDomNode AjouterElement(const QDomNode& ANodePere, const QDomNode& ANodeSource,
                                 const QDomNode& ANodeBefore);
  static QDomNode AjouterElement(const QDomNode& ANodePere, const QDomNode& ANodeSource, int APosition);
  static QDomNode AjouterElement(const QDomNode& ANodePere, const QString& ATag, int APosition);
  static QDomNode AjouterElement(const QDomNode& ANodePere, const QString& ATag, const QDomNode& ANodeBefore);
  // The new element holds a text node of the value (also when empty).
  static QDomNode AjouterElement(const QDomNode& ANodePere, const QString& ATag, const QString& AValeur,
                                 int APosition);

  // "*" gives a line of 69 - 4 x depth asterisks; any other text is kept with "--" written
  // "==" (and a space after a final "-"), so that the comment stays well formed.
  static QDomNode AjouterCommentaire(const QDomNode& ANodePere, const QString& Commentaire,
                                     const QDomNode& ANodeBefore);
  // A boxed title: a line of asterisks, the title padded to the same length, another line.
  static void AjouterCommentaireTitre(const QDomNode& ANodePere, const QString& Commentaire,
                                      const QDomNode& ANodeBefore);
  // Parses the content (wrapped in one element) and appends a copy of each of its top nodes.
  // Content that is not well formed adds nothing and raises EErreurXML.
  static void AjouterXML(const QDomNode& ANodePere, const QString& AContenu);

  // Removes the node and tidies the whitespace and the comments around it.
  static void SupprimerElement(const QDomNode& ANode);
  // Moves the node, and the comment that belongs to it, to the position.
  static void DeplacerElement(const QDomNode& ANode, int APosition);
  // Sorts the element children by one attribute (case ignored, user's locale); true when any
  // child moved. A null parent gives false.
  static bool TrierNoeudsFils(const QDomNode& ANodePere, const QString& AAttribut);
};
