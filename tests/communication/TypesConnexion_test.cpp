/*
 * Checks two small mappings on connection types: the name given to a process kind, and which
 * connection statuses count as logged in.
 */
#include "communication/transport/TypesConnexion.h"

#include <gtest/gtest.h>

namespace {

TEST(TypesConnexion, NomsDesGenresDeProcessus) {
  // Genre is an int so that rows can hold values without an enumerator, here 7 and 255.
  const struct {
    int Genre;
    const char* Nom;
  } cas[] = {
      {GP_Inconnu, "Inconnu"},
      {GP_Controleur, "Controleur"},
      {GP_Serveur, "Serveur"},
      {GP_Client, "Client"},
      {GP_ServeurHttp, "ServeurHttp"},
      {GP_Relais, "Relais"},
      {GP_ServiceWeb, "ServiceWeb"},
      // A byte from a peer outside the enumeration.
      {7, "Inconnu"},
      {255, "Inconnu"},
  };
  for (const auto& c : cas)
    EXPECT_EQ(NomGenreProcess(static_cast<TypeGenreProcess>(c.Genre)), QString::fromLatin1(c.Nom)) << c.Genre;
}

TEST(TypesConnexion, SeulsLesStatutsAccordesSontLogues) {
  // Valeur fixes the number behind each status, so reordering the enumeration fails here. Only 0
  // to 2 count as logged; the requests and the refusal, 3 to 9, do not.
  const struct {
    TypeStatutConnection Statut;
    int Valeur;
    bool Logue;
  } cas[] = {
      {AutoriseModif, 0, true},       {AutoriseModifRestreinte, 1, true}, {AutoriseConsult, 2, true},
      {DemandeModif, 3, false},       {DemandeModifRestreinte, 4, false}, {DemandeConsult, 5, false},
      {NonAutorise, 6, false},        {DemandeInvite, 7, false},          {DemandeAdmin, 8, false},
      {DemandeAutomatique, 9, false},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(static_cast<int>(c.Statut), c.Valeur);
    EXPECT_EQ(EstLogue(c.Statut), c.Logue) << c.Valeur;
  }
}

}  // namespace
