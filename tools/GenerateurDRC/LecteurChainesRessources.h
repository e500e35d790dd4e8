#pragma once
// Reading of the program's resource strings from its C++ sources, and the two texts made
// from them at build time: the "DRC" text (the names, their identifiers and their French
// values) and the C++ table of names, identifiers and values that the program is linked with.
//
// A declaration is `KR_RESOURCESTRING(Name, "text")`, the text being one or more adjacent
// ordinary string literals (on one line or several, comments between them allowed) with the
// C escapes. Preprocessor lines (the macro's own definition) are skipped, and so are comments,
// string and character literals. Any other form of the macro is an error, so that no resource
// string is ever left out silently.
//
// Identifiers: the names sorted in byte order get 65535, 65534, and so on down.
//
// Plain C++ (no Qt): the generator runs before the program's libraries are built.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// One declaration: its name, its value (UTF-8 bytes, escapes decoded) and where it stands.
struct TChaineRessourceSource {
  std::string Nom;
  std::string Valeur;
  std::string Fichier;
  int Ligne = 0;
};

// A source that cannot be read, or a list that the rules refuse.
class EChainesRessources : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr uint32_t IdentifiantChaineMaximal = 65535;
// Identifiers stay above 9999 (five digits): 65535 - 9999.
inline constexpr std::size_t NombreMaximalChaines = 55536;

// The declarations of one source text, in order. EChainesRessources (with file and line) for a
// declaration that does not parse.
[[nodiscard]] std::vector<TChaineRessourceSource> LireChainesRessources(const std::string& ASource,
                                                                        const std::string& AFichier);

// Sorts the declarations by name and checks them: a name declared twice (without regard to
// case: the program's dictionary finds names that way), an empty value
// for the first name (identifier 65535) or more than NombreMaximalChaines names raise
// EChainesRessources.
void OrdonnerEtVerifier(std::vector<TChaineRessourceSource>& AChaines);

// The identifier of the declaration at that rank of the sorted list.
[[nodiscard]] inline uint32_t IdentifiantDuRang(std::size_t ARang) {
  return IdentifiantChaineMaximal - static_cast<uint32_t>(ARang);
}

// The "DRC" text (UTF-8 with its byte-order mark, lines ended by CR LF) of the sorted list.
[[nodiscard]] std::string EcrireDRC(const std::vector<TChaineRessourceSource>& AChaines);

// The C++ source of the table (TableChainesRessources, see localisation/ChainesRessources.h).
[[nodiscard]] std::string EcrireTableCpp(const std::vector<TChaineRessourceSource>& AChaines);
