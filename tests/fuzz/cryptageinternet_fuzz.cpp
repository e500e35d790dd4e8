// The Internet text cipher's readers: the first byte chooses the form, the rest is the text
// (UTF-8). Any damage is refused with one of the program's exceptions, never read past.
#include "FuzzCommun.h"
#include "communication/frames/CryptageInternet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
  if (taille == 0) return 0;
  static const QString cle = QString::fromUtf8(CleSessionFuzz);
  static TChiffreurAES128* ecb = new TChiffreurAES128(cle, ModeChiffrementECB);
  const QString texte = QString::fromUtf8(reinterpret_cast<const char*>(donnees) + 1, static_cast<qsizetype>(taille - 1));
  try {
    switch (donnees[0] % 7) {
      case 0: (void)TCryptageInternet::FluxDecrypteString(texte, cle); break;
      case 1: (void)TCryptageInternet::FluxHexadecimalToString(texte, cle); break;
      case 2: (void)TCryptageInternet::FluxClientLegerVersServeur(texte, cle); break;
      case 3: (void)TCryptageInternet::FluxDecrypteStringWebService(texte, *ecb); break;
      case 4: (void)TCryptageInternet::DechiffrementURL(texte, *ecb); break;
      case 5: (void)TCryptageInternet::CodageHexadecimalToString(texte); break;
      default:
        // The service form's hundred passes: only short texts, to keep the runs fast.
        if (texte.size() <= 512) (void)TCryptageInternet::CryptageStringService(texte, false);
        break;
    }
  } catch (const Exception&) {
  }
  return 0;
}
