#pragma once
// Loading and writing XML documents held in a QtXml DOM.
//
// The loader is our own, over QXmlStreamReader, because QDomDocument::setContent drops the
// whitespace-only text nodes that carry a hand-readable layout. The writer is our own too:
// it writes line breaks as CR LF, attributes in name order, and refuses what would not read
// back (a character XML cannot hold, a malformed comment).

#include <QByteArray>
#include <QDomDocument>
#include <QString>

#include "foundation/kernel/KrExceptions.h"

KR_DECLARER_EXCEPTION(EErreurXML, Exception);
// A document whose loading would take more memory than allowed.
KR_DECLARER_EXCEPTION(EErreurXMLTropVolumineux, EErreurXML);

// Deepest nesting of elements the loader accepts.
inline constexpr int ProfondeurMaxXML = 256;
// Memory a loaded document may take by default: its QtXml nodes and texts, estimated while
// loading (an empty element costs about 250 bytes, its first attribute 2 KB more, a text two
// bytes per character).
inline constexpr qint64 MemoireMaxXML = 128 * 1024 * 1024;

// Parses a whole XML text into a new document, whitespace text nodes included. The XML
// declaration becomes the processing instruction "xml" (always declaring UTF-8, the encoding
// the writer uses). A document type declaration is refused. Raises EErreurXML with the line
// and column of the first fault, and EErreurXMLTropVolumineux as soon as the document's
// estimated memory passes `memoireMax`.
[[nodiscard]] QDomDocument ChargerDocumentXML(const QByteArray& texte, qint64 memoireMax = MemoireMaxXML);
[[nodiscard]] QDomDocument ChargerDocumentXML(const QString& texte, qint64 memoireMax = MemoireMaxXML);

// The document (or any node) as UTF-8 XML text. Raises EErreurXML for a text holding a
// character XML 1.0 cannot hold and for a comment holding "--" or ending with "-".
[[nodiscard]] QByteArray DocumentXMLEnOctets(const QDomNode& noeud);

// Writes the document to the file atomically (a temporary file renamed over the old one).
// Answers false with the reason in `erreur` (when given) on any failure; the old file is
// then left as it was.
[[nodiscard]] bool EnregistrerDocumentXML(const QDomDocument& document, const QString& chemin,
                                          QString* erreur = nullptr);

// A new empty document, ready to take nodes (a default QDomDocument is a null one).
[[nodiscard]] QDomDocument NouveauDocumentXML();

// The document a node belongs to (the node itself for a document).
[[nodiscard]] QDomDocument DocumentProprietaire(const QDomNode& noeud);

// Whether the text is an XML name (element or attribute name).
[[nodiscard]] bool EstNomXMLValide(const QString& nom);
