/*
 * Builds the UTF-8 text of what() on first request and keeps it until DefinirMessage clears it.
 */
#include "foundation/kernel/KrExceptions.h"

const char* Exception::what() const noexcept {
  try {
    if (FUtf8.isEmpty()) FUtf8 = FMessage.toUtf8();
    return FUtf8.constData();
  } catch (...) {
    return "Exception";
  }
}
