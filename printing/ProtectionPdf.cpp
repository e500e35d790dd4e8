/*
 * Sets the producer and author of a PDF held in memory, encrypts it on request and hands back the
 * rewritten bytes, turning a libqpdf exception into false and its text.
 */
#include "printing/ProtectionPdf.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

bool ProtegerPdf(const std::string& entree, const TProtectionPdf& protection, std::string& sortie,
                 std::string& erreur) {
  try {
    QPDF pdf;
    pdf.processMemoryFile("document", entree.data(), entree.size());
    QPDFObjectHandle trailer = pdf.getTrailer();
    // A document without an information dictionary gets a new one, made indirect because the
    // trailer must refer to /Info by reference.
    QPDFObjectHandle info = trailer.getKey("/Info");
    if (!info.isDictionary()) {
      info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
      trailer.replaceKey("/Info", info);
    }
    info.replaceKey("/Producer", QPDFObjectHandle::newUnicodeString(protection.Producteur));
    info.replaceKey("/Author", QPDFObjectHandle::newUnicodeString(protection.Auteur));
    QPDFWriter w(pdf);
    w.setOutputMemory();
    if (protection.Proteger)
      w.setR6EncryptionParameters("", protection.MotDePasseProprietaire.c_str(), false, false, false, false, false,
                                  false, protection.Imprimable ? qpdf_r3p_full : qpdf_r3p_none, true);
    w.write();
    // The result is copied out only after a complete write, so a libqpdf exception leaves the
    // caller's output string as it was.
    std::shared_ptr<Buffer> resultat = w.getBufferSharedPointer();
    sortie.assign(reinterpret_cast<const char*>(resultat->getBuffer()), resultat->getSize());
    return true;
  } catch (const std::exception& e) {
    erreur = e.what();
    return false;
  }
}
