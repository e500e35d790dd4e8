// The old sequential user-base file, from a small hand-built fixture: its records converted,
// skipped or refused, its section errors, cut files, and its conversion to the current format
// at the next save.
#include "bases/utilisateurs/FormatAncienBaseUtilisateurs.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include "objectmodel/tables/NetException.h"
#include "support/InstanciateurBaseUTITest.h"

namespace {

// Four bytes, least significant first, whatever the machine: 555 is 0x22B and gives 2B 02 00 00.
QByteArray EntierAncien(uint32_t v) {
  QByteArray r(4, '\0');
  qToLittleEndian(v, r.data());
  return r;
}

// A fixed-size record being filled.
struct TRecord {
  // Every byte starts at zero, so a field that a fixture does not fill reads as 0, false or an
  // empty text. The setters return the record so that calls can be chained, and they check no
  // bounds: offset and length must fit in the size given here.
  explicit TRecord(int taille) : Octets(taille, '\0') {}
  TRecord& Cardinal(int offset, uint32_t v) {
    qToLittleEndian(v, Octets.data() + offset);
    return *this;
  }
  // A length byte followed by the characters. "INV" at offset 37 puts 3 at 37 and the letters at
  // 38 to 40. Replacing as many bytes as are written keeps the record's size fixed.
  TRecord& Ansi(int offset, const QByteArray& texte) {
    Octets[offset] = static_cast<char>(texte.size());
    Octets.replace(offset + 1, texte.size(), texte);
    return *this;
  }
  TRecord& Octet(int offset, uint8_t v) {
    Octets[offset] = static_cast<char>(v);
    return *this;
  }
  QByteArray Octets;
};

// A section is a 12-byte header (version, number of records, last ident), the records end to end,
// then a closing mark. The count is taken from the list, so a false one has to be patched in
// afterwards at offset 4.
QByteArray Section(uint32_t version, uint32_t dernierIdent, const QList<TRecord>& records, uint32_t fin) {
  QByteArray s = EntierAncien(version) + EntierAncien(static_cast<uint32_t>(records.size())) + EntierAncien(dernierIdent);
  for (const TRecord& r : records) s += r.Octets;
  return s + EntierAncien(fin);
}

// The header announces 3 as last ident while the only usable record has ident 1. DernierIdent must
// therefore come from the header and not from the records.
QByteArray Profils(uint32_t version = 4, uint32_t fin = 555) {
  return Section(version, 3,
                 {TRecord(456).Cardinal(0, 1).Ansi(4, "MonoProfil").Ansi(37, "49500").Ansi(68, "ECOLE").Octet(455, 1),
                  TRecord(456).Cardinal(0, 0).Ansi(4, "Sans ident")},
                 fin);
}
// The first record has a login but no name, to bring out the fallback from one to the other.
QByteArray Utilisateurs(uint32_t version = 2, uint32_t fin = 666) {
  return Section(version, 2,
                 {TRecord(112).Cardinal(0, 1).Ansi(37, "INV"),
                  TRecord(112).Cardinal(0, 2).Ansi(4, "Directeur").Ansi(37, "SPR").Octet(88, 1).Octet(110, 1)},
                 fin);
}
// The level is the byte at offset 37, and the rights follow from 38: the 0xAB written at 40 is
// expected in Droits[2]. The third record has no name and must be dropped.
QByteArray Groupes(uint32_t fin = 666) {
  return Section(2, 3,
                 {TRecord(72).Cardinal(0, 1).Ansi(4, "Administration").Octet(37, 2).Octet(40, 0xAB),
                  TRecord(72).Cardinal(0, 2).Ansi(4, "Lecture").Octet(37, 5),
                  TRecord(72).Cardinal(0, 3).Octet(37, 0)},
                 fin);
}
// After its own ident, a record holds the idents of a profile (offset 4), a group (8) and a user
// (12). The second one names group 99, which no section defines.
QByteArray Affectations(uint32_t fin = 555) {
  return Section(1, 2,
                 {TRecord(16).Cardinal(0, 1).Cardinal(4, 1).Cardinal(8, 1).Cardinal(12, 2),
                  TRecord(16).Cardinal(0, 2).Cardinal(4, 1).Cardinal(8, 99).Cardinal(12, 1)},
                 fin);
}
// The sections are read in this order, and assignments come last because they refer to the three
// others.
QByteArray Fichier() { return Profils() + Utilisateurs() + Groupes() + Affectations(); }

TEST(FormatAncienBaseUtilisateurs, LesEnregistrementsConvertis) {
  const auto base = TBaseXi::Creer<TBaseXiUtilisateurs>(false, 2);
  TNetFormatterBaseUtilisateursAncienne::Lire(Fichier(), *base);
  TXiProfilServeur& profils = *base->XiProfilServeur;
  ASSERT_EQ(profils.NbArticles(), 1u) << "a profile without ident is skipped";
  // The file speaks in idents and the tables in numbers, so articles are reached through
  // NumeroDIdent rather than by assuming that the two agree.
  const TypeProfilServeur& p = profils.Enregistrement(profils.NumeroDIdent(1));
  EXPECT_EQ(p.Nom, "MonoProfil");
  EXPECT_EQ(p.PortTcpEcoute, "49500");
  EXPECT_EQ(p.BaseAssociee, "ECOLE");
  EXPECT_TRUE(p.DemarrerEnService);
  EXPECT_FALSE(p.Iconifier);
  EXPECT_EQ(profils.DernierIdent(), 3u);

  TXiUtilisateur& utilisateurs = *base->XiUtilisateur;
  ASSERT_EQ(utilisateurs.NbArticles(), 2u);
  const TypeUtilisateur& invite = utilisateurs.Enregistrement(utilisateurs.NumeroDIdent(1));
  EXPECT_EQ(invite.GenreUtilisateur, GU_Invite);
  EXPECT_EQ(invite.NomUtilisateur, "INV") << "an empty name takes the login";
  const TypeUtilisateur& directeur = utilisateurs.Enregistrement(utilisateurs.NumeroDIdent(2));
  EXPECT_EQ(directeur.GenreUtilisateur, GU_SuperUtilisateur);
  EXPECT_EQ(directeur.LoginUtilisateur.LireValeur(), "SPR");
  EXPECT_TRUE(directeur.MDPModifiable);
  EXPECT_TRUE(directeur.AdminPotentiel);

  TXiGroupeUtilisateurs& groupes = *base->XiGroupeUtilisateurs;
  ASSERT_EQ(groupes.NbArticles(), 2u) << "a group without name is skipped";
  const TypeGroupeUtilisateurs& admin = groupes.Enregistrement(groupes.NumeroDIdent(1));
  EXPECT_EQ(admin.Autorisations, GA_Modif) << "level 2 of version 2";
  EXPECT_EQ(admin.DelaiDeconnexion, 900u);
  EXPECT_FALSE(admin.DeconnexionAuto);
  ASSERT_EQ(admin.Droits.size(), 32u);
  EXPECT_EQ(admin.Droits[2], 0xAB);
  EXPECT_EQ(groupes.Enregistrement(groupes.NumeroDIdent(2)).Autorisations, GA_Consult) << "level 5 of version 2";

  TXiAffectationUtilisateur& affectations = *base->XiAffectationUtilisateur;
  ASSERT_EQ(affectations.NbArticles(), 1u) << "an assignment to a missing group is left out";
  const TypeAffectationUtilisateur& a = affectations.Enregistrement(affectations.NumeroDIdent(1));
  // The references were converted: the article holds table numbers, not the idents 2 and 1 written
  // in the file.
  EXPECT_EQ(a.NumeroUtilisateur, utilisateurs.NumeroDIdent(2));
  EXPECT_EQ(a.NumeroGroupeUtilisateurs, groupes.NumeroDIdent(1));
}

TEST(FormatAncienBaseUtilisateurs, LesErreursDeSection) {
  // Each case puts sound sections ahead of the faulty one, so reading reaches it and the message
  // tells which section refused. A wrong version and a wrong closing mark are separate causes.
  const struct {
    QByteArray Octets;
    const char* Message;
  } cas[] = {
      {Profils(6), "Version ProfilServeur inconnue"},
      {Profils(4, 554), "Un problème est survenu lors de la lecture des profils serveur !"},
      {Profils() + Utilisateurs(3), "Version Utilisateurs inconnue"},
      {Profils() + Utilisateurs(2, 555), "Un problème est survenu lors de la lecture des utilisateurs !"},
      {Profils() + Utilisateurs() + Groupes(0), "Problème de lecture des groupes utilisateurs"},
      {Profils() + Utilisateurs() + Groupes() + Affectations(666), "Problème de lecture de l'affectation utilisateur"},
  };
  // One base serves all the cases, so articles left over from a failed reading would also show up
  // in the cases after it.
  const auto base = TBaseXi::Creer<TBaseXiUtilisateurs>(false, 2);
  for (const auto& c : cas) {
    try {
      TNetFormatterBaseUtilisateursAncienne::Lire(c.Octets, *base);
      ADD_FAILURE() << c.Message;
    } catch (const EExceptionLectureStream& e) {
      EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message));
    }
    EXPECT_EQ(base->XiProfilServeur->NbArticles(), 0u) << "a failed reading leaves the tables empty";
  }
  // Cut anywhere: refused, never a crash; a huge count is refused before anything is read.
  const QByteArray entier = Fichier();
  // Every length from 0 to one byte short of the whole is tried, so cuts fall inside headers,
  // records and closing marks alike.
  for (qsizetype n = 0; n < entier.size(); ++n)
    EXPECT_THROW(TNetFormatterBaseUtilisateursAncienne::Lire(entier.left(n), *base), EExceptionLectureStream) << n;
  QByteArray enorme = Profils();
  // Overwrites the record count of the first section. 0x7FFFFFFF records of 456 bytes would need
  // about 979 billion bytes, so the count has to be compared with what the stream holds before
  // room is made for it.
  qToLittleEndian<uint32_t>(0x7FFFFFFF, enorme.data() + 4);
  EXPECT_THROW(TNetFormatterBaseUtilisateursAncienne::Lire(enorme, *base), EExceptionLectureStream);
}

TEST(FormatAncienBaseUtilisateurs, OuvertPuisEnregistreAuFormatCourant) {
  QTemporaryDir dossier;
  const QString chemin = dossier.filePath(QStringLiteral("ancien.profils"));
  {
    // The inner block closes the file, and so writes it out, before the manager opens it.
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Fichier());
  }
  IPtr<TGestionBaseUtilisateurs> g(
      Creer<TGestionBaseUtilisateurs>(IPtr<TInstanciateurBaseUTI>(Creer<TInstanciateurBaseUTITest>()), chemin));
  g->CreerBase();
  ASSERT_TRUE(g->Ouvrir(true));
  TBaseXiUtilisateurs& b = *g->BaseXi();
  // Opening also finds the initial articles in the converted tables, so an old file ends up with
  // its supervisor, guest and single profile designated.
  EXPECT_EQ(b.XiUtilisateur->NumeroSuperviseur(), b.XiUtilisateur->NumeroDIdent(2));
  EXPECT_EQ(b.XiUtilisateur->NumeroInvite(), b.XiUtilisateur->NumeroDIdent(1));
  EXPECT_EQ(b.XiProfilServeur->GetNumeroMonoProfil(), b.XiProfilServeur->NumeroDIdent(1));
  // The test never asks for a save: opening and then freeing the base must be enough to rewrite
  // the file.
  g->LibererBase();
  QFile f(chemin);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The old file began with 04 00, the version of its profile section, so these two bytes are
  // enough to tell the forms apart.
  EXPECT_EQ(f.read(2), QByteArray::fromHex("5501")) << "saved in the current format";
  f.close();
  g->CreerBase();
  // The second opening goes through the current format and must find the same articles, which
  // shows that the conversion lost nothing when it was written.
  ASSERT_TRUE(g->Ouvrir(false));
  EXPECT_EQ(g->BaseXi()->XiUtilisateur->NbArticles(), 2u);
  EXPECT_EQ(g->BaseXi()->XiAffectationUtilisateur->NbArticles(), 1u);
}

}  // namespace
