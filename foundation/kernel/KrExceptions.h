#pragma once
// Root of the program's exception families. Every exception carries a French message.
// Each module derives its own family from Exception (or from one of the common ones here).

#include <QByteArray>
#include <QString>
#include <exception>

#include "foundation/kernel/ResourceStrings.h"

class Exception : public std::exception {
 public:
  explicit Exception(QString message = {}) : FMessage(std::move(message)) {}
  ~Exception() override = default;

  [[nodiscard]] const QString& Message() const { return FMessage; }
  void DefinirMessage(const QString& message) {
    FMessage = message;
    FUtf8.clear();
  }
  // Class name as the program knows it (used when an exception travels to a peer).
  [[nodiscard]] virtual QString NomClasse() const { return QStringLiteral("Exception"); }
  const char* what() const noexcept override;

 private:
  QString FMessage;
  mutable QByteArray FUtf8;
};

// Declares an exception class deriving from a parent, with its class name.
#define KR_DECLARER_EXCEPTION(Nom, Parent)                              \
  class Nom : public Parent {                                           \
   public:                                                              \
    using Parent::Parent;                                               \
    QString NomClasse() const override { return QStringLiteral(#Nom); } \
  }

// The aborting exception: ends an operation (or start-up) quietly, never shown.
KR_DECLARER_EXCEPTION(EAbort, Exception);
KR_DECLARER_EXCEPTION(EListError, Exception);
KR_DECLARER_EXCEPTION(EConvertError, Exception);
KR_DECLARER_EXCEPTION(EStreamError, Exception);
KR_DECLARER_EXCEPTION(EReadError, EStreamError);
KR_DECLARER_EXCEPTION(EWriteError, EStreamError);
KR_DECLARER_EXCEPTION(EFOpenError, EStreamError);
KR_DECLARER_EXCEPTION(EFCreateError, EStreamError);
KR_DECLARER_EXCEPTION(EInOutError, Exception);
KR_DECLARER_EXCEPTION(EArgumentException, Exception);
KR_DECLARER_EXCEPTION(EInvalidOperation, Exception);
KR_DECLARER_EXCEPTION(EOutOfMemory, Exception);
KR_DECLARER_EXCEPTION(EAssertionFailed, Exception);
KR_DECLARER_EXCEPTION(ERangeError, Exception);
// An abstract operation called: a method its class does not override.
KR_DECLARER_EXCEPTION(EAbstractError, Exception);
// The message of a range error (an index or a count outside its bounds).
KR_RESOURCESTRING(SysConst_RS_ErreurEtendue, "Erreur de vérification d'étendue");
// The class library's shared messages, declared here once for every module that raises them.
KR_RESOURCESTRING(SysConst_RS_TranstypageIncorrect, "Transtypage de classe incorrect");
KR_RESOURCESTRING(SysConst_RS_ExceptionInconnue, "Exception inconnue");
KR_RESOURCESTRING(RTLConsts_RS_DoublonsNonAutorises, "Doublons non autorisés");
KR_RESOURCESTRING(RTLConsts_RS_ErreurLectureFlux, "Erreur de lecture du flux");
