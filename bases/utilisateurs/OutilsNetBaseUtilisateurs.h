#pragma once
// What the two sources of the user base's persistence share: NetBaseUtilisateurs.cpp (the
// base, its file formatter, the commands of its changes) and NetTablesBaseUtilisateurs.cpp (its
// network tables and their stored forms).

#include <QString>

#include "objectmodel/tables/NetException.h"
#include "objectmodel/values/Erreur.h"
#include "foundation/kernel/Version.h"

namespace OutilsNetBaseUtilisateurs {

inline IPtr<IResultat> Erreur(const QString& message) { return IPtr<IResultat>(::Creer<TErreur>(message)); }

[[noreturn]] inline void LeverLecture(const QString& message) { throw EExceptionLectureStream(Erreur(message)); }

// The version from which the user base's file has its present form.
inline const TypeVersion& Version_3_0_1() {
  static const TypeVersion v = TypeVersion::Creer({3, 0, 1});
  return v;
}

}  // namespace OutilsNetBaseUtilisateurs
