/*
 * Loads a user base from the old binary format into the tables. One reader moves forward through
 * four sections, profiles, users, groups and assignments, each made of a head, records of fixed
 * size and a closing number. The order counts: the profiles' version decides how the texts of
 * users and groups are stored, and assignments find their articles by ident in the tables already
 * filled. Any failure raises, and the base is emptied before the exception goes on.
 */
#include "bases/utilisateurs/FormatAncienBaseUtilisateurs.h"

#include <QtEndian>
#include <cstring>
#include <functional>

#include "bases/FormatFichierBase.h"
#include "objectmodel/values/ChainesCourtes.h"
#include "objectmodel/values/Erreur.h"
#include "objectmodel/tables/NetException.h"

namespace {

// A read position over the file's bytes; every read is checked against what is left.
class TLecteur {
 public:
  // Keeps a reference, not a copy: the byte array must outlive the reader and the pointers that
  // Prendre hands out.
  explicit TLecteur(const QByteArray& octets) : FOctets(octets) {}
  // The section's message.
  [[noreturn]] void Echec() const { Echec(FMessage); }
  // Static so that Lire can also refuse a file before it has a reader.
  [[noreturn]] static void Echec(const TResourceString& message) {
    throw EExceptionLectureStream(IPtr<IResultat>(::Creer<TErreur>(LoadResString(message))));
  }
  // Each section sets its own message first, so that a read past the end names the section where
  // it happened.
  void Message(const TResourceString& message) { FMessage = message; }
  uint32_t Cardinal() {
    const char* p = Prendre(4);
    return qFromLittleEndian<uint32_t>(p);
  }
  // The size asked for is compared with what is left, not added to the position, so a huge value
  // cannot overflow the sum. On failure the position does not move.
  const char* Prendre(qsizetype n) {
    if (n < 0 || n > FOctets.size() - FPosition) Echec();
    const char* p = FOctets.constData() + FPosition;
    FPosition += n;
    return p;
  }
  [[nodiscard]] qsizetype Reste() const { return FOctets.size() - FPosition; }

 private:
  const QByteArray& FOctets;
  qsizetype FPosition = 0;
  TResourceString FMessage = FormatAncienBaseUtilisateurs_RS_FinProfils;
};

// Offsets such as 71 are not aligned; qFromLittleEndian reads from any address and gives the same
// value on every processor. These helpers check no bounds: the offset must lie within a record
// obtained from Prendre.
uint32_t Cardinal(const char* r, int offset) { return qFromLittleEndian<uint32_t>(r + offset); }
// `capacite` counts characters without the length in front: in the layouts below, a name of 32 at
// offset 4 takes 33 bytes here (next field at 37) and 66 in Unicode (next field at 70).
QString Ansi(const char* r, int offset, int capacite) { return ChaineCourteAnsiVersStringBornee(r + offset, capacite); }
QString Unicode(const char* r, int offset, int capacite) { return ChaineCourteVersStringBornee(r + offset, capacite); }
bool Booleen(const char* r, int offset) { return r[offset] != 0; }

// The section's head: version, count (whose records must all be present) and last ident.
struct TEntete {
  uint32_t Version = 0;
  // Signed, so that a stored FFFFFFFF reads as -1 and is refused by LireEntete.
  int32_t Nombre = 0;
  uint32_t DernierIdent = 0;
};

TEntete LireEntete(TLecteur& lecteur) {
  TEntete e;
  e.Version = lecteur.Cardinal();
  e.Nombre = static_cast<int32_t>(lecteur.Cardinal());
  e.DernierIdent = lecteur.Cardinal();
  if (e.Nombre < 0) lecteur.Echec();
  return e;
}

// The product is made in 64 bits: 10,000,000 records of 808 bytes come to 8,080,000,000, beyond 32
// bits. Checking it before the loop means that an impossible count creates no article at all.
void LireRecords(TLecteur& lecteur, const TEntete& e, int taille, const std::function<void(const char*)>& lire) {
  if (static_cast<int64_t>(e.Nombre) * taille > lecteur.Reste()) lecteur.Echec();
  for (int32_t i = 0; i < e.Nombre; ++i) lire(lecteur.Prendre(taille));
}

// A different number here means that the records did not have the size assumed, so the following
// section could not be read either.
void LireFin(TLecteur& lecteur, uint32_t attendue) {
  if (lecteur.Cardinal() != attendue) lecteur.Echec();
}

// Profiles: returns the section's version.
uint32_t LireProfils(TLecteur& lecteur, TXiProfilServeur& table) {
  lecteur.Message(FormatAncienBaseUtilisateurs_RS_FinProfils);
  const TEntete e = LireEntete(lecteur);
  // Record size, then the byte offset of each field read, for one version of the section.
  struct TDisposition {
    int Taille, Port, Base, Poste, Adresse, Iconifier, Demarrer;
  };
  TDisposition d{};
  switch (e.Version) {
    case 1: d = {372, 38, 40, 296, 328, 368, 369}; break;
    case 2: d = {420, 38, 40, 296, 328, 418, 419}; break;
    case 3: d = {448, 37, 68, 324, 356, 446, 447}; break;
    case 4: d = {456, 37, 68, 324, 356, 454, 455}; break;
    case 5: d = {808, 70, 132, 644, 708, 806, 807}; break;
    default: lecteur.Echec(FormatAncienBaseUtilisateurs_RS_VersionProfils);
  }
  table.SetDernierIdent(e.DernierIdent);
  // RAZArticle gives the fields absent from the old record their defaults.
  LireRecords(lecteur, e, d.Taille, [&](const char* r) {
    TypeProfilServeur p;
    table.RAZArticle(p);
    p.Ident = Cardinal(r, 0);
    if (e.Version == 5) {
      p.Nom = Unicode(r, 4, 32);
      p.PortTcpEcoute = Unicode(r, d.Port, 30);
      p.BaseAssociee = Unicode(r, d.Base, 255);
      p.PosteHote = Unicode(r, d.Poste, 30);
    } else {
      p.Nom = Ansi(r, 4, 32);
      // Versions 1 and 2 hold the port as a 16-bit number, turned into text here: bytes 50 00 give
      // "80". Later versions already hold text.
      p.PortTcpEcoute = e.Version <= 2 ? QString::number(qFromLittleEndian<uint16_t>(r + d.Port)) : Ansi(r, d.Port, 30);
      p.BaseAssociee = Ansi(r, d.Base, 255);
      p.PosteHote = Ansi(r, d.Poste, 30);
      // Leaves out this record only; the reader has already moved past it.
      if (p.Ident == 0 || p.Nom.isEmpty()) return;
    }
    // The 16 bytes are taken as they stand, without any change of byte order.
    std::memcpy(&p.AdresseHote, r + d.Adresse, 16);
    p.Iconifier = Booleen(r, d.Iconifier);
    p.DemarrerEnService = Booleen(r, d.Demarrer);
    (void)table.CreerArticle(p);
  });
  LireFin(lecteur, 555);
  return e.Version;
}

// The old records hold no genre, so it is deduced from the decoded login. The comparison is exact:
// "spr" gives GU_Standard.
TypeGenreUtilisateur GenreDuLogin(const QString& login) {
  if (login == QLatin1String("SPR")) return GU_SuperUtilisateur;
  if (login == QLatin1String("INV")) return GU_Invite;
  if (login == QLatin1String("ENT")) return GU_ENT;
  if (login == QLatin1String("SSO")) return GU_SSO;
  return GU_Standard;
}

void LireUtilisateurs(TLecteur& lecteur, TXiUtilisateur& table, bool profilsUnicode) {
  lecteur.Message(FormatAncienBaseUtilisateurs_RS_FinUtilisateurs);
  const TEntete e = LireEntete(lecteur);
  uint32_t version = e.Version;
  // Number 9 covers two layouts, 91 bytes in ANSI and 168 in Unicode. Only the profiles' version
  // tells them apart, so the Unicode one is renumbered 10 for the rest of the function.
  if (version == 9 && profilsUnicode) version = 10;
  struct TDisposition {
    int Taille, Login, MotDePasse, Modifiable, Admin;
  };
  TDisposition d{};
  switch (version) {
    case 1: d = {80, 37, 41, 57, 79}; break;
    case 2:
    case 7: d = {112, 37, 72, 88, 110}; break;
    case 9: d = {91, 37, 73, 89, 90}; break;
    case 10: d = {168, 70, 138, 166, 167}; break;
    default: lecteur.Echec(FormatAncienBaseUtilisateurs_RS_VersionUtilisateurs);
  }
  table.SetDernierIdent(e.DernierIdent);
  LireRecords(lecteur, e, d.Taille, [&](const char* r) {
    TypeUtilisateur u;
    table.RAZArticle(u);
    u.Ident = Cardinal(r, 0);
    if (version == 10) {
      u.NomUtilisateur = Unicode(r, 4, 32);
      // Version 10 already holds login and password in the enciphered form of the table, so the
      // bytes are copied without conversion.
      std::memcpy(u.LoginUtilisateur.FValeurCryptee, r + d.Login, TailleLoginCrypte);
      std::memcpy(u.MotDePasse.FValeurCryptee, r + d.MotDePasse, TailleMotDePasseCrypte);
    } else {
      u.NomUtilisateur = Ansi(r, 4, 32);
      bool brut = false;
      if (version == 9) {
        // The old enciphered login fills the 36 bytes from 37 to the password at 73.
        u.LoginUtilisateur.ConvertirAncienneValeur(QByteArrayView(r + d.Login, 36));
      } else {
        // Before version 9 the login is plain text of at most 3 characters, enciphered on
        // assignment. It must be read before the password, whose conversion depends on `brut`.
        const QString login = Ansi(r, d.Login, 3);
        u.LoginUtilisateur.AffecterValeur(login);
        brut = login == QLatin1String("ENT") || login == QLatin1String("SSO");
      }
      u.MotDePasse.ConvertirAncienneValeur(QByteArrayView(r + d.MotDePasse, 16), brut);
    }
    u.MDPModifiable = Booleen(r, d.Modifiable);
    u.AdminPotentiel = Booleen(r, d.Admin);
    // Read back from the record, so that the steps below are the same whichever way the login was
    // stored.
    const QString login = u.LoginUtilisateur.LireValeur();
    // Names are unique in the table: two users left with an empty one would collide.
    if (u.NomUtilisateur.isEmpty()) u.NomUtilisateur = login;
    u.GenreUtilisateur = GenreDuLogin(login);
    (void)table.CreerArticle(u);
  });
  LireFin(lecteur, 666);
}

void LireGroupes(TLecteur& lecteur, TXiGroupeUtilisateurs& table, bool profilsUnicode) {
  lecteur.Message(FormatAncienBaseUtilisateurs_RS_FinGroupes);
  const TEntete e = LireEntete(lecteur);
  uint32_t version = e.Version;
  // Same double meaning of version 9 as for users: 75 bytes in ANSI, 108 in Unicode.
  if (version == 9 && profilsUnicode) version = 10;
  // An offset of -1 marks a field that the version does not have.
  struct TDisposition {
    int Taille, Autorisations, Droits, Deconnexion, Delai;
  };
  TDisposition d{};
  if (version >= 1 && version <= 6)
    d = {72, 37, 38, -1, -1};
  else if (version == 7)
    d = {76, 37, 38, 70, 72};
  else if (version == 8 || version == 9)
    d = {75, 37, 38, 70, 71};
  else if (version == 10)
    d = {108, 70, 71, 103, 104};
  else
    lecteur.Echec(FormatAncienBaseUtilisateurs_RS_VersionGroupes);
  table.SetDernierIdent(e.DernierIdent);
  LireRecords(lecteur, e, d.Taille, [&](const char* r) {
    TypeGroupeUtilisateurs g;
    table.RAZArticle(g);
    g.Ident = Cardinal(r, 0);
    g.Nom = version == 10 ? Unicode(r, 4, 32) : Ansi(r, 4, 32);
    // Made unsigned so that a byte above 127 does not turn negative and pass the comparisons
    // below.
    uint8_t niveau = static_cast<uint8_t>(r[d.Autorisations]);
    // Versions 1 and 2 use another scale: 0 and 1 give GA_Admin, 2 gives GA_Modif, 3 and above
    // GA_Consult.
    if (version <= 2) niveau = niveau < 2 ? GA_Admin : (niveau == 2 ? GA_Modif : GA_Consult);
    if (version <= 8 && niveau > 1 && niveau != GA_Consult) niveau = GA_Modif;
    // A level beyond GA_Consult is brought back to it, so the cast does not produce a value past
    // that one.
    g.Autorisations = niveau <= GA_Consult ? static_cast<TypeGenreAutorisation>(niveau) : GA_Consult;
    g.Droits.assign(r + d.Droits, r + d.Droits + 32);
    g.DeconnexionAuto = d.Deconnexion >= 0 && Booleen(r, d.Deconnexion);
    g.DelaiDeconnexion = d.Delai >= 0 ? Cardinal(r, d.Delai) : 900;
    // A group left out here also takes its assignments with it, since LireAffectations will not
    // find its ident.
    if (g.Ident == 0 || g.Nom.isEmpty()) return;
    (void)table.CreerArticle(g);
  });
  LireFin(lecteur, 666);
}

void LireAffectations(TLecteur& lecteur, TBaseXiUtilisateurs& base) {
  lecteur.Message(FormatAncienBaseUtilisateurs_RS_FinAffectations);
  const TEntete e = LireEntete(lecteur);
  TXiAffectationUtilisateur& table = *base.XiAffectationUtilisateur;
  table.SetDernierIdent(e.DernierIdent);
  // A record is four 32-bit numbers: its own ident, then those of the profile, the group and the
  // user.
  LireRecords(lecteur, e, 16, [&](const char* r) {
    TypeAffectationUtilisateur a;
    table.RAZArticle(a);
    a.Ident = Cardinal(r, 0);
    // The file designates articles by ident, the table by article number, hence the lookup; a
    // stored 0 is kept as 0 without one.
    a.NumeroProfilServeur = Cardinal(r, 4) ? base.XiProfilServeur->NumeroDIdent(Cardinal(r, 4)) : 0;
    a.NumeroGroupeUtilisateurs = Cardinal(r, 8) ? base.XiGroupeUtilisateurs->NumeroDIdent(Cardinal(r, 8)) : 0;
    a.NumeroUtilisateur = Cardinal(r, 12) ? base.XiUtilisateur->NumeroDIdent(Cardinal(r, 12)) : 0;
    // The table accepts no assignment with a reference at 0, so one whose profile, group or user
    // was not loaded is dropped and the reading goes on.
    if (a.NumeroProfilServeur && a.NumeroGroupeUtilisateurs && a.NumeroUtilisateur) (void)table.CreerArticle(a);
  });
  LireFin(lecteur, 555);
}

}  // namespace

// Takes whatever does not carry the current format's signature; whether the bytes really are an
// old base only shows in Lire, from versions, sizes and closing numbers.
bool TNetFormatterBaseUtilisateursAncienne::Accepte(uint16_t signature) {
  return signature != FormatFichierBase::SignatureBaseUtilisateurs;
}

TypeVersion TNetFormatterBaseUtilisateursAncienne::Version() { return TypeVersion::Creer({1, 0, 0, 0}); }

// The former content is gone from the first line on, even when the reading fails.
void TNetFormatterBaseUtilisateursAncienne::Lire(const QByteArray& octets, TBaseXiUtilisateurs& base) {
  base.Vider();
  try {
    if (octets.size() > FormatFichierBase::TailleMaxFichier) TLecteur::Echec(FormatAncienBaseUtilisateurs_RS_FinProfils);
    TLecteur lecteur(octets);
    // Profile version 5 is the Unicode one; the answer is passed on to the two sections whose
    // version 9 is ambiguous.
    const bool unicode = LireProfils(lecteur, *base.XiProfilServeur) == 5;
    LireUtilisateurs(lecteur, *base.XiUtilisateur, unicode);
    LireGroupes(lecteur, *base.XiGroupeUtilisateurs, unicode);
    LireAffectations(lecteur, base);
  } catch (...) {
    // Articles created before the failure are removed, so the caller gets an empty base and not a
    // partly filled one.
    base.Vider();
    throw;
  }
}
