/*
 * Reads a PDF's encryption, permissions, author, producer and page count through libqpdf, turning
 * its exceptions into a result marked unreadable.
 */
#include "LecturePdf.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

TInfosPdf LireInfosPdf(const std::string& chemin) {
  TInfosPdf r;
  try {
    QPDF pdf;
    pdf.processFile(chemin.c_str());
    int P = 0;
    int V = 0;
    QPDF::encryption_method_e flux{};
    QPDF::encryption_method_e chaines{};
    QPDF::encryption_method_e fichiers{};
    r.Chiffre = pdf.isEncrypted(r.R, P, V, flux, chaines, fichiers);
    r.Impression = pdf.allowPrintHighRes();
    r.Modification = pdf.allowModifyAll();
    r.Extraction = pdf.allowExtractAll();
    QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
    r.Producteur = info.getKey("/Producer").getUTF8Value();
    r.Auteur = info.getKey("/Author").getUTF8Value();
    r.Pages = static_cast<int>(pdf.getAllPages().size());
    // Set last, so it is true when all the reads above succeeded; after an exception, fields
    // already filled keep their values.
    r.Lisible = true;
  } catch (const std::exception&) {
    r.Lisible = false;
  }
  return r;
}
