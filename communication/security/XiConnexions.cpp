/*
 * Builds the sorted indexes of four tables of remote parties and answers look-ups through them.
 * Each constructor pairs its indexes with the comparison functions of the anonymous namespace,
 * which alone decide the sort order. A look-up fills the compared field of a key record, lets the
 * index search with it and gets an article number, 0 meaning none; some look-ups then copy the
 * record out. A key record must set each field its comparison reads, unless the field count passed
 * to the search leaves that field out.
 */
#include "communication/security/XiConnexions.h"

#include <utility>

#include "objectmodel/values/Comparateurs.h"

namespace {

template <class V>
int Ordre(V a, V b) {
  // Comparing rather than subtracting keeps the sign right for distant values: 2000000000 against
  // -2000000000 gives 1, where an int32_t subtraction would overflow.
  return a < b ? -1 : (a > b ? 1 : 0);
}

// Two-field keys: the second field counts unless the search asks for the first one only.
bool SecondChamp(int nbChamps) { return nbChamps <= 0 || nbChamps >= 2; }

int ParIdent(void*, const TypeClientIP& a, const TypeClientIP& b, int) {
  return Ordre(a.IdentConnexion, b.IdentConnexion);
}
int ParUtilisateur(void*, const TypeClientIP& a, const TypeClientIP& b, int nbChamps) {
  // The swapped operands make the kind descending: for kinds 1 and 3, Ordre(3, 1) gives 1, so the
  // record of kind 1 sorts after the other.
  if (const int r = Ordre(b.GenreUtilisateur, a.GenreUtilisateur); r != 0 || !SecondChamp(nbChamps)) return r;
  return Ordre(a.IdentUtilisateur, b.IdentUtilisateur);
}
int ParSocket(void*, const TypeClientIP& a, const TypeClientIP& b, int nbChamps) {
  // Records sharing a socket are told apart by ident, except in a search on one field, where they
  // all compare equal.
  if (const int r = Ordre(a.SocketClient, b.SocketClient); r != 0 || !SecondChamp(nbChamps)) return r;
  return Ordre(a.IdentConnexion, b.IdentConnexion);
}
int ParIdentServeur(void*, const TypeClientIP& a, const TypeClientIP& b, int) {
  return Ordre(a.IdentConnexionServeur, b.IdentConnexionServeur);
}
int ParParent(void*, const TypeClientIP& a, const TypeClientIP& b, int nbChamps) {
  if (const int r = Ordre(a.IdentConnexionParent, b.IdentConnexionParent); r != 0 || !SecondChamp(nbChamps))
    return r;
  return Ordre(a.IdentConnexion, b.IdentConnexion);
}
int ParAdresseClient(void*, const TypeClientIP& a, const TypeClientIP& b, int) {
  return ComparerAdresses(a.Adresse, b.Adresse);
}
int ParProfil(void*, const TypeClientIP& a, const TypeClientIP& b, int nbChamps) {
  if (const int r = Ordre(a.GenreClient, b.GenreClient); r != 0 || !SecondChamp(nbChamps)) return r;
  return Ordre(a.IdentProfilServeur, b.IdentProfilServeur);
}

int ParAdresseServeur(void*, const TypeServeurIP& a, const TypeServeurIP& b, int) {
  return ComparerAdresses(a.Adresse, b.Adresse);
}
int ParIdentServeurPresent(void*, const TypeServeurIP& a, const TypeServeurIP& b, int) {
  return Ordre(a.IdentConnexion, b.IdentConnexion);
}
int ParVisibleFichier(void*, const TypeServeurIP& a, const TypeServeurIP& b, int nbChamps) {
  // Swapped operands again: with a visible and b not, Ordre(0, 1) gives -1 and a comes first.
  if (const int r = Ordre(b.Visible, a.Visible); r != 0 || !SecondChamp(nbChamps)) return r;
  return CompareTexteLocale(a.Fichier, b.Fichier, true);
}

int ParWinSocket(void*, const TypeClientAContacter& a, const TypeClientAContacter& b, int) {
  return Ordre(a.WinSocket, b.WinSocket);
}
// Only the clients connected through a socket have a key.
TypeModeIndexation DeclWinSocket(void*, const void* enregistrement) {
  // The key is unique, so clients still without a socket must stay out of the index: they would
  // all share the key AucunSocket.
  return static_cast<const TypeClientAContacter*>(enregistrement)->WinSocket != AucunSocket
             ? TypeModeIndexation::modeUnique
             : TypeModeIndexation::modeNonIndexe;
}

// Search keys start from a copy of an empty record, made once (an empty record scrambles its
// four empty login fields).
TypeClientIP CleClient() {
  static const TypeClientIP vide;
  return vide;
}

// The key of a look-up by ident, which reads nothing else of it: one empty record per thread
// whose ident alone changes, instead of a copy of a whole record per look-up (the server looks
// up a connection by ident several times per frame).
const TypeClientIP& CleIdent(int32_t ident) {
  // The next call on the same thread overwrites the record returned, so use the reference at once.
  // It suits only an index that compares IdentConnexion alone, such as one sorted by ParIdent.
  thread_local TypeClientIP cle;
  cle.IdentConnexion = ident;
  return cle;
}

// The same for a look-up by upstream ident (the relay's way back, once per answer).
const TypeClientIP& CleIdentServeur(int32_t identServeur) {
  // A record separate from CleIdent's, so a key of each sort can be in use together.
  thread_local TypeClientIP cle;
  cle.IdentConnexionServeur = identServeur;
  return cle;
}

}  // namespace

// TXiClientConnecte

TXiClientConnecte::TXiClientConnecte()
    : FIndexIdent(CreerIndexComparaison(true, &ParIdent, nullptr)),
      FIndexUtilisateur(CreerIndexComparaison(false, &ParUtilisateur, nullptr)),
      FIndexSocket(CreerIndexComparaison(false, &ParSocket, nullptr)),
      FIndexIdentServeur(CreerIndexComparaison(false, &ParIdentServeur, nullptr)),
      FIndexParent(CreerIndexComparaison(false, &ParParent, nullptr)),
      FIndexAdresse(CreerIndexComparaison(false, &ParAdresseClient, nullptr)),
      FIndexProfil(CreerIndexComparaison(false, &ParProfil, nullptr)) {}

bool TXiClientConnecte::Chercher(TIndex& index, const TypeClientIP& cle, int nbChamps, uint32_t& article,
                                 TypeClientIP& client) {
  // On failure article is set to 0 and client keeps what the caller had in it.
  article = index.ChercherNumero(cle, nbChamps);
  if (article == 0) return false;
  client = Enregistrement(article);
  return true;
}

uint32_t TXiClientConnecte::ArticleParIdent(int32_t ident) {
  // The remembered article is checked again at each use, because it may since have been deleted or
  // hold another ident; the index then decides. A failed search leaves the remembered number as it
  // was.
  if (TientIdent(FDernierParIdent, ident)) return FDernierParIdent;
  const uint32_t article = FIndexIdent->ChercherNumero(CleIdent(ident));
  if (article != 0) FDernierParIdent = article;
  return article;
}

bool TXiClientConnecte::ChercherParIdent(int32_t ident, uint32_t& article, TypeClientIP& client) {
  // Goes straight to the index, neither reading nor updating FDernierParIdent; 0 fields means the
  // whole key.
  return Chercher(*FIndexIdent, CleIdent(ident), 0, article, client);
}

uint32_t TXiClientConnecte::ArticleParIdentServeur(int32_t identServeur) {
  return FIndexIdentServeur->ChercherNumero(CleIdentServeur(identServeur));
}

bool TXiClientConnecte::ChercherParIdentServeur(int32_t identServeur, uint32_t& article,
                                                TypeClientIP& client) {
  return Chercher(*FIndexIdentServeur, CleIdentServeur(identServeur), 0, article, client);
}

bool TXiClientConnecte::ChercherParAdresse(const sockaddr_in& adresse, uint32_t& article,
                                           TypeClientIP& client) {
  TypeClientIP cle = CleClient();
  cle.Adresse = adresse;
  return Chercher(*FIndexAdresse, cle, 0, article, client);
}

bool TXiClientConnecte::ChercherParSocket(TypeIdentSocket socket, uint32_t& article, TypeClientIP& client) {
  // Set before the early return, so the caller never keeps an old number.
  article = 0;
  // Unlike FIndexWinSocket, this index is given no function that leaves out records without a
  // socket, so searching for AucunSocket could match one.
  if (socket == AucunSocket) return false;
  TypeClientIP cle = CleClient();
  cle.SocketClient = socket;
  // One field only: the key's ident is not filled in, and comparing it too would miss the
  // connection.
  return Chercher(*FIndexSocket, cle, 1, article, client);
}

std::vector<uint32_t> TXiClientConnecte::ListerEnfants(int32_t ident) {
  TypeClientIP cle = CleClient();
  cle.IdentConnexionParent = ident;
  std::vector<uint32_t> enfants;
  // A connection may be recorded as its own parent: with idents 7 and 9 both under parent 7,
  // ListerEnfants(7) returns only the article of 9.
  for (uint32_t numero : FIndexParent->NumerosDeCle(cle, 1))
    if (Enregistrement(numero).IdentConnexion != ident) enfants.push_back(numero);
  return enfants;
}

// TXiClientPresent

TXiClientPresent::TXiClientPresent()
    : FIndexAdresse(CreerIndexComparaison(true, &ParAdresseClient, nullptr)),
      FIndexIdent(CreerIndexComparaison(true, &ParIdent, nullptr)) {}

uint32_t TXiClientPresent::ArticleParAdresse(const sockaddr_in& adresse) {
  TypeClientIP cle = CleClient();
  cle.Adresse = adresse;
  return FIndexAdresse->ChercherNumero(cle);
}

uint32_t TXiClientPresent::ArticleParIdent(int32_t ident) { return FIndexIdent->ChercherNumero(CleIdent(ident)); }

// TXiServeurPresent

TXiServeurPresent::TXiServeurPresent()
    : FIndexAdresse(CreerIndexComparaison(true, &ParAdresseServeur, nullptr)),
      FIndexIdent(CreerIndexComparaison(true, &ParIdentServeurPresent, nullptr)),
      FIndexVisibleFichier(CreerIndexComparaison(false, &ParVisibleFichier, nullptr)) {}

uint32_t TXiServeurPresent::ArticleParAdresse(const sockaddr_in& adresse) {
  TypeServeurIP cle;
  cle.Adresse = adresse;
  return FIndexAdresse->ChercherNumero(cle);
}

uint32_t TXiServeurPresent::ArticleParIdent(int32_t ident) {
  TypeServeurIP cle;
  cle.IdentConnexion = ident;
  return FIndexIdent->ChercherNumero(cle);
}

// TXiClientAContacter

TXiClientAContacter::TXiClientAContacter() {
  // A declaration function is needed here because whether a record is indexed depends on its
  // content.
  TDeclIndex declaration;
  declaration.Fonction = &DeclWinSocket;
  FIndexWinSocket = new TIndex(this, std::move(declaration), &ParWinSocket, nullptr, {});
}

uint32_t TXiClientAContacter::ArticleParWinSocket(TypeIdentSocket socket) {
  if (socket == AucunSocket) return 0;
  TypeClientAContacter cle;
  cle.WinSocket = socket;
  return FIndexWinSocket->ChercherNumero(cle);
}
