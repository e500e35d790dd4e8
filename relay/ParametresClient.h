#pragma once
// The client side's settings file "Client.cfg" (in the program's folder) and the list of data
// servers entered by address (TXiServeursIP, one program-wide instance).
//
// Layout (little-endian): marker FE FF; a 64-byte version block (five 16-bit words, then
// zeros; written 21, 0, 0, 15 and the product code 0); the byte "parameters modifiable"; the
// UDP port text (TypeChaineCourte255); the TCP connection mode (16 bits, low byte read); the
// local TCP port text (TypeChaineCourte255); the record count (32 bits); the 300-byte
// records in the key index's order. Files below version 11 hold 256-byte Windows-1252 short
// strings (mode at 323, local port at 325, count at 581) and 156-byte records from 585; they
// are read, never written.
//
// Reading: a file without the marker is left alone and changes nothing; a damaged one (cut,
// a count above what the file holds, a text longer than its field) keeps the entries read
// before the damage, is moved aside as "Client.cfg.corrompu-<date>" (a symbolic link is
// removed as a link) and the ports go back to their first values. With no file the ports go
// back to their first values, the per-user value "Port UDP Envoi" gives the UDP port and the
// list is imported from the per-user values of an older version. Writing goes through a
// temporary file that replaces the old one only once complete; a file that cannot be written
// is journalled and the old one kept. Main thread only.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "foundation/kernel/EntierLE.h"
#include "foundation/kernel/ResourceStrings.h"
#include "objectmodel/tables/XiType.h"
#include "objectmodel/values/ChainesCourtes.h"

class IGestionClient;
class TKrClient;

KR_RESOURCESTRING(ParametresClient_RS_EcritureImpossible, "Impossible d'enregistrer les paramètres du client");
KR_RESOURCESTRING(ParametresClient_RS_EcritureImpossible_SS, "Le fichier %0:s n'a pas pu être écrit : %1:s");
KR_RESOURCESTRING(ParametresClient_RS_FichierEndommage, "Paramètres du client endommagés");
KR_RESOURCESTRING(ParametresClient_RS_FichierEndommage_SS,
                  "Le fichier %0:s est endommagé : il est mis de côté sous le nom %1:s.");

inline const QString NomFichierParametresClient = QStringLiteral("Client.cfg");
// The port an entry entered by address starts with.
inline const QString PortTcpServeurParDefaut = QStringLiteral("49300");

// One data server entered by address (300 bytes, as in the file).
struct TypeServeursIP {
  bool HorsEtablissement = false;  // one of the two outside establishments
  uint8_t Remplissage1[3] = {};
  TUInt32LE NumeroEtablissement{};  // 1 or 2 outside, else 0
  TypeChaineCourte60 NomMachine{};  // address or domain name
  TypeChaineCourte32 NomPort{};     // TCP port text
  TypeChaineCourte50 Designation{};
  uint8_t Remplissage2[2] = {};

  [[nodiscard]] static TypeServeursIP De(bool horsEtablissement, uint32_t numero, const QString& machine,
                                         const QString& port, const QString& designation);
};
static_assert(sizeof(TypeServeursIP) == 300 && alignof(TypeServeursIP) == 1);

// The list: an index by NomMachine and the unique key index (HorsEtablissement,
// NumeroEtablissement, NomMachine, NomPort), texts compared without regard to case.
class TXiServeursIP : public XiType::TXiC<TypeServeursIP> {
 public:
  TXiServeursIP();

  [[nodiscard]] XiType::TIndexComparaison<TypeServeursIP>* IndexMachine() const { return FIndexMachine; }
  [[nodiscard]] XiType::TIndexComparaison<TypeServeursIP>* IndexCle() const { return FIndexCle; }

  // Creates the entry (it becomes current); 0 when its key is taken.
  uint32_t Creer(const TypeServeursIP& entree);
  // The outside entry n becomes current; false when there is none.
  bool ChercherEtablissement(uint32_t numero);
  // Writes the outside entry n (modified, or created); false when the key is taken.
  bool EcrireEtablissement(uint32_t numero, const QString& machine, const QString& port, const QString& designation);
  // Modifies an entry; false when the new key is taken.
  bool Modifier(uint32_t numeroArticle, const TypeServeursIP& entree);
  // The article numbers in key order (entries of the establishment first).
  [[nodiscard]] std::vector<uint32_t> NumerosParCle() const;
  // The entries of the establishment (HorsEtablissement false), in key order.
  [[nodiscard]] std::vector<uint32_t> NumerosEtablissement() const;

 private:
  XiType::TIndexComparaison<TypeServeursIP>* FIndexMachine;
  XiType::TIndexComparaison<TypeServeursIP>* FIndexCle;
};

// The program-wide list (null before CreerListeServeursIP).
[[nodiscard]] TXiServeursIP* ServeursIP();
// Frees the list and creates an empty one.
TXiServeursIP& CreerListeServeursIP();
void LibererListeServeursIP();

// The byte "parameters modifiable" kept for the file (0 at start), written back as read.
[[nodiscard]] uint8_t OctetParametresModifiables();
void DefinirOctetParametresModifiables(uint8_t octet);

// What a reading found.
enum class TypeLectureParametresClient : uint8_t {
  Lu,          // the file was read
  Ignore,      // no marker: nothing changed
  Endommage,   // a read error: moved aside, ports back to their first values
  Absent,      // no file: ports back to their first values, import from the registry
  Illisible,   // the file cannot be opened: nothing changed (journalled)
};

// Reads / writes that file for the client endpoint (null: the list alone). The list is created
// when there is none.
TypeLectureParametresClient LireParametresClient(TKrClient* client, const QString& chemin);
// False when the file could not be written (journalled; the old file stays).
bool EcrireParametresClient(TKrClient* client, const QString& chemin);

// The hooks of the relay's personalisation: the file of the program's folder.
void ChargerParametresClient(IGestionClient* gestionClient);
void SauverParametresClient(IGestionClient* gestionClient);
