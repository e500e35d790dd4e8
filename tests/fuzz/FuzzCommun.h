#pragma once
// Shared by the fuzz targets. FuzzCommun.cpp, linked into each, defines LLVMFuzzerInitialize:
// one Qt application object and the libraries' registrations, before the first input.

#include <QByteArray>
#include <cstddef>
#include <cstdint>

// The input as a byte array that owns a copy (the fuzzer's buffer is read-only).
inline QByteArray OctetsFuzz(const uint8_t* donnees, size_t taille) {
  return QByteArray(reinterpret_cast<const char*>(donnees), static_cast<qsizetype>(taille));
}

// The session key of the ciphered seeds and of the targets that decipher.
inline constexpr char CleSessionFuzz[] = "clé de session du fuzz";
