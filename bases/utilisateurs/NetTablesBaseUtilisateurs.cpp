// The user base's network tables: each one a table block of the ".profils" file (its articles in
// their stored form, read back through the references' idents), its part of the state block,
// and the "MA" commands of its changes (an article in its stored form, applied on replay).
#include "bases/utilisateurs/NetBaseUtilisateurs.h"

#include <QBuffer>

#include "bases/CommandeModificationArticle.h"
#include "bases/utilisateurs/OutilsNetBaseUtilisateurs.h"
#include "objectmodel/serialisation/BinaryFormatter.h"

namespace {

using namespace FormatFichierBase;
using OutilsNetBaseUtilisateurs::Erreur;
using OutilsNetBaseUtilisateurs::LeverLecture;
using OutilsNetBaseUtilisateurs::Version_3_0_1;

// Every read of a stored record goes through these: a formatter that did not raise still
// reports a failed read.
void Verifier(int n) {
  // The formatter reports failure as -1. Raising here lets the readers below list their fields one
  // after another with no test between them, and no field after a failed one is read.
  if (n == -1) throw TCustomFormatter::ErreurLecture();
}

}  // namespace

// --- network tables ---

TNetXiBaseUtilisateurs::TNetXiBaseUtilisateurs(TBaseXiUtilisateurs* base, TXiClientServeur_* table, QString nom)
    : TCustomNetDonnee(nullptr, nom), FBaseXi(base), FTable(table) {}

TypeVersion TNetXiBaseUtilisateurs::VersionDonnee() { return Version_3_0_1(); }

// Turns a stored ident into the number the destination table uses for that article now. A 0 passes
// silently unless nulRefuse is set; any other 0 result means failure, with an error added to
// erreur. With ident 7 and no article 7 in the destination, NumeroDIdent gives 0, the record keeps
// a 0 reference and the error names ident 7. The destination table must therefore be loaded before
// the tables that refer to it.
uint32_t TNetXiBaseUtilisateurs::NumeroReference(TXiClientServeur_* destination, uint32_t ident, bool nulRefuse,
                                                IPtr<IResultat>& erreur) const {
  if (ident == 0 && !nulRefuse) return 0;
  // A missing destination table takes the same path as an unknown ident: the number stays 0 and an
  // error is added, instead of a null pointer being followed.
  const uint32_t numero = (destination && ident != 0) ? destination->NumeroDIdent(ident) : 0;
  if (numero == 0) AjouterResultat(ErreurReference(destination, ident, true), erreur, TitreConversion(true));
  return numero;
}

// The way back, used when writing: the table number held in memory becomes the ident that is
// stored. The rules for 0 are those of NumeroReference, so a refused or unknown number gives 0
// plus an error, and the caller still has a value to write.
uint32_t TNetXiBaseUtilisateurs::IdentReference(TXiClientServeur_* destination, uint32_t numero, bool nulRefuse,
                                                IPtr<IResultat>& erreur) const {
  if (numero == 0 && !nulRefuse) return 0;
  const uint32_t ident = (destination && numero != 0) ? destination->IdentDeNumero(numero) : 0;
  if (ident == 0) AjouterResultat(ErreurReference(destination, numero, false), erreur, TitreConversion(false));
  return ident;
}

// Title of the aggregate under which reference errors are grouped. It names the class of the table
// being converted, while the error inside names the table referred to.
QString TNetXiBaseUtilisateurs::TitreConversion(bool lecture) const {
  return Format(LoadResString(lecture ? NetBaseUtilisateurs_RS_ErreurDeserialisation_S
                                      : NetBaseUtilisateurs_RS_ErreurSerialisation_S),
                {FTable->NomClasse()});
}

// Here valeur is an ident when lecture is true and a table number otherwise, which decides the
// message chosen. Without a table the class name is left empty, so the error can still be built.
IPtr<IResultat> TNetXiBaseUtilisateurs::ErreurReference(const TXiClientServeur_* table, uint32_t valeur,
                                                        bool lecture) {
  const QString article = Format(LoadResString(NetBaseUtilisateurs_RS_ArticleInexistant_S),
                                 {table ? table->NomClasse() : QString()});
  // Widening to qint64 keeps large values positive in the message: 4294967295 would show as -1
  // through a 32-bit signed integer.
  return Erreur(Format(LoadResString(lecture ? NetBaseUtilisateurs_RS_IdentInexistant_SD
                                             : NetBaseUtilisateurs_RS_NumeroInexistant_SD),
                       {article, static_cast<qint64>(valeur)}));
}

// Block layout: last ident given, number of articles, then each article behind its canary. The two
// kinds of failure are kept apart: a failed write raises and ends the block, while a failed
// reference is gathered in the returned result and the article is written all the same.
IPtr<IResultat> TNetXiBaseUtilisateurs::EcrireDonnee(IFormatter* formatter) {
  // The list is taken once, before the count is written, so that the count and the articles that
  // follow come from the same set.
  const std::vector<uint32_t> numeros = FTable->ListeNumerosParIdent();
  if (formatter->EcrireLongWord(FTable->DernierIdent()) == -1 ||
      formatter->EcrireLongWord(static_cast<uint32_t>(numeros.size())) == -1)
    throw TCustomFormatter::ErreurEcriture();
  IPtr<IResultat> erreur;
  for (const uint32_t numero : numeros) EcrireArticle(formatter, numero, erreur);
  return erreur;
}

// Counterpart of EcrireDonnee. Damage to the block raises and ends the load; an article that is
// merely refused adds its error to the returned result and the loop goes on with the next one.
IPtr<IResultat> TNetXiBaseUtilisateurs::LireDonnee(IFormatter* formatter) {
  uint32_t dernierIdent = 0;
  uint32_t nombre = 0;
  if (formatter->LireLongWord(dernierIdent) == -1 || formatter->LireLongWord(nombre) == -1)
    LeverLecture(Format(LoadResString(NetBaseUtilisateurs_RS_ErreurEnteteLecture_S), {Nom()}));
  // The stored value can exceed the highest ident still present, for instance 12 when articles 11
  // and 12 have been deleted. Setting it first keeps it, since LireArticle raises it for a greater
  // ident and does not lower it.
  FTable->SetDernierIdent(dernierIdent);
  IPtr<IResultat> erreur;
  const QString message = Format(LoadResString(NetBaseUtilisateurs_RS_ErreurChargement_S), {Nom()});
  // Each article takes at least its 4-byte canary: a count beyond the bytes left is damage,
  // found at the first missing canary.
  for (uint32_t i = 0; i < nombre; ++i) {
    // A fresh result for each article, so that one article's errors are not added again with those
    // of the next.
    IPtr<IResultat> article;
    LireArticle(formatter, article);
    AjouterResultat(article, erreur, message);
  }
  return erreur;
}

// The state part describes articles that are already in the table, so it can be read only once the
// table is loaded. The marker and the count are both checked before the caller reads further: a
// block of 4 entries for a table of 5 articles raises.
int32_t TNetXiBaseUtilisateurs::LireEnteteEtat(IFormatter* formatter) {
  int32_t marqueur = 0;
  int32_t nombre = 0;
  Verifier(formatter->LireInteger(marqueur));
  // A wrong marker means the stream does not stand at the start of this table's part; going on
  // would take other bytes for state values.
  if (marqueur != MarqueurEtat) throw Exception(LoadResString(NetBaseUtilisateurs_RS_Decalage));
  Verifier(formatter->LireInteger(nombre));
  if (nombre != static_cast<int32_t>(FTable->NbArticles()))
    throw Exception(LoadResString(NetBaseUtilisateurs_RS_DecalageNombre));
  return nombre;
}

// Writes the header that LireEnteteEtat checks. A table with its own state calls this first and
// then appends its entries.
void TNetXiBaseUtilisateurs::EcrireEtat(IFormatter* formatter) {
  formatter->EcrireInteger(MarqueurEtat);
  formatter->EcrireInteger(static_cast<int32_t>(FTable->NbArticles()));
}

// A table without state of its own still consumes its header, which leaves the stream at the part
// of the next table.
void TNetXiBaseUtilisateurs::LireEtat(IFormatter* formatter) { (void)LireEnteteEtat(formatter); }

// A conversion error is gathered and the record is written anyway, with 0 in the failed reference.
// Leaving it out would make the count already written by EcrireDonnee wrong.
template <class T, class TNet>
void TNetXiBaseUtilisateursType<T, TNet>::EcrireArticle(IFormatter* formatter, uint32_t numero,
                                                       IPtr<IResultat>& erreur) {
  TXiBaseUtilisateurs<T>* table = TableType();
  TNet net{};
  IPtr<IResultat> conversion;
  SerialiserArticle(table->Enregistrement(numero), net, conversion);
  if (conversion) AjouterResultat(conversion, erreur, NomDonnee());
  // The canary goes before each record so that LireArticle notices a shifted stream at the next
  // article, before taking its bytes for fields.
  if (formatter->EcrireLongWord(CanariArticle) == -1) throw TCustomFormatter::ErreurEcriture();
  EcrireNet(formatter, net);
}

// Writes one record without canary. The conversion comes first and raises on error, so nothing has
// been written when a reference fails. The pointer must designate a T, since the cast from void is
// not checked.
template <class T, class TNet>
void TNetXiBaseUtilisateursType<T, TNet>::EcrireEnregistrement(const void* enregistrement, IFormatter* formatter) {
  TNet net{};
  IPtr<IResultat> conversion;
  SerialiserArticle(*static_cast<const T*>(enregistrement), net, conversion);
  if (conversion) throw EResultat(conversion);
  EcrireNet(formatter, net);
}

// The stored form is read whole before the conversion. When a reference fails, the target has
// already been overwritten by the time EResultat is raised, so the caller must not go on using it
// as the former record.
template <class T, class TNet>
void TNetXiBaseUtilisateursType<T, TNet>::LireEnregistrement(IFormatter* formatter, void* enregistrement) {
  TNet net{};
  LireNet(formatter, net);
  IPtr<IResultat> conversion;
  DeserialiserArticle(net, *static_cast<T*>(enregistrement), conversion);
  if (conversion) throw EResultat(conversion);
}

// Builds the bytes that AppliquerCommande reads back: ident on 4 bytes, size of the fields on 4
// bytes, both little-endian, then the fields. Fields of 40 bytes give an article of 48 whose size
// word holds 40, which the replay compares with 48 - 8.
template <class T, class TNet>
QByteArray TNetXiBaseUtilisateursType<T, TNet>::ArticleCommande(const void* enregistrement) {
  TNet net{};
  IPtr<IResultat> conversion;
  SerialiserArticle(*static_cast<const T*>(enregistrement), net, conversion);
  QByteArray champs;
  {
    // The inner braces end the formatter and the buffer before champs is measured and appended.
    QBuffer flux(&champs);
    flux.open(QIODevice::WriteOnly);
    TBinaryFormatter f(&flux);
    EcrireNet(&f, net);
  }
  QByteArray article(8, '\0');
  qToLittleEndian(static_cast<const T*>(enregistrement)->Ident, article.data());
  qToLittleEndian(static_cast<int32_t>(champs.size()), article.data() + 4);
  return article + champs;
}

// Replays one change on the table. Standard and program exceptions do not leave this method: they
// become resultat, whose former content is dropped at the start. The article is found by its
// ident, because the command carries no table number.
template <class T, class TNet>
void TNetXiBaseUtilisateursType<T, TNet>::AppliquerCommande(TCommandeModification* commande,
                                                           IPtr<IResultat>& resultat) {
  resultat = nullptr;
  try {
    // The cast gives null for a command of another class as well as for a null command, and both
    // are refused the same way.
    auto* article = dynamic_cast<TCommandeModificationArticle*>(commande);
    if (!article) throw Exception(LoadResString(NetXi_RS_CommandeInattendue));
    // QBuffer works on this array through its pointer, so octets has to outlive flux and is
    // declared before it.
    QByteArray octets = article->OctetsArticle();
    QBuffer flux(&octets);
    flux.open(QIODevice::ReadOnly);
    TBinaryFormatter f(&flux);
    uint32_t ident = 0;
    int32_t taille = 0;
    TNet net{};
    try {
      Verifier(f.LireLongWord(ident));
      Verifier(f.LireLongInt(taille));
      LireNet(&f, net);
    } catch (const std::exception&) {
      // Any read failure is replaced by this single message. It is raised from inside the handler,
      // so it goes on to the outer catches, which turn it into resultat.
      LeverLecture(LoadResString(CommandeModificationArticle_RS_ArticleIllisible));
    }
    // Bytes left over, or another byte count: not a stored record of this table.
    if (flux.pos() != flux.size() || taille != flux.size() - 8)
      LeverLecture(LoadResString(CommandeModificationArticle_RS_ArticleIllisible));
    TXiBaseUtilisateurs<T>* table = TableType();
    // Gives 0 when the table has no such ident. Modification and suppression then do nothing and
    // report nothing, so replaying a change to an article that is already gone is not an error.
    const uint32_t numero = table->NumeroDIdent(ident);
    const QString nom = Nom();
    switch (article->Operation()) {
      case OA_Creation: {
        T enregistrement{};
        DeserialiserArticle(net, enregistrement, resultat);
        // The ident of the command's header replaces the one read among the fields, so the article
        // created is the one the command names. The modification below does the same.
        enregistrement.Ident = ident;
        // Ident 0 is refused before the table is called. A reference error left in resultat by the
        // conversion does not prevent the creation from being tried.
        if (ident == 0 || table->CreerArticle(enregistrement) == 0) {
          AjouterResultat(Erreur(Format(LoadResString(NetXi_RS_CreationImpossible_SD), {nom, table->Statut()})),
                          resultat, nom);
          break;
        }
        // The last ident can rise but not fall: replaying the creation of ident 15 over a last
        // ident of 12 sets 15, while ident 8 leaves 12 in place.
        if (table->DernierIdent() < ident) table->SetDernierIdent(ident);
        break;
      }
      case OA_Modification: {
        if (numero == 0) break;
        T enregistrement{};
        DeserialiserArticle(net, enregistrement, resultat);
        enregistrement.Ident = ident;
        if (!table->ModifierArticle(numero, enregistrement))
          AjouterResultat(Erreur(Format(LoadResString(NetXi_RS_ModificationImpossible_SD), {nom, table->Statut()})),
                          resultat, nom);
        break;
      }
      case OA_Suppression:
        if (numero != 0 && !table->SupprimerArticle(numero))
          AjouterResultat(Erreur(Format(LoadResString(NetXi_RS_SuppressionImpossible_SD), {nom, table->Statut()})),
                          resultat, nom);
        break;
    }
  } catch (const Exception& e) {
    // A program exception gives its own message; the other standard ones offer only what(),
    // decoded as local 8-bit text. In both cases the assignment replaces any conversion error
    // already gathered.
    resultat = Erreur(e.Message());
  } catch (const std::exception& e) {
    resultat = Erreur(QString::fromLocal8Bit(e.what()));
  }
}

// Reads one article of the block. A bad canary raises, since the position of everything after it
// is lost; the other refusals return an error with the stream standing at the next canary.
template <class T, class TNet>
void TNetXiBaseUtilisateursType<T, TNet>::LireArticle(IFormatter* formatter, IPtr<IResultat>& erreur) {
  TXiBaseUtilisateurs<T>* table = TableType();
  uint32_t canari = 0;
  const QString canariFaux = Format(LoadResString(NetBaseUtilisateurs_RS_CanaryNonVerifie_S), {NomDonnee()});
  try {
    Verifier(formatter->LireLongWord(canari));
  } catch (const Exception&) {
    // A stream that ends where a canary was expected gives the same error as a wrong canary.
    LeverLecture(canariFaux);
  }
  // This canary stands alone, with no record behind it. Returning without reading fields leaves
  // the stream on the canary of the next article.
  if (canari == CanariArticleAnnule) {
    erreur = Erreur(Format(LoadResString(NetBaseUtilisateurs_RS_ArticleNonEcrit_S), {NomDonnee()}));
    return;
  }
  if (canari != CanariArticle) LeverLecture(canariFaux);
  TNet net{};
  LireNet(formatter, net);
  T enregistrement{};
  // The conversion's errors (an aggregate named after the table) are the article's result.
  DeserialiserArticle(net, enregistrement, erreur);
  // Checked after the whole record has been consumed, so that skipping this article does not shift
  // the reading of the following ones.
  if (enregistrement.Ident == 0) {
    AjouterResultat(Erreur(Format(LoadResString(NetBaseUtilisateurs_RS_IdentNul_S), {NomDonnee()})), erreur,
                    NomDonnee());
    return;
  }
  // Done before the creation is tried, so an ident found in the file counts as used even when its
  // article is then refused.
  if (table->DernierIdent() < enregistrement.Ident) table->SetDernierIdent(enregistrement.Ident);
  if (table->CreerArticle(enregistrement) == 0)
    AjouterResultat(Erreur(Format(LoadResString(NetBaseUtilisateurs_RS_ErreurCreation_SS),
                                  {NomDonnee(), QString::number(table->Statut())})),
                    erreur, NomDonnee());
}

namespace {

// Enumerations read from outside stay within their type.
template <class E>
E EnumerationBornee(uint32_t valeur, E maximum, E defaut) {
  // The value is unsigned, so the upper bound is the only test needed, provided the enumeration
  // runs without gaps from 0 to maximum. With a maximum of 3, a stored 3 is kept and a stored 4
  // gives the default.
  return valeur <= static_cast<uint32_t>(maximum) ? static_cast<E>(valeur) : defaut;
}

// These three helpers join a field read to its check, so that the LireNet bodies can show the bare
// order of the fields.
void LireTexte(IFormatter* f, QString& texte) { Verifier(f->LireString(texte)); }
void LireCardinal(IFormatter* f, uint32_t& v) { Verifier(f->LireCardinal(v)); }
void LireBooleen(IFormatter* f, bool& v) { Verifier(f->LireBool(v)); }

}  // namespace

// Tamiro

void TNetTamiroUTI::DeserialiserArticle(const TypeNetTamiro& net, TypeTamiro& e, IPtr<IResultat>&) {
  // This table refers to no other, so both conversions are plain copies and leave the result
  // untouched.
  e = TypeTamiro{};
  e.Ident = net.Ident;
  e.Email = net.Email;
  e.MotDePasse = net.MotDePasse;
  e.Guid = net.Guid;
  e.Etat = net.Etat;
  e.Details = net.Details;
  // Synchronise has no place in the stored form. Each conversion from that form sets it, whatever
  // the record held when it was written.
  e.Synchronise = true;
}

void TNetTamiroUTI::SerialiserArticle(const TypeTamiro& e, TypeNetTamiro& net, IPtr<IResultat>&) {
  net = TypeNetTamiro{};
  net.Ident = e.Ident;
  net.Email = e.Email;
  net.MotDePasse = e.MotDePasse;
  net.Guid = e.Guid;
  net.Etat = e.Etat;
  net.Details = e.Details;
}

// The order of these calls is the format. LireNet must follow it field for field, since the fields
// carry no names and a change on one side shifts everything after it.
void TNetTamiroUTI::EcrireNet(IFormatter* f, const TypeNetTamiro& net) {
  f->EcrireCardinal(net.Ident);
  f->EcrireString(net.Email);
  // The password is copied in the form it is held in, with a fixed size that the reader must
  // share.
  f->EcrireBuffer(net.MotDePasse.FValeurCryptee, TailleMotDePasseCrypte);
  f->EcrireString(net.Guid);
  f->EcrireLongWord(net.Etat);
  f->EcrireString(net.Details);
}

void TNetTamiroUTI::LireNet(IFormatter* f, TypeNetTamiro& net) {
  LireCardinal(f, net.Ident);
  LireTexte(f, net.Email);
  Verifier(f->LireBuffer(net.MotDePasse.FValeurCryptee, TailleMotDePasseCrypte));
  LireTexte(f, net.Guid);
  // Read into a plain integer first, so that a value outside the enumeration is replaced before it
  // reaches the typed field.
  uint32_t etat = 0;
  LireCardinal(f, etat);
  net.Etat = EnumerationBornee(etat, ETM_DemandeSuppression, ETM_DemandeCreation);
  LireTexte(f, net.Details);
}

// Profiles

void TNetProfilServeur::DeserialiserArticle(const TypeNetProfilServeur& net, TypeProfilServeur& e, IPtr<IResultat>&) {
  // Charge, EnService and HeureActivation are not in the stored article. They keep their default
  // values here until LireEtat supplies them.
  e = TypeProfilServeur{};
  e.Ident = net.Ident;
  e.Nom = net.Nom;
  e.PortTcpEcoute = net.PortTcpEcoute;
  e.BaseAssociee = net.BaseAssociee;
  e.PosteHote = net.PosteHote;
  e.AdresseHote.sin_addr.s_addr = static_cast<in_addr_t>(net.AdresseHote);
  e.Iconifier = net.Iconifier;
  e.DemarrerEnService = net.DemarrerEnService;
  e.Synchronise = true;
}

void TNetProfilServeur::SerialiserArticle(const TypeProfilServeur& e, TypeNetProfilServeur& net, IPtr<IResultat>&) {
  net = TypeNetProfilServeur{};
  net.Ident = e.Ident;
  net.Nom = e.Nom;
  net.PortTcpEcoute = e.PortTcpEcoute;
  net.BaseAssociee = e.BaseAssociee;
  net.PosteHote = e.PosteHote;
  // The address crosses a signed integer with its bits unchanged: 0xC800000A is stored as
  // -939524086, and the cast in DeserialiserArticle restores the same value.
  net.AdresseHote = static_cast<int32_t>(e.AdresseHote.sin_addr.s_addr);
  net.Iconifier = e.Iconifier;
  net.DemarrerEnService = e.DemarrerEnService;
}

void TNetProfilServeur::EcrireNet(IFormatter* f, const TypeNetProfilServeur& net) {
  f->EcrireCardinal(net.Ident);
  f->EcrireString(net.Nom);
  f->EcrireString(net.PortTcpEcoute);
  f->EcrireString(net.BaseAssociee);
  f->EcrireString(net.PosteHote);
  f->EcrireInteger(net.AdresseHote);
  f->EcrireBool(net.Iconifier);
  f->EcrireBool(net.DemarrerEnService);
}

void TNetProfilServeur::LireNet(IFormatter* f, TypeNetProfilServeur& net) {
  LireCardinal(f, net.Ident);
  LireTexte(f, net.Nom);
  LireTexte(f, net.PortTcpEcoute);
  LireTexte(f, net.BaseAssociee);
  LireTexte(f, net.PosteHote);
  Verifier(f->LireInteger(net.AdresseHote));
  LireBooleen(f, net.Iconifier);
  LireBooleen(f, net.DemarrerEnService);
}

// Adds to the header one entry for each profile. Entries are keyed by ident because a profile's
// number may differ when the block is read back. The loop must yield as many profiles as the count
// in the header, since LireEtat reads exactly that many entries.
void TNetProfilServeur::EcrireEtat(IFormatter* f) {
  TNetXiBaseUtilisateurs::EcrireEtat(f);
  auto* table = TableType();
  for (const uint32_t numero : table->ListeNumeros()) {
    const TypeProfilServeur& p = table->Enregistrement(numero);
    f->EcrireCardinal(p.Ident);
    f->EcrireBool(p.Charge);
    f->EcrireBool(p.EnService);
    f->EcrireTDateTime(p.HeureActivation);
  }
}

// Works in two passes, one that reads and one that applies, and needs the profiles to be in the
// table already.
void TNetProfilServeur::LireEtat(IFormatter* f) {
  const int32_t nombre = LireEnteteEtat(f);
  struct TEtat {
    uint32_t Ident = 0;
    bool Charge = false;
    bool EnService = false;
    TDateTime HeureActivation = 0;
  };
  // Everything is read before anything changes: a cut block changes no profile.
  std::vector<TEtat> etats;
  for (int32_t i = 0; i < nombre; ++i) {
    TEtat e;
    LireCardinal(f, e.Ident);
    LireBooleen(f, e.Charge);
    LireBooleen(f, e.EnService);
    Verifier(f->LireTDateTime(e.HeureActivation));
    etats.push_back(e);
  }
  auto* table = TableType();
  for (const TEtat& e : etats) {
    const uint32_t numero = table->NumeroDIdent(e.Ident);
    // Skipping is harmless to the stream, as the entry was consumed in the first pass.
    if (numero == 0) continue;
    // The record is copied whole because ModifierArticle takes a complete article: only the three
    // state fields change and the others keep their present values.
    TypeProfilServeur p = table->Enregistrement(numero);
    p.Charge = e.Charge;
    p.EnService = e.EnService;
    p.HeureActivation = e.HeureActivation;
    (void)table->ModifierArticle(numero, p);
  }
}

// Users

void TNetUtilisateur::DeserialiserArticle(const TypeNetUtilisateur& net, TypeUtilisateur& e, IPtr<IResultat>& erreur) {
  e = TypeUtilisateur{};
  e.Ident = net.Ident;
  e.GenreUtilisateur = EnumerationBornee(net.GenreUtilisateur, GU_Standard, GU_Standard);
  e.NomUtilisateur = net.NomUtilisateur;
  // Login and password are stored as hexadecimal text, which AffecterHexa turns back into the form
  // held in memory.
  e.LoginUtilisateur.AffecterHexa(net.LoginUtilisateurHexa);
  e.MotDePasse.AffecterHexa(net.MotDePasseHexa);
  e.MDPModifiable = net.MDPModifiable;
  e.AdminPotentiel = net.AdminPotentiel;
  e.Email = net.Email;
  e.IdentifiantLDAP = net.IdentifiantLDAP;
  e.Synchronise = true;
  // A user may have no Tamiro, so an ident of 0 is accepted; an ident that is not 0 and not found
  // is an error. The Tamiro table must be loaded before this one.
  if (AvecTamiro()) e.NumeroTamiro = NumeroReference(BaseXi()->XiTamiro, net.IdentTamiro, false, erreur);
}

void TNetUtilisateur::SerialiserArticle(const TypeUtilisateur& e, TypeNetUtilisateur& net, IPtr<IResultat>& erreur) {
  net = TypeNetUtilisateur{};
  net.Ident = e.Ident;
  net.GenreUtilisateur = e.GenreUtilisateur;
  net.NomUtilisateur = e.NomUtilisateur;
  net.LoginUtilisateurHexa = e.LoginUtilisateur.LireHexa();
  net.MotDePasseHexa = e.MotDePasse.LireHexa();
  net.MDPModifiable = e.MDPModifiable;
  net.AdminPotentiel = e.AdminPotentiel;
  net.Email = e.Email;
  net.IdentifiantLDAP = e.IdentifiantLDAP;
  if (AvecTamiro()) net.IdentTamiro = IdentReference(BaseXi()->XiTamiro, e.NumeroTamiro, false, erreur);
}

void TNetUtilisateur::EcrireNet(IFormatter* f, const TypeNetUtilisateur& net) {
  f->EcrireCardinal(net.Ident);
  f->EcrireCardinal(net.GenreUtilisateur);
  f->EcrireString(net.NomUtilisateur);
  f->EcrireString(net.LoginUtilisateurHexa);
  f->EcrireString(net.MotDePasseHexa);
  f->EcrireBool(net.MDPModifiable);
  f->EcrireBool(net.AdminPotentiel);
  f->EcrireString(net.Email);
  f->EcrireString(net.IdentifiantLDAP);
  // This last field exists only when AvecTamiro() is true. It must answer the same when writing
  // and when reading, or LireNet would take the bytes that follow for an ident, or leave this one
  // unread.
  if (AvecTamiro()) f->EcrireCardinal(net.IdentTamiro);
}

void TNetUtilisateur::LireNet(IFormatter* f, TypeNetUtilisateur& net) {
  LireCardinal(f, net.Ident);
  LireCardinal(f, net.GenreUtilisateur);
  LireTexte(f, net.NomUtilisateur);
  LireTexte(f, net.LoginUtilisateurHexa);
  LireTexte(f, net.MotDePasseHexa);
  LireBooleen(f, net.MDPModifiable);
  LireBooleen(f, net.AdminPotentiel);
  LireTexte(f, net.Email);
  LireTexte(f, net.IdentifiantLDAP);
  if (AvecTamiro()) LireCardinal(f, net.IdentTamiro);
}

// Groups

void TNetGroupeUtilisateurs::DeserialiserArticle(const TypeNetGroupeUtilisateurs& net, TypeGroupeUtilisateurs& e,
                                                 IPtr<IResultat>& erreur) {
  e = TypeGroupeUtilisateurs{};
  e.Ident = net.Ident;
  e.Nom = net.Nom;
  // A value beyond GA_Consult falls back to GA_Consult itself, without an error.
  e.Autorisations = EnumerationBornee(net.Autorisations, GA_Consult, GA_Consult);
  e.Droits = net.Droits;
  e.DeconnexionAuto = net.DeconnexionAuto;
  e.DelaiDeconnexion = net.DelaiDeconnexion;
  e.Synchronise = true;
  if (AvecTamiro()) e.NumeroTamiro = NumeroReference(BaseXi()->XiTamiro, net.IdentTamiro, false, erreur);
}

void TNetGroupeUtilisateurs::SerialiserArticle(const TypeGroupeUtilisateurs& e, TypeNetGroupeUtilisateurs& net,
                                               IPtr<IResultat>& erreur) {
  net = TypeNetGroupeUtilisateurs{};
  net.Ident = e.Ident;
  net.Nom = e.Nom;
  net.Autorisations = e.Autorisations;
  net.Droits = e.Droits;
  net.DeconnexionAuto = e.DeconnexionAuto;
  net.DelaiDeconnexion = e.DelaiDeconnexion;
  if (AvecTamiro()) net.IdentTamiro = IdentReference(BaseXi()->XiTamiro, e.NumeroTamiro, false, erreur);
}

void TNetGroupeUtilisateurs::EcrireNet(IFormatter* f, const TypeNetGroupeUtilisateurs& net) {
  f->EcrireCardinal(net.Ident);
  f->EcrireString(net.Nom);
  f->EcrireCardinal(net.Autorisations);
  // The rights go through their type description, the same one as in LireNet, so a change to
  // TypeDroitsGroupe also changes the stored form.
  f->EcrireValeur(&net.Droits, TypeInfo<TypeDroitsGroupe>());
  f->EcrireBool(net.DeconnexionAuto);
  f->EcrireCardinal(net.DelaiDeconnexion);
  if (AvecTamiro()) f->EcrireCardinal(net.IdentTamiro);
}

void TNetGroupeUtilisateurs::LireNet(IFormatter* f, TypeNetGroupeUtilisateurs& net) {
  LireCardinal(f, net.Ident);
  LireTexte(f, net.Nom);
  LireCardinal(f, net.Autorisations);
  Verifier(f->LireValeur(&net.Droits, TypeInfo<TypeDroitsGroupe>()));
  LireBooleen(f, net.DeconnexionAuto);
  LireCardinal(f, net.DelaiDeconnexion);
  if (AvecTamiro()) LireCardinal(f, net.IdentTamiro);
}

// Assignments

void TNetAffectationUtilisateur::DeserialiserArticle(const TypeNetAffectationUtilisateur& net,
                                                     TypeAffectationUtilisateur& e, IPtr<IResultat>& erreur) {
  // All three references are required, so an ident of 0 is an error here, unlike the Tamiro
  // reference. Each one is looked up even when an earlier one fails, so one assignment can report
  // three errors. Profiles, users and groups must be loaded before the assignments.
  e = TypeAffectationUtilisateur{};
  e.Ident = net.Ident;
  e.NumeroProfilServeur = NumeroReference(BaseXi()->XiProfilServeur, net.IdentProfilServeur, true, erreur);
  e.NumeroUtilisateur = NumeroReference(BaseXi()->XiUtilisateur, net.IdentUtilisateur, true, erreur);
  e.NumeroGroupeUtilisateurs = NumeroReference(BaseXi()->XiGroupeUtilisateurs, net.IdentGroupeUtilisateurs, true, erreur);
  e.Synchronise = true;
}

void TNetAffectationUtilisateur::SerialiserArticle(const TypeAffectationUtilisateur& e,
                                                   TypeNetAffectationUtilisateur& net, IPtr<IResultat>& erreur) {
  net = TypeNetAffectationUtilisateur{};
  net.Ident = e.Ident;
  net.IdentProfilServeur = IdentReference(BaseXi()->XiProfilServeur, e.NumeroProfilServeur, true, erreur);
  net.IdentUtilisateur = IdentReference(BaseXi()->XiUtilisateur, e.NumeroUtilisateur, true, erreur);
  net.IdentGroupeUtilisateurs = IdentReference(BaseXi()->XiGroupeUtilisateurs, e.NumeroGroupeUtilisateurs, true, erreur);
}

void TNetAffectationUtilisateur::EcrireNet(IFormatter* f, const TypeNetAffectationUtilisateur& net) {
  // The record goes out as one block of memory, so the layout of the structure is the format:
  // moving or adding a member changes what is stored. The fields are put in little-endian order
  // first, which makes the bytes the same on any machine.
  TypeNetAffectationUtilisateur le{};
  le.Ident = qToLittleEndian(net.Ident);
  le.IdentProfilServeur = qToLittleEndian(net.IdentProfilServeur);
  le.IdentUtilisateur = qToLittleEndian(net.IdentUtilisateur);
  le.IdentGroupeUtilisateurs = qToLittleEndian(net.IdentGroupeUtilisateurs);
  if (f->EcrireBuffer(&le, sizeof le) == -1) throw TCustomFormatter::ErreurEcriture();
}

void TNetAffectationUtilisateur::LireNet(IFormatter* f, TypeNetAffectationUtilisateur& net) {
  TypeNetAffectationUtilisateur le{};
  Verifier(f->LireBuffer(&le, sizeof le));
  net.Ident = qFromLittleEndian(le.Ident);
  net.IdentProfilServeur = qFromLittleEndian(le.IdentProfilServeur);
  net.IdentUtilisateur = qFromLittleEndian(le.IdentUtilisateur);
  net.IdentGroupeUtilisateurs = qFromLittleEndian(le.IdentGroupeUtilisateurs);
}

// The template bodies are in this source file, so other sources can link to them only through
// these instantiations. A new table needs its own line here.
template class TNetXiBaseUtilisateursType<TypeTamiro, TypeNetTamiro>;
template class TNetXiBaseUtilisateursType<TypeProfilServeur, TypeNetProfilServeur>;
template class TNetXiBaseUtilisateursType<TypeUtilisateur, TypeNetUtilisateur>;
template class TNetXiBaseUtilisateursType<TypeGroupeUtilisateurs, TypeNetGroupeUtilisateurs>;
template class TNetXiBaseUtilisateursType<TypeAffectationUtilisateur, TypeNetAffectationUtilisateur>;
