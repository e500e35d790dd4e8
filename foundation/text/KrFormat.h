#pragma once
// Format in the manner of the messages' placeholders: "%s", "%d", "%u", "%x", "%f", "%g",
// "%e", "%n" (numbers with "." for decimals, "," between thousands), with an optional index ("%0:s"), left
// alignment ("%-8s"), width and precision ("%.8x" pads hexadecimal with zeros, "%.2f" sets decimals, "%.3s"
// cuts),
// "*" for a width taken from the arguments and "%%" for a percent sign.
// A placeholder that has no argument or whose argument does not fit raises EConvertError.

#include <QString>
#include <QVariant>
#include <initializer_list>

[[nodiscard]] QString Format(const QString& format, std::initializer_list<QVariant> arguments);
[[nodiscard]] QString Format(const QString& format, const QVariantList& arguments);
