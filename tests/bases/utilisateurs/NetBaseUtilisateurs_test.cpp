// The persistent user base's bytes: the ".profils" header and a table block pinned byte for
// byte, the conversion errors of a reference that designates nothing, and the partial image of
// a file no formatter reads.
#include "bases/utilisateurs/NetBaseUtilisateurs.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include "objectmodel/serialisation/BinaryFormatter.h"
#include "objectmodel/tables/NetException.h"
#include "support/EssaiBaseUtilisateurs.h"

namespace {

// Gives the four bytes of an integer, lowest first, whatever the host's byte order: 5 becomes 05
// 00 00 00.
QByteArray Entier(uint32_t v) {
  QByteArray r(4, '\0');
  qToLittleEndian(v, r.data());
  return r;
}
// A string is its UTF-8 byte count on four bytes, then the bytes with no terminator: "DATA"
// becomes 04 00 00 00 44 41 54 41. An empty string is just four zero bytes.
QByteArray Texte(const char* s) {
  const QByteArray utf8(s);
  return Entier(static_cast<uint32_t>(utf8.size())) + utf8;
}

class NetBaseUtilisateurs : public TEssaiBaseUtilisateurs {
 protected:
  // Reads back from disk, so it shows a change only after the base has been saved.
  QByteArray Fichier() const { return LireFichier(Chemin()); }
};

TEST_F(NetBaseUtilisateurs, LEnteteEtUnEnregistrementOctetParOctet) {
  auto g = Gestion(Chemin());
  ASSERT_TRUE(g->Ouvrir(false));
  TXiProfilServeur& t = *g->BaseXi()->XiProfilServeur;
  TypeProfilServeur p;
  t.InitialiserArticle(&p);
  p.Ident = t.NouvelIdent();
  p.Nom = QStringLiteral("MonoProfil");
  p.PortTcpEcoute = QStringLiteral("49500");
  // Held in network order, so its bytes in memory are 7F 00 00 01. They are expected in that same
  // order below, unlike the integers, which are little-endian.
  p.AdresseHote.sin_addr.s_addr = htonl(0x7F000001);
  p.DemarrerEnService = true;
  p.Charge = true;  // not stored: the state block carries it
  ASSERT_NE(t.CreerArticle(p), 0u);
  ASSERT_TRUE(g->Enregistrer());
  const QByteArray octets = Fichier();

  // The signature is little-endian too: 55 01 is 0x0155, that is 341.
  QByteArray entete = QByteArray::fromHex("55010101");  // signature 341, file format 1.1
  // The name takes a fixed 256 bytes: one length byte, here 7, the characters, then zeros up to
  // the end. With the 4 bytes before it and the four integers after it, the header makes 4 + 256 +
  // 16 = 276 bytes, which is where the block count starts.
  QByteArray nom(256, '\0');
  nom[0] = 7;
  nom.replace(1, 7, "VELIMAR");
  entete += nom + Entier(3) + Entier(0) + Entier(1) + Entier(0);
  ASSERT_EQ(entete.size(), 276);
  EXPECT_EQ(octets.left(276).toHex(' '), entete.toHex(' '));
  EXPECT_EQ(qFromLittleEndian<int32_t>(octets.constData() + 276), 5) << "five table blocks";

  QByteArray contenu = Entier(1) + Entier(1) + QByteArray("ArTi") + Entier(1) + Texte("MonoProfil") + Texte("49500") +
                       Texte("") + Texte("") + QByteArray::fromHex("7F000001") + QByteArray::fromHex("0001");
  // The size written before the content counts the content alone, not the three strings in front
  // of it. For this record it is 53: 16 for the first four fields, 14 and 9 for the two filled
  // strings, 8 for the two empty ones, 4 for the address and 2 for the last bytes.
  const QByteArray bloc =
      Texte("DATA") + Texte("ProfilServeur") + Texte("TNetProfilServeur") + Entier(contenu.size()) + contenu;
  EXPECT_TRUE(octets.contains(bloc)) << octets.toHex(' ').toStdString();
  // The blocks follow in the order accounts, profiles, users, groups, assignments.
  const qsizetype tamiro = octets.indexOf(Texte("Tamiro"));
  const qsizetype profils = octets.indexOf(Texte("ProfilServeur"));
  const qsizetype utilisateurs = octets.indexOf(Texte("Utilisateur"));
  const qsizetype groupes = octets.indexOf(Texte("GroupeUtilisateurs"));
  const qsizetype affectations = octets.indexOf(Texte("AffectationUtilisateur"));
  EXPECT_TRUE(0 < tamiro && tamiro < profils && profils < utilisateurs && utilisateurs < groupes &&
              groupes < affectations);
}

TEST_F(NetBaseUtilisateurs, UneReferenceQuiNeDesigneRienEstUneErreurDeConversion) {
  auto g = Gestion(Chemin());
  ASSERT_TRUE(g->Ouvrir(false));
  (void)RemplirBaseUtilisateursTest(*g->BaseXi());
  ASSERT_TRUE(g->Enregistrer());
  // The image without its groups: every assignment names a group that is not there.
  QBuffer flux;
  flux.open(QIODevice::ReadWrite);
  {
    IPtr<TBinaryFormatter> f(Creer<TBinaryFormatter>(QStringConverter::Utf8, nullptr, false, &flux, true));
    f->Free();
    g->NetBase()->EcrireBaseSaufTablesDansFlux({QStringLiteral("GroupeUtilisateurs")}, f.get());
  }
  // Four bytes precede the header in this stream, so the count sits at 280 instead of 276. It is 4
  // because the skipped table is left out of the count as well.
  EXPECT_EQ(qFromLittleEndian<int32_t>(flux.data().constData() + 4 + 276), 4);
  flux.seek(0);
  std::unique_ptr<TBaseXiUtilisateurs> tables;
  TNetBaseUtilisateurs* base = nullptr;
  // The image is read into separate tables, not those of the open base, which still hold their
  // groups and would hide the missing reference.
  g->CreerBaseTemporaire(tables, base);
  IPtr<TBinaryFormatter> f(Creer<TBinaryFormatter>(QStringConverter::Utf8, nullptr, false, &flux, true));
  f->Free();
  try {
    base->LireImage(f.get());
    ADD_FAILURE();
  } catch (const EExceptionLectureFichier& e) {
    // The result carries both levels of the failure: the table whose conversion failed and the
    // reference that caused it.
    const QStringList textes = ListeTextesResultat(e.Resultat());
    EXPECT_TRUE(textes.contains("Erreur conversion déserialisation TXiAffectationUtilisateur"))
        << textes.join('\n').toStdString();
    EXPECT_TRUE(textes.contains("Article inexistant TXiGroupeUtilisateurs - IDENT = 1")) << textes.join('\n').toStdString();
  }
  EXPECT_EQ(tables->XiAffectationUtilisateur->NbArticles(), 0u) << "a failed image leaves the tables empty";
  base->Free();
}

TEST_F(NetBaseUtilisateurs, UnCompteNulResteNulEtUnNumeroInconnuEstSignaleALEcriture) {
  auto g = Gestion(QString());
  TBaseXiUtilisateurs& b = *g->BaseXi();
  const uint32_t sansCompte = CreerUtilisateurTest(b, QStringLiteral("Seul"), QStringLiteral("seul"), QString());
  TNetXiBaseUtilisateurs* reseau = g->NetBase()->NetTable(QStringLiteral("Utilisateur"));
  ASSERT_TRUE(reseau);
  auto* utilisateurs = dynamic_cast<TNetUtilisateur*>(reseau);
  ASSERT_TRUE(utilisateurs);
  TypeNetUtilisateur net;
  IPtr<IResultat> erreur;
  utilisateurs->SerialiserArticle(b.XiUtilisateur->Enregistrement(sansCompte), net, erreur);
  EXPECT_FALSE(erreur);
  // The account is held as a number in memory and as an ident in the net record. Number 0 means no
  // account, so it passes as ident 0 without a lookup error, and comes back as 0.
  EXPECT_EQ(net.IdentTamiro, 0u);
  EXPECT_EQ(net.LoginUtilisateurHexa.size(), 136);
  EXPECT_EQ(net.MotDePasseHexa.size(), 56);
  TypeUtilisateur relu;
  utilisateurs->DeserialiserArticle(net, relu, erreur);
  EXPECT_FALSE(erreur);
  EXPECT_EQ(relu.NumeroTamiro, 0u);
  EXPECT_TRUE(relu.Synchronise);
  EXPECT_EQ(relu.LoginUtilisateur.LireValeur(), "SEUL");

  TypeUtilisateur orphelin = b.XiUtilisateur->Enregistrement(sansCompte);
  // No account has number 9. The conversion doesn't throw: it writes ident 0 and reports through
  // the result, so a caller that ignores the result can't tell this from a user without an
  // account.
  orphelin.NumeroTamiro = 9;
  utilisateurs->SerialiserArticle(orphelin, net, erreur);
  EXPECT_EQ(net.IdentTamiro, 0u);
  EXPECT_EQ(ListeTextesResultat(erreur).join(" | ").toStdString(),
            "Erreur conversion sérialisation TXiUtilisateur | Article inexistant TXiTamiro - Numero = 9");
}

TEST_F(NetBaseUtilisateurs, LImagePartielleDUnFichierInconnuEstRefusee) {
  auto g = Gestion(Chemin());
  ASSERT_TRUE(g->Ouvrir(false));
  {
    // Opening in ReadWrite doesn't truncate: the two zero bytes replace only the start of the
    // file, where the signature goes. The enclosing block closes the file, so they are written out
    // before the call below.
    QFile f(Chemin());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.write(QByteArray(2, '\0'));
  }
  QBuffer flux;
  flux.open(QIODevice::ReadWrite);
  EXPECT_THROW(g->EcrireDansFlux(&flux, true), EExceptionFormatFichierInconnu);
}

}  // namespace
