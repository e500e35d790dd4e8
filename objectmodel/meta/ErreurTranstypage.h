#pragma once
// The run-time's invalid-cast error: an object used as a class it does not belong to.

#include "foundation/kernel/KrExceptions.h"

KR_DECLARER_EXCEPTION(EInvalidCast, Exception);

// Raises EInvalidCast with its message.
[[noreturn]] inline void LeverTranstypageInvalide() {
  throw EInvalidCast(LoadResString(SysConst_RS_TranstypageIncorrect));
}
