#pragma once
// The one HTML escaper of the program: every text written into an HTML page (event journal,
// connection log, displays) goes through it, so that text from outside (a peer's name, a
// file's content, a message) never becomes markup.

#include <QString>

// The text with "&", "<", ">", '"' and "'" as character references: safe as the content of an
// element and as the value of an attribute between double or single quotes.
[[nodiscard]] QString EchapperHtml(const QString& texte);
