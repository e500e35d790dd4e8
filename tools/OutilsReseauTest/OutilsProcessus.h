#pragma once
// What the test programs share besides the echo order: the reading of a password from a file
// or standard input, and the turning of the event loop until a condition holds.

#include <QString>
#include <functional>

// The first line of the file, or of standard input for "-" (an empty line is an empty
// password); false when it cannot be read or holds no line.
bool LireMotDePasse(const QString& aSource, QString& aMotDePasse);
// Turns the event loop until the condition holds; false after `aLimiteMs` without it.
bool TournerJusqua(const std::function<bool()>& aCondition, int aLimiteMs = 30000);

// Turns the event loop a few times so sockets and objects whose deletion was queued are freed
// before the program ends.
void LaisserFinirSuppressions();
