// Descriptions of a call's parameters: lookup by dotted name, register by full name, the
// virtual frame and its address handles, aligned sizes, type descriptions, and one call's
// values copied out of a frame, written, read on the other side and put back.
#include <gtest/gtest.h>

#include "support/FluxBinaire.h"

#include <QBuffer>
#include <cstring>
#include <functional>

#include "objectmodel/serialisation/BinaryFormatter.h"
#include "objectmodel/serialisation/SerialisateursParametres.h"

namespace {

struct TPoint {
  int32_t X;
  QString Nom;
};

}  // namespace

// Describes both fields by name, which is what lets a parameter of this type resolve paths such as
// "Point.X" and "Point.Nom" below.
KR_TYPEINFO_RECORD(TPoint, KR_CHAMP(TPoint, X), KR_CHAMP(TPoint, Nom))

namespace {

// Builds a string as the stream carries it: a four-byte length counted in bytes, then the
// characters. "A" gives 01 00 00 00 41. The explicit size 4 is needed because the length bytes
// contain zeros.
QByteArray Texte(const char* texte) {
  const auto n = static_cast<int32_t>(std::strlen(texte));
  return QByteArray(reinterpret_cast<const char*>(&n), 4) + texte;
}

TInfoParametreServiceInvocable* Info(const char* nom, int32_t decalage, uint8_t mode, IPtr<ISerialisateurParametre> s) {
  return ::Creer<TInfoParametreServiceInvocable>(QString::fromLatin1(nom), QString::fromLatin1(nom), decalage, mode,
                                            std::move(s));
}

TEST(ParametresServiceInvocable, ParametreParNomEtRegistre) {
  TListeInfoParametresServiceInvocable liste;
  liste.Ajouter(Info("Compte", 0, 1, TSerialisateurParametreRaw::Creer(4)));
  liste.Ajouter(Info("Point", 4, 5, CreerSerialisateur(QStringLiteral("Point"), TypeInfo<TPoint>())));
  // Comparing pointers shows that the lookup ignores case and returns the list's own entry.
  EXPECT_EQ(liste.ParametreParNom(QStringLiteral("COMPTE")), liste.Items(0));
  // Each part of the path is matched without regard to case, but NomComplet gives back the
  // declared spelling.
  EXPECT_EQ(liste.ParametreParNom(QStringLiteral("point.nom"))->NomComplet(), QStringLiteral("Point.Nom"));
  // The three misses differ: an unknown first part, a path below a raw parameter that has no
  // fields, and an unknown field of a record. Each yields nullptr instead of raising.
  EXPECT_EQ(liste.ParametreParNom(QStringLiteral("Absent.Nom")), nullptr);
  EXPECT_EQ(liste.ParametreParNom(QStringLiteral("Compte.X")), nullptr);
  EXPECT_EQ(liste.ParametreParNom(QStringLiteral("Point.Absent")), nullptr);

  TInfosParametresParNomComplet registre;
  liste.EnregistrerParametres(registre);
  // Compte, Point, Point.X and Point.Nom: a record registers itself and its fields.
  EXPECT_EQ(registre.Nombre(), 4);
  EXPECT_EQ(registre.Parametre(QStringLiteral("Point.X")), liste.ParametreParNom(QStringLiteral("Point.X")));
  // The full name is a unique key, so registering Compte a second time raises.
  EXPECT_THROW(liste.Items(0)->EnregistrerParametres(registre), EListError);

  liste.Redimensionner(1);
  EXPECT_EQ(liste.Nombre(), 1);
  // Growing again creates blank entries: the third one exists but has no serializer, so a caller
  // must fill it before use.
  liste.Redimensionner(3);
  EXPECT_EQ(liste.Nombre(), 3);
  EXPECT_FALSE(liste.Items(2)->Serialisateur());
}

TEST(ParametresServiceInvocable, TrameEtTailles) {
  // The size is rounded up to the next multiple of 4: 1 becomes 4 and 5 becomes 8, while 4 and 8
  // stay as they are.
  for (const auto& [taille, alignee] : {std::pair{1, 4}, {4, 4}, {5, 8}, {8, 8}}) {
    TListeInfoParametresServiceInvocable l;
    l.Ajouter(Info("P", 0, 1, TSerialisateurParametreRaw::Creer(static_cast<uint32_t>(taille))));
    EXPECT_EQ(l.Items(0)->TailleAlignee(), alignee) << taille;
  }

  TListeInfoParametresServiceInvocable liste;
  liste.Ajouter(Info("Valeur", 0, 1, TSerialisateurParametreRaw::Creer(4)));
  liste.Ajouter(Info("ParAdresse", 4, 5, TSerialisateurParametreRaw::Creer(4)));
  // Four bytes from offset 6 end at 10, beyond the 8-byte frame built next, so both reading and
  // writing this slot must raise.
  liste.Ajouter(Info("Dehors", 6, 1, TSerialisateurParametreRaw::Creer(4)));
  TTrameVirtuelle trame(8);
  TInfoParametreServiceInvocable* valeur = liste.Items(0);
  TInfoParametreServiceInvocable* parAdresse = liste.Items(1);
  // Mode 1 keeps the value in the slot itself, so the address is the start of the frame plus
  // offset 0.
  EXPECT_EQ(valeur->AdresseValeur(trame), trame.Octets());

  // Mode 5: the slot holds a handle, the value lies where the handle points.
  int32_t ailleurs = 1234;
  EXPECT_THROW((void)parAdresse->AdresseValeur(trame), ERangeError);  // handle 0
  parAdresse->EcrireAdresse(trame, &ailleurs);
  EXPECT_EQ(parAdresse->AdresseValeur(trame), &ailleurs);
  // The frame never issued handle 99. Writing it straight into the slot at offset 4 shows that a
  // handle is looked up, not used as an address.
  const uint32_t inconnu = 99;
  std::memcpy(trame.Octets() + 4, &inconnu, 4);
  EXPECT_THROW((void)parAdresse->AdresseValeur(trame), ERangeError);
  EXPECT_THROW((void)liste.Items(2)->AdresseValeur(trame), ERangeError);
  EXPECT_THROW(liste.Items(2)->EcrireAdresse(trame, &ailleurs), ERangeError);
}

TEST(ParametresServiceInvocable, DescriptionDeType) {
  const auto description = [](uint8_t mode) {
    TListeInfoParametresServiceInvocable l;
    l.Ajouter(Info("A", 0, mode, TSerialisateurParametreRaw::Creer(2)));
    return EcrireBinaire([&](IFormatter* f) { l.DecrireType(f, TFSComplet::Classe()); });
  };
  const QByteArray debut = Texte("TInfoParametreServiceInvocable") + Texte("A");
  // The description ends with the serializer's class name and the raw size, 2, in little-endian
  // order.
  const QByteArray fin = Texte("TSerialisateurParametreRaw") + QByteArray::fromHex("02000000");
  // Modes 1 and 3 add no word, 0, 2 and 6 add OUT, 7 adds VAR and 5 adds CONST. The word sits
  // between the parameter's name and its serializer.
  const struct {
    uint8_t mode;
    QByteArray attendus;
  } cas[] = {
      {1, debut + fin},          {3, debut + fin},
      {0, debut + Texte("OUT") + fin}, {6, debut + Texte("OUT") + fin},
      {7, debut + Texte("VAR") + fin}, {5, debut + Texte("CONST") + fin},
      {2, debut + Texte("OUT") + fin},
  };
  for (const auto& c : cas) EXPECT_EQ(description(c.mode).toHex(' ').toStdString(), c.attendus.toHex(' ').toStdString()) << int(c.mode);
}

// One call: inputs copied from the caller's frame, written, read into the callee's frame;
// outputs back the other way.
TEST(ParametresServiceInvocable, AppelSurTrameVirtuelle) {
  TListeInfoParametresServiceInvocable liste;
  liste.Ajouter(Info("Nombre", 0, 1, TSerialisateurParametreRaw::Creer(4)));
  liste.Ajouter(Info("Point", 4, 7, CreerSerialisateur(QStringLiteral("Point"), TypeInfo<TPoint>())));
  liste.Ajouter(Info("Texte", 8, 6, IPtr<ISerialisateurParametre>(Creer<TSerialisateurParametreString>())));
  // Three slots of four bytes at offsets 0, 4 and 8. Nombre lies in its slot, while the other two
  // slots hold handles.
  const int32_t tailleTrame = 12;

  // Caller.
  TPoint point{5, QStringLiteral("départ")};
  QString texte;
  TTrameVirtuelle appelant(tailleTrame);
  const int32_t nombre = 17;
  std::memcpy(appelant.Octets(), &nombre, 4);
  liste.Items(1)->EcrireAdresse(appelant, &point);
  liste.Items(2)->EcrireAdresse(appelant, &texte);

  // Plays the sending side: each parameter whose mode has `bit` is copied from the frame into a
  // container, then written from that container.
  const auto envoyer = [&](TTrameVirtuelle& trame, uint8_t bit, bool inverse) {
    TGestionnaireConteneurs g;
    return EcrireBinaire([&](IFormatter* f) {
      for (int32_t k = 0; k < liste.Nombre(); ++k) {
        // The stream carries no parameter names, so sender and receiver must walk the list in the
        // same order. With three entries, the inverse walk visits 2, 1, 0.
        TInfoParametreServiceInvocable* p = liste.Items(inverse ? liste.Nombre() - 1 - k : k);
        if (!(p->Mode() & bit)) continue;
        TConteneurParametre* c = g.GetOrCreate(p);
        p->AvantCopieEntree(trame, c);
        p->CopierValeur(p->AdresseValeur(trame), c->FAdresseValeur, false);
        // The last argument must match the one given to DeserialiserValeur in `recevoir`, or the
        // two sides would treat the bytes differently.
        p->SerialiserValeur(c, f, inverse && p->EstVar());
      }
    });
  };
  // Mirror of `envoyer`: read into a container, copy to the address the frame gives, then call
  // ApresCopieSortie. The bytes come by value because QBuffer needs a modifiable array that stays
  // alive while it reads.
  const auto recevoir = [&](TTrameVirtuelle& trame, QByteArray octets, uint8_t bit, bool inverse) {
    TGestionnaireConteneurs g;
    QBuffer flux(&octets);
    flux.open(QIODevice::ReadOnly);
    TBinaryFormatter f(&flux);
    for (int32_t k = 0; k < liste.Nombre(); ++k) {
      TInfoParametreServiceInvocable* p = liste.Items(inverse ? liste.Nombre() - 1 - k : k);
      if (!(p->Mode() & bit)) continue;
      TConteneurParametre* c = g.GetOrCreate(p);
      p->DeserialiserValeur(c, &f, inverse && p->EstVar());
      p->CopierValeur(c->FAdresseValeur, p->AdresseValeur(trame), false);
      p->ApresCopieSortie(trame, c);
    }
    EXPECT_TRUE(flux.atEnd());
  };

  const QByteArray entree = envoyer(appelant, MP_Entree, false);
  // 17 is 0x11, then X = 5, then a length of 7 for six letters because é takes two bytes in UTF-8.
  // Texte has mode 6, without the input bit, and adds nothing.
  EXPECT_EQ(entree.toHex(' ').toStdString(),
            (QByteArray::fromHex("11000000 05000000") + QByteArray::fromHex("07000000") + "d\xc3\xa9part").toHex(' ').toStdString());

  // Callee: its own values, its own frame with handles of its own.
  TPoint pointRecu{0, {}};
  QString texteRecu;
  TTrameVirtuelle appele(tailleTrame);
  liste.Items(1)->EcrireAdresse(appele, &pointRecu);
  liste.Items(2)->EcrireAdresse(appele, &texteRecu);
  recevoir(appele, entree, MP_Entree, false);
  int32_t nombreRecu = 0;
  std::memcpy(&nombreRecu, appele.Octets(), 4);
  EXPECT_EQ(nombreRecu, 17);
  EXPECT_EQ(pointRecu.Nom, QStringLiteral("départ"));
  EXPECT_TRUE(texteRecu.isEmpty());

  pointRecu.X = 6;
  pointRecu.Nom = QStringLiteral("arrivée");
  texteRecu = QStringLiteral("résultat");
  // The results go back in reverse order. The caller's frame still holds its handles, so they land
  // directly in `point` and `texte`.
  recevoir(appelant, envoyer(appele, MP_Sortie, true), MP_Sortie, true);
  EXPECT_EQ(point.X, 6);
  EXPECT_EQ(point.Nom, QStringLiteral("arrivée"));
  EXPECT_EQ(texte, QStringLiteral("résultat"));
}

}  // namespace
