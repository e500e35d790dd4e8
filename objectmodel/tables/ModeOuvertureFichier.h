#pragma once
// The opening modes of the network files, and the access and sharing each one asks.

#include <cstdint>

#include "platform/FichierPartage.h"

enum TypeModeOuvertureFichier : uint8_t {
  GOF_Aucun,
  GOF_LectureSeule,
  GOF_LectureEcriture,
  GOF_LectureEcritureExclusive,
  GOF_LectureSeuleExclusive,
};

// GOF_LectureSeule: read, others may read and write. GOF_LectureEcriture: read and write,
// others may read. GOF_LectureEcritureExclusive: read and write, nobody else. GOF_Aucun and
// GOF_LectureSeuleExclusive: read, others may read.
[[nodiscard]] constexpr TPartageFichier PartageDuMode(TypeModeOuvertureFichier mode) {
  switch (mode) {
    case GOF_LectureSeule:
      return {false, true, true};
    case GOF_LectureEcriture:
      return {true, true, false};
    case GOF_LectureEcritureExclusive:
      return {true, false, false};
    case GOF_Aucun:
    case GOF_LectureSeuleExclusive:
    default:
      return {false, true, false};
  }
}
