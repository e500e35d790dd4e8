#pragma once
// The update web service as the update speaks to it (private to ecrans/MajLogiciel.cpp): the
// SOAP envelope of the request, the answer's envelope and "MiseAJour" document, read without
// DTD, and the service's address from the description beside the executable.

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

// The SOAP answer: the fault's text, or the text of the innermost "Reponse" element.
struct TReponseSoap {
  bool Faute = false;
  QString TexteFaute;
  QString Reponse;
};

// The offer of a "MiseAJour" document (MiseAJour false for another root element).
struct TOffreMaj {
  bool MiseAJour = false;
  QString Detail, Url, Commerciale, Date;
  QList<uint8_t> Numeros{0, 0, 0, 0};
};

// Each raises EExceptionReceptionXml for a document that is not valid.
[[nodiscard]] TReponseSoap LireEnveloppe(const QByteArray& octets);
[[nodiscard]] TOffreMaj LireDocumentMiseAJour(const QString& texte);
[[noreturn]] void ReponseInvalide();
[[nodiscard]] QString EnveloppeDemande(const QString& espaceNoms, const QString& demande);
// The service's address from "WSDLInfosDynamiques.wsdl" beside the executable: service
// "InfosDynamiques", port "InfosDynamiquesPort"; empty when absent or unreadable.
[[nodiscard]] QString AdresseWsdl();
