/*
 * Checks the path of table data between memory, streams and files: the steps of reading and
 * writing a data object, the commands that modify one, and the choice of a formatter for a file.
 * Results of failing steps are gathered into one aggregate, which the raised exception carries.
 * Commands store only the name of their target, so reading one needs a context that links this
 * name to an object. Formatter classes are tried in the order of a list, by signature and file
 * extension.
 */
#include "objectmodel/tables/NetDonnee.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>

#include "objectmodel/serialisation/BinaryFormatter.h"
#include "objectmodel/tables/CommandeModification.h"
#include "objectmodel/serialisation/ContexteSerialisation.h"
#include "objectmodel/values/Erreur.h"
#include "objectmodel/meta/ErreurTranstypage.h"
#include "objectmodel/tables/FichierReseau.h"
#include "objectmodel/serialisation/ModesSerialisation.h"
#include "objectmodel/tables/NetException.h"
#include "objectmodel/serialisation/NetFormatter.h"

namespace {

IPtr<IResultat> Erreur(const QString& m) { return IPtr<IResultat>(Creer<TErreur>(m)); }

// A data object whose steps answer what the test sets, and which writes down its calls.
class TDonneeTest : public TCustomNetDonnee {
 public:
  using TCustomNetDonnee::TCustomNetDonnee;
  // Results by step name. A step without an entry answers null, which counts as success.
  QHash<QString, IPtr<IResultat>> Resultats;
  QStringList Appels;
  IPtr<IResultat> AppliquerResultat;

  void DebutEnvoiPartiel() override { Appels.append(QStringLiteral("DebutEnvoiPartiel")); }
  void FinEnvoiPartiel() override { Appels.append(QStringLiteral("FinEnvoiPartiel")); }
  void AppliquerCommande(TCommandeModification*, IPtr<IResultat>& r) override {
    Appels.append(QStringLiteral("AppliquerCommande"));
    r = AppliquerResultat;
  }

 protected:
  // The call is noted before the answer is given, so Appels shows the order of the steps even when
  // they fail.
  void Etape(const QString& nom, IPtr<IResultat>& r) {
    Appels.append(nom);
    // QHash::value gives a null pointer for a missing name, and this also clears whatever r held.
    r = Resultats.value(nom);
  }
  void LireEntete(IFormatter*, IPtr<IResultat>& r) override { Etape(QStringLiteral("LireEntete"), r); }
  void LireContenu(IFormatter*, IPtr<IResultat>& r) override { Etape(QStringLiteral("LireContenu"), r); }
  void ControleAvantLecture(IPtr<IResultat>& r) override { Etape(QStringLiteral("ControleAvantLecture"), r); }
  void ControleApresLecture(IPtr<IResultat>& r) override { Etape(QStringLiteral("ControleApresLecture"), r); }
  void EcrireEntete(IFormatter*, IPtr<IResultat>& r) override { Etape(QStringLiteral("EcrireEntete"), r); }
  void EcrireContenu(IFormatter*, IPtr<IResultat>& r) override { Etape(QStringLiteral("EcrireContenu"), r); }
  void ControleAvantEcriture(IPtr<IResultat>& r) override { Etape(QStringLiteral("ControleAvantEcriture"), r); }
  void ControleApresEcriture(IPtr<IResultat>& r) override { Etape(QStringLiteral("ControleApresEcriture"), r); }
};

TEST(NetDonnee, EcritureQuiRassembleChaqueEtape) {
  TDonneeTest d(nullptr, QStringLiteral("Utilisateurs"));
  // No stream is needed, because the overridden steps never touch the formatter.
  TBinaryFormatter f;
  // The two failures are separated by a step that succeeds, which shows that the first one does
  // not stop the writing.
  d.Resultats.insert(QStringLiteral("ControleAvantEcriture"), Erreur(QStringLiteral("avant")));
  d.Resultats.insert(QStringLiteral("EcrireContenu"), Erreur(QStringLiteral("contenu")));
  try {
    d.Serialiser(&f, TFSComplet::Classe());
    FAIL() << "two failing steps";
  } catch (const EExceptionSerializationNetDonnee& e) {
    ASSERT_TRUE(e.Resultat());
    // The aggregate's text is built from the name given to the data object.
    EXPECT_EQ(e.Resultat()->GetTexte(), QStringLiteral("Erreur de sérialisation NetDonnee Utilisateurs"));
    EXPECT_EQ(e.Message(), e.Resultat()->GetTexte());
    ASSERT_EQ(e.Resultat()->NombreResultats(), 2);
    // Results keep the order of the steps, so the failure of the content comes second.
    EXPECT_EQ(e.Resultat()->GetResultats().at(1)->GetTexte(), QStringLiteral("contenu"));
  }
  EXPECT_EQ(d.Appels, (QStringList{"ControleAvantEcriture", "EcrireEntete", "EcrireContenu", "ControleApresEcriture"}))
      << "every step runs";

  // A result that is not an error still raises; reading has its own message.
  d.Resultats.clear();
  // A plain TResultat is enough to raise: what counts is that the step's result is not null.
  d.Resultats.insert(QStringLiteral("ControleApresLecture"), IPtr<IResultat>(Creer<TResultat>()));
  try {
    d.Deserialiser(&f, TFSComplet::Classe());
    FAIL();
  } catch (const EExceptionDeserializationNetDonnee& e) {
    EXPECT_EQ(e.Resultat()->GetTexte(), QStringLiteral("Erreur de désérialisation NetDonnee Utilisateurs"));
    EXPECT_EQ(e.Resultat()->NombreResultats(), 1);
  }
  d.Resultats.clear();
  d.Appels.clear();
  EXPECT_NO_THROW(d.Serialiser(&f, TFSComplet::Classe()));
  EXPECT_NO_THROW(d.Deserialiser(&f, TFSComplet::Classe()));
  // Four steps for the writing and four for the reading.
  EXPECT_EQ(d.Appels.size(), 8);
}

TEST(NetDonnee, EnvoiPartielVersionEtSuppression) {
  // Declared outside the block, because the handler still writes to it while d is being destroyed.
  QStringList supprimees;
  {
    TDonneeTest d(nullptr, QStringLiteral("Cours"));
    // The handler is called during the destruction of d, at a point where its name can still be
    // read.
    d.OnDelete().Add(TOnDeleteCustomNetDonnee::Fonction(
        &supprimees, [&](TCustomNetDonnee* donnee) { supprimees.append(donnee->Nom()); }));
    // Partial sending is off at first, so turning it off again calls nothing.
    d.SetEnvoiPartiel(false);
    EXPECT_TRUE(d.Appels.isEmpty());
    d.SetEnvoiPartiel(true);
    // Only a change of state calls a hook, so this second request adds no entry to Appels.
    d.SetEnvoiPartiel(true);
    EXPECT_TRUE(d.GetEnvoiPartiel());
    d.SetEnvoiPartiel(false);
    EXPECT_EQ(d.Appels, (QStringList{"DebutEnvoiPartiel", "FinEnvoiPartiel"}));
    EXPECT_TRUE(d.Version().Numeros.isEmpty());
    d.DefinirVersion({3, 1});
    EXPECT_EQ(d.Version().Numeros, (QList<uint8_t>{3, 1}));
    EXPECT_TRUE(d.NomClasseDonnees().isEmpty());
    EXPECT_TRUE(Interroger<INetEnvoiPartiel>(static_cast<IFSComplet*>(&d)));
  }
  EXPECT_EQ(supprimees, QStringList{"Cours"});
}

TEST(NetDonnee, AidesDeResultats) {
  IPtr<IResultat> agregat;
  // A null result creates no aggregate, so a caller can test the pointer to know whether something
  // was reported.
  AjouterResultat(nullptr, agregat, QStringLiteral("m"));
  EXPECT_FALSE(agregat);
  // The first result that is not null creates the aggregate, whose text becomes "Erreur un".
  AjouterResultatInterfaceFmt(IPtr<IInterface>(Erreur(QStringLiteral("a")).get()), agregat,
                              QStringLiteral("Erreur %s"), {QStringLiteral("un")});
  // The aggregate exists already: the result is added to it and the new text is dropped.
  AjouterResultatFmt(Erreur(QStringLiteral("b")), agregat, QStringLiteral("Autre %s"), {QStringLiteral("deux")});
  ASSERT_TRUE(agregat);
  EXPECT_EQ(agregat->GetTexte(), QStringLiteral("Erreur un")) << "formatted only at creation";
  EXPECT_EQ(agregat->NombreResultats(), 2);
  EXPECT_TRUE(agregat->EstErreur());
  // An object that is not a result raises an error instead of being passed over.
  IPtr<IInterface> pasUnResultat(Creer<TContexteSerialisation>());
  EXPECT_THROW(AjouterResultatInterface(pasUnResultat, agregat, QStringLiteral("m")), EInvalidCast);
}

// A modification command with its alias "MT".
class TCommandeTest : public TCommandeModification {
  KR_SERIALIZABLE(TCommandeTest, TCommandeModification)

 public:
  using TCommandeModification::TCommandeModification;
  static IPtr<IMetaInfo> MetaInfoAlias() {
    // The registry gives the first entry again for a known GUID, so repeated calls share one
    // alias.
    return TSingletonMetaInfo::GetMetaInfo(GuidDe("{0D4C8F8A-4E54-4F0B-9F43-5C5B0E6F7A11}"), QStringLiteral("MT"));
  }
  // Runs the command's processing directly, without sending it anywhere.
  void ExecuterLocalement() { (void)Traiter(); }
};

TEST(CommandeModification, AliasDeclaresUneFois) {
  const IPtr<IMetaInfoClasse> meta = TCommandeModification::DeclarerCommande<TCommandeTest>();
  ASSERT_TRUE(meta);
  const IPtr<IAvecAliasCommande> avec = Interroger<IAvecAliasCommande>(meta);
  ASSERT_TRUE(avec);
  // A second declaration finds the same entry and adds no second link to the alias.
  EXPECT_EQ(TCommandeModification::DeclarerCommande<TCommandeTest>().get(), meta.get());
  EXPECT_EQ(Interroger<IAvecAliasCommande>(meta).get(), avec.get()) << "linked once";
  const IPtr<IAliasCommande> alias = avec->AliasCommande();
  ASSERT_TRUE(alias);
  const IPtr<IMetaInfo> metaAlias = Interroger<IMetaInfo>(alias);
  EXPECT_EQ(metaAlias->GetNom(), QStringLiteral("MT"));
  // The link works in both directions: from the command's entry to its alias, then back to the
  // same entry.
  const IPtr<IAvecAliasCommande> retour = alias->CommandeAvecAlias();
  EXPECT_EQ(Interroger<IMetaInfoClasse>(retour).get(), meta.get());
  EXPECT_FALSE(TCommandeTest(false).ReponseAttendueParDefaut());
}

TEST(CommandeModification, LiensMutuels) {
  // Held by a bare pointer and never deleted here, since its links keep it alive. It must not be
  // used once the last link is gone.
  auto* groupe = new TReferencementMutuelDInterfaces;
  IPtr<IInterface> a(Creer<TContexteSerialisation>()), b(Creer<TContexteSerialisation>());
  // The group has one link per interface identifier, created at the first request and given again
  // at the next.
  IPtr<ILienInterfaces> la = groupe->Lien(IAliasCommande::IID);
  EXPECT_EQ(groupe->Lien(IAliasCommande::IID).get(), la.get());
  IPtr<ILienInterfaces> lb = groupe->Lien(IAvecAliasCommande::IID);
  EXPECT_EQ(groupe->NombreLiens(), 2);
  la->SetInterface(a.get());
  // Through its own link, a member can also set the object of another one: lb now gives b without
  // having been set itself.
  la->SetInterfaceLiee(IAvecAliasCommande::IID, b.get());
  EXPECT_EQ(lb->GetInterface(), b.get());
  EXPECT_EQ(lb->GetInterfaceLiee(IAliasCommande::IID), a.get());
  // Releasing a link takes it out of the group, and the count goes down to 1.
  la = nullptr;
  EXPECT_EQ(groupe->NombreLiens(), 1);
  lb = nullptr;  // the last link frees the group
}

// A target and the context that finds it by name. Members are destroyed in reverse order, so
// Contexte goes first and does not outlive the object it refers to.
struct TCibleEtContexte {
  TDonneeTest Cible{nullptr, QStringLiteral("Salles")};
  IPtr<IContexteSerialisation> Contexte{Creer<TContexteSerialisation>()};
  TCibleEtContexte() { Contexte->DefinirObjet(QStringLiteral("Salles"), static_cast<IFSComplet*>(&Cible)); }
};

TEST(CommandeModification, RequeteEtCible) {
  // Declared here too, so that this test does not depend on another one having run before it.
  TCommandeModification::DeclarerCommande<TCommandeTest>();
  TCibleEtContexte c;
  QByteArray octets;
  {
    QBuffer flux(&octets);
    flux.open(QIODevice::WriteOnly);
    TBinaryFormatter f(&flux);
    TCommandeTest commande;
    commande.SetCible(&c.Cible);
    // In request mode the target is written as its name, and its own data stays out of the stream.
    f.EcrireObjet(static_cast<IFSComplet*>(&commande), TFSModeRequete::Classe());
  }
  const QByteArray nom = QStringLiteral("Salles").toUtf8();
  EXPECT_TRUE(octets.endsWith(nom)) << "the request ends with the target's name";

  QBuffer flux(&octets);
  flux.open(QIODevice::ReadOnly);
  TBinaryFormatter f(&flux);
  // The context must be set before the reading, which looks up the name "Salles" in it.
  f.SetContexte(c.Contexte);
  IPtr<IInterface> lu;
  f.LireObjet(TFSModeRequete::Classe(), lu);
  // The object belongs to lu, so this pointer is valid only while lu holds it.
  auto* commande = dynamic_cast<TCommandeTest*>(lu.get());
  ASSERT_NE(commande, nullptr);
  EXPECT_EQ(commande->Cible(), &c.Cible);
  commande->ExecuterLocalement();
  // The processing ends in the target's own AppliquerCommande, which shows that the command read
  // back acts on the real object.
  EXPECT_EQ(c.Cible.Appels.last(), QStringLiteral("AppliquerCommande"));

  // An unknown name ends the reading.
  c.Contexte->DefinirObjet(QStringLiteral("Salles"), nullptr);
  flux.seek(0);
  IPtr<IInterface> refuse;
  try {
    f.LireObjet(TFSModeRequete::Classe(), refuse);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Elément introuvable"));
  }
}

TEST(CommandeModification, FormesDesFichiersDeCommandes) {
  TCibleEtContexte c;
  QBuffer flux;
  flux.open(QIODevice::ReadWrite);
  TBinaryFormatter f(&flux);
  f.SetContexte(c.Contexte);
  TCommandeTest commande;
  commande.SetCible(&c.Cible);
  // The format is called directly, without EcrireObjet, so only the command's content goes to the
  // stream.
  TFSFichierCommandes::Classe().Serialiser(static_cast<IFSComplet*>(&commande), &f);
  const QByteArray courant = flux.data();
  {
    QBuffer attendu;
    attendu.open(QIODevice::WriteOnly);
    TBinaryFormatter g(&attendu);
    g.EcrireString(QStringLiteral("Salles"));
    EXPECT_EQ(courant, attendu.data()) << "only the target's name";
  }
  // Older layouts: a String and a Bool, or a Bool, before the name.
  struct Cas {
    const TCustomFormatSerialisation* format;
    bool avecTexte;
  };
  // The current layout is the name alone. TFSFichierCommandesPlusFormat expects a String, a Bool,
  // then the name, and the third format a Bool, then the name.
  for (const Cas& cas : {Cas{&TFSFichierCommandes::Classe(), false}, Cas{&TFSFichierCommandesPlusFormat::Classe(), true},
                         Cas{&TFSFichierCommandesAvantArticleNetXiSerialise::Classe(), false}}) {
    QBuffer b;
    b.open(QIODevice::ReadWrite);
    TBinaryFormatter g(&b);
    g.SetContexte(c.Contexte);
    if (cas.avecTexte) g.EcrireString(QStringLiteral("format"));
    if (cas.format != &TFSFichierCommandes::Classe()) g.EcrireBool(true);
    g.EcrireString(QStringLiteral("Salles"));
    b.seek(0);
    TCommandeTest lue;
    cas.format->Deserialiser(static_cast<IFSComplet*>(&lue), &g);
    EXPECT_EQ(lue.Cible(), &c.Cible) << cas.format->Nom().toStdString();
    // Ending exactly at the end shows that the older fields were consumed, not taken for part of
    // the name.
    EXPECT_EQ(b.pos(), b.size());
  }
}

// A formatter class accepting the signature 0x4B52 or any ".ok" file, reading its version from
// the two bytes after the signature.
class TFormatterTest : public TNetFormatter {
 public:
  using TNetFormatter::TNetFormatter;
  KR_CLASSE_NET_FORMATTER(TFormatterTest)
  static bool Accepte(uint16_t signature, const QString& extension, IFormatter*) {
    // Either condition is enough, so a file with an unknown signature can still be accepted by its
    // name.
    return signature == 0x4B52 || extension == QStringLiteral(".ok");
  }
  static int VersionFormat() { return 7; }
  int LireVersion(TypeVersion& version, int& versionFormat) override {
    // The four bytes are the signature and then the two version numbers, so the stream has to be
    // at its start.
    uint8_t o[4] = {};
    // A negative answer means that the four bytes could not be read, and the version is left as it
    // was.
    if (LireOctets(o, 4) < 0) return -1;
    version = TypeVersion::Creer({o[2], o[3]});
    versionFormat = VersionFormat();
    return 1;
  }
};

// Records the signatures it is shown; accepts nothing.
class TFormatterTemoin : public TNetFormatter {
 public:
  using TNetFormatter::TNetFormatter;
  KR_CLASSE_NET_FORMATTER(TFormatterTemoin)
  static inline std::vector<uint16_t> Signatures;
  static bool Accepte(uint16_t signature, const QString&, IFormatter*) {
    // The list is shared by all uses of the class, so a test has to clear it before counting.
    Signatures.push_back(signature);
    return false;
  }
  static int VersionFormat() { return 1; }
  int LireVersion(TypeVersion&, int&) override { return -1; }
};

class TListeTest : public TListeNetFormatterClass {
 protected:
  void Remplir(const TClasseNetFormatter*& ecriture, std::vector<const TClasseNetFormatter*>& lecture) override {
    ecriture = &TFormatterTest::ClasseNet();
    // The witness comes first, so it sees each signature before the other class can accept the
    // file and end the search.
    lecture = {&TFormatterTemoin::ClasseNet(), &TFormatterTest::ClasseNet()};
  }
};

TEST(NetFormatter, ClassesDesFichiers) {
  IPtr<IListeNetFormatterClass> liste(Creer<TListeTest>());
  EXPECT_EQ(liste->ClasseEcriture(), &TFormatterTest::ClasseNet());
  EXPECT_EQ(TFormatterTest::ClasseNet().Nom(), QStringLiteral("TFormatterTest"));
  EXPECT_EQ(TFormatterTest::ClasseNet().Encodage(), QStringConverter::Utf8);
  EXPECT_EQ(TFormatterTest::ClasseNet().SousVersionFormat(), 0);

  // Streams of 0 and 1 byte are shown with signature 0.
  for (const QByteArray& contenu : {QByteArray(), QByteArray("\x52", 1), QByteArray("\x52\x4B\x02\x05", 4)}) {
    TFormatterTemoin::Signatures.clear();
    QByteArray octets = contenu;
    QBuffer flux(&octets);
    flux.open(QIODevice::ReadOnly);
    // For four bytes the stream starts at position 2, yet the signature is taken from the
    // beginning.
    flux.seek(contenu.size() / 2);
    TBinaryFormatter f(&flux);
    // The extension is not ".ok", so only the signature can bring an acceptance.
    const TClasseNetFormatter* c = liste->ClassePourFormatter(&f, QStringLiteral(".profils"));
    ASSERT_EQ(TFormatterTemoin::Signatures.size(), 1u);
    EXPECT_EQ(TFormatterTemoin::Signatures[0], contenu.size() > 1 ? 0x4B52 : 0);
    EXPECT_EQ(c, contenu.size() > 1 ? &TFormatterTest::ClasseNet() : nullptr);
    EXPECT_EQ(flux.pos(), contenu.size() / 2) << "the position is put back";
  }

  QTemporaryDir dossier;
  // Starts on a real class, to show that a failed reading sets it back to null.
  const TClasseNetFormatter* classe = &TFormatterTemoin::ClasseNet();
  int versionFormat = 0;
  TypeVersion version;
  // The answers tell the cases apart: -3 when the file is absent, -1 when no class accepts it, -2
  // when the version cannot be read, and 1 on success.
  EXPECT_EQ(liste->LireVersionFichier(dossier.filePath("absent.profils"), classe, versionFormat, version), -3);
  EXPECT_EQ(classe, nullptr);
  // The file is closed when the function returns, so its bytes are on disk before the list opens
  // it.
  const auto ecrire = [&](const QString& nom, const QByteArray& octets) {
    QFile fichier(dossier.filePath(nom));
    EXPECT_TRUE(fichier.open(QIODevice::WriteOnly));
    fichier.write(octets);
    return fichier.fileName();
  };
  EXPECT_EQ(liste->LireVersionFichier(ecrire("inconnu.profils", "ABCD"), classe, versionFormat, version), -1);
  EXPECT_EQ(classe, nullptr);
  // The signature picks the class, and the two bytes after it, 0x15 and 0x03, become the version.
  EXPECT_EQ(liste->LireVersionFichier(ecrire("base.profils", QByteArray("\x52\x4B\x15\x03", 4)), classe,
                                      versionFormat, version),
            1);
  EXPECT_EQ(classe, &TFormatterTest::ClasseNet());
  EXPECT_EQ(versionFormat, 7);
  EXPECT_EQ(version.Numeros, (QList<uint8_t>{0x15, 0x03}));
  // Accepted by its extension, then too short to read.
  EXPECT_EQ(liste->LireVersionFichier(ecrire("court.ok", "Z"), classe, versionFormat, version), -2);
}

// A base file over a network file in memory.
class TNetFichierTest : public TObjetInterfacable, public virtual INetFichier {
 public:
  TNetFichierTest() : TObjetInterfacable(true) {
    auto* flux = new QBuffer;
    flux->setData(QByteArray("\x52\x4B\x01\x02", 4));
    flux->open(QIODevice::ReadWrite);
    FFichier = Creer<TFichierReseau>(flux, ClasseFormatter<TBinaryFormatter>(), true);
  }
  // This class frees the network file itself; GetFichierReseau only lends it, so it must not be
  // used after this object is gone.
  ~TNetFichierTest() override { FFichier->Free(); }
  KR_INTERFACES(TObjetInterfacable, INetFichier)
  QString GetExtension() override { return QStringLiteral(".ok"); }
  QString GetNomComplet() override { return QStringLiteral("/donnees/base.ok"); }
  TFichierReseau* GetFichierReseau() override { return FFichier; }

 private:
  TFichierReseau* FFichier;
};

TEST(NetFormatter, SurUnFichierDeBase) {
  IPtr<TNetFichierTest> fichier(Creer<TNetFichierTest>());
  // Set to something other than the class's encoding, so that the change made by Creer can be
  // seen.
  fichier->GetFichierReseau()->Formatter()->SetEncodage(QStringConverter::Utf16LE);
  IPtr<IListeNetFormatterClass> liste(Creer<TListeTest>());
  EXPECT_EQ(liste->ClassePourFichier(fichier.get()), &TFormatterTest::ClasseNet());
  const IPtr<TNetFormatter> f = TFormatterTest::ClasseNet().Creer(fichier.get());
  EXPECT_EQ(fichier->GetFichierReseau()->Formatter()->GetEncodage(), QStringConverter::Utf8)
      << "the file's formatter takes the class's encoding";
  // The new formatter works on the file's own stream, not on a copy, so both share one position.
  EXPECT_EQ(f->GetFlux(), fichier->GetFichierReseau()->Flux());
  EXPECT_EQ(f->Fichier().get(), static_cast<INetFichier*>(fichier.get()));
  EXPECT_EQ(f->TraduireNom(QStringLiteral("Salles")), QStringLiteral("Salles"));
  // The base class knows no data or command to follow, and a plain formatter ends at once.
  EXPECT_FALSE(f->DonneeSuivante());
  EXPECT_FALSE(f->CommandeSuivante());
  TypeVersion v;
  int vf = 0;
  // The stream holds just the four bytes that LireVersion needs, so success also shows that
  // choosing the class left the position at the start.
  EXPECT_EQ(f->LireVersion(v, vf), 1);
  EXPECT_TRUE(Interroger<INetFormatter>(static_cast<IFormatter*>(f.get())));
}
}  // namespace
