#pragma once
// Set-up shared by the fuzz targets: one Qt application object and the libraries'
// registrations, made once from LLVMFuzzerInitialize.

#include <QByteArray>
#include <cstddef>
#include <cstdint>

void InitialiserFuzz(int* argc, char*** argv);

// The input as a byte array that owns a copy (the fuzzer's buffer is read-only).
inline QByteArray OctetsFuzz(const uint8_t* donnees, size_t taille) {
  return QByteArray(reinterpret_cast<const char*>(donnees), static_cast<qsizetype>(taille));
}
