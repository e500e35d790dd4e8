#pragma once
// What the test programs, the benchmarks and the network probe share besides the echo order:
// the reading of a password from a file or standard input, the turning of the event loop until
// a condition holds, a process's CPU time, and the relay program made ready to run as a service
// in a folder of the caller's.

#include <QProcessEnvironment>
#include <QString>
#include <cstdint>
#include <functional>

// The first line of the file, or of standard input for "-" (an empty line is an empty
// password); false when it cannot be read or holds no line.
bool LireMotDePasse(const QString& aSource, QString& aMotDePasse);
// Turns the event loop until the condition holds; false after `aLimiteMs` without it.
bool TournerJusqua(const std::function<bool()>& aCondition, int aLimiteMs = 30000);

// Turns the event loop a few times so sockets and objects whose deletion was queued are freed
// before the program ends.
void LaisserFinirSuppressions();

// CPU time (user and system) a process has used so far, in seconds, from /proc/<pid>/stat; -1
// when it cannot be read.
double TempsCpuProcessus(qint64 aPid);

// The relay program `aProgramme` (RelaisVELIMAR) made ready to run as a service with its files
// under `aRacine` (created when missing): its data folder with its settings (clients' TCP port
// `aPort`, UDP off) and the language files found beside the program, its XDG folders, machine
// registry, common folder and service secret (`aMotDePasse` enciphered, owner only). Fills
// `aEnvironnement` (the process's own, with those folders, listening and broadcasting on
// 127.0.0.1 only, Qt's offscreen platform, no systemd notification socket): run the program
// in it with the data server's address and port and "-svc". False when a file could not be
// written or the language files are not beside the program.
bool PreparerRelaisProgramme(const QString& aRacine, const QString& aProgramme, uint16_t aPort,
                             const QString& aMotDePasse, QProcessEnvironment& aEnvironnement);
