/*
 * Scans C++ source text for KR_RESOURCESTRING declarations and turns the list of them into a DRC
 * text and a C++ table. One cursor walks the source and jumps over comments, directives and
 * literals whole, so the macro's name inside them is not taken for a declaration.
 * OrdonnerEtVerifier must run on the complete list before either writer, because both derive an
 * identifier from the position in the list. Refusals are thrown as EChainesRessources, so no
 * partial list is returned.
 */
#include "LecteurChainesRessources.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>

namespace {

bool EstDebutIdentifiant(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool EstChiffre(char c) { return c >= '0' && c <= '9'; }
bool EstCaractereIdentifiant(char c) { return EstDebutIdentifiant(c) || EstChiffre(c); }
int ValeurHexa(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The lead byte carries the high bits and each following byte six more: U+00E9 gives 0xC0 | 3 =
// 0xC3, then 0x80 | 0x29 = 0xA9. The caller has already refused surrogates and codes above
// 0x10FFFF.
void AjouterUtf8(std::string& s, uint32_t code) {
  if (code < 0x80) {
    s += static_cast<char>(code);
  } else if (code < 0x800) {
    s += static_cast<char>(0xC0 | (code >> 6));
    s += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    s += static_cast<char>(0xE0 | (code >> 12));
    s += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (code >> 18));
    s += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// A single-use, forward-only reader: the position and the line number move together and are not
// reset, so Lire is meant to be called once per object.
class TLecteur {
 public:
  TLecteur(const std::string& source, const std::string& fichier) : s(source), FFichier(fichier) {}

  std::vector<TChaineRessourceSource> Lire() {
    std::vector<TChaineRessourceSource> r;
    bool debutLigne = true;
    while (i < s.size()) {
      const char c = s[i];
      if (c == '\n') {
        Avancer();
        debutLigne = true;
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
        // Blanks leave debutLigne as it is, so an indented # still opens a directive.
        Avancer();
      } else if (c == '#' && debutLigne) {
        SauterDirective();
      } else {
        debutLigne = false;
        if (SauterCommentaire()) continue;
        // Numbers are consumed whole further down, because the digit separator in 1'000 would
        // otherwise be taken for the start of a character literal.
        if (c == '"') {
          SauterLitteral('"');
        } else if (c == '\'') {
          SauterLitteral('\'');
        } else if (EstChiffre(c)) {
          while (i < s.size() && (EstCaractereIdentifiant(s[i]) || s[i] == '\'' || s[i] == '.')) Avancer();
        } else if (EstDebutIdentifiant(c)) {
          const std::string mot = Identifiant();
          // The whole identifier is compared, so a longer name that merely ends in R does not open
          // a raw literal. After a prefix such as u8, the quote is left for the next turn of the
          // loop, which skips an ordinary literal.
          if (i < s.size() && s[i] == '"' && !mot.empty() && mot.back() == 'R' &&
              (mot == "R" || mot == "u8R" || mot == "uR" || mot == "UR" || mot == "LR")) {
            SauterLitteralBrut();
          } else if (mot == "KR_RESOURCESTRING") {
            r.push_back(Declaration());
          }
        } else {
          Avancer();
        }
      }
    }
    return r;
  }

 private:
  // Lines count from 1, so 0 can stand for "the current line". Callers pass a line when the error
  // belongs to the start of a construct that runs on.
  [[noreturn]] void Erreur(const std::string& texte, int ligne = 0) const {
    throw EChainesRessources(FFichier + ":" + std::to_string(ligne ? ligne : FLigne) + ": " + texte);
  }
  // The caller must have checked that i is inside the source. Text that may hold a newline has to
  // be passed through here, or later error lines would be wrong.
  void Avancer() {
    if (s[i] == '\n') ++FLigne;
    ++i;
  }
  bool Suit(const char* texte) const { return s.compare(i, std::char_traits<char>::length(texte), texte) == 0; }

  // A comment at the current position, skipped: true when there was one.
  bool SauterCommentaire() {
    // The newline itself is not consumed: Lire needs to see it to recognise a directive on the
    // next line.
    if (Suit("//")) {
      while (i < s.size() && s[i] != '\n') Avancer();
      return true;
    }
    if (Suit("/*")) {
      const int debut = FLigne;
      i += 2;
      while (i < s.size() && !Suit("*/")) Avancer();
      if (i >= s.size()) Erreur("commentaire non fermé", debut);
      i += 2;
      return true;
    }
    return false;
  }
  void SauterBlancs() {
    // Repeated until neither is found, since blanks may follow a comment and another comment may
    // follow them.
    for (;;) {
      while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n' || s[i] == '\f' ||
                              s[i] == '\v'))
        Avancer();
      if (!SauterCommentaire()) return;
    }
  }
  void SauterDirective() {
    while (i < s.size() && s[i] != '\n') {
      // Stepping over the backslash here and the newline below carries the directive on to the
      // next line; the CR LF form needs one more step.
      if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '\n') Avancer();
      else if (s[i] == '\\' && i + 2 < s.size() && s[i + 1] == '\r' && s[i + 2] == '\n') Avancer(), Avancer();
      else if (Suit("/*")) {
        SauterCommentaire();
        // The Avancer below would swallow the character after the comment, which may be the
        // newline that ends the directive.
        continue;
      }
      Avancer();
    }
  }
  void SauterLitteral(char fin) {
    const int debut = FLigne;
    Avancer();
    while (i < s.size() && s[i] != fin) {
      if (s[i] == '\n') Erreur("littéral non fermé", debut);
      // Passes the backslash, and the next Avancer the character it escapes, so that \" does not
      // close the literal.
      if (s[i] == '\\' && i + 1 < s.size()) Avancer();
      Avancer();
    }
    if (i >= s.size()) Erreur("littéral non fermé", debut);
    Avancer();
  }
  void SauterLitteralBrut() {
    const int debut = FLigne;
    Avancer();  // the quote
    const std::size_t parenthese = s.find('(', i);
    if (parenthese == std::string::npos) Erreur("littéral brut non fermé", debut);
    // Built by appends: GCC 12 at -O3 takes `")" + substr` for an overlapping copy (-Wrestrict).
    std::string fin(1, ')');
    // The closing mark repeats the delimiter: for R"xy(text)xy" it is )xy" and quotes or
    // backslashes inside the text mean nothing.
    fin.append(s, i, parenthese - i).push_back('"');
    const std::size_t f = s.find(fin, parenthese);
    if (f == std::string::npos) Erreur("littéral brut non fermé", debut);
    while (i < f + fin.size()) Avancer();
  }
  std::string Identifiant() {
    const std::size_t debut = i;
    while (i < s.size() && EstCaractereIdentifiant(s[i])) Avancer();
    return s.substr(debut, i - debut);
  }

  TChaineRessourceSource Declaration() {
    TChaineRessourceSource d;
    d.Fichier = FFichier;
    // Taken before any blank is skipped, so it is the line of the macro's name even when the
    // arguments stand lower down.
    d.Ligne = FLigne;
    SauterBlancs();
    if (i >= s.size() || s[i] != '(') Erreur("« ( » attendu après KR_RESOURCESTRING");
    Avancer();
    SauterBlancs();
    if (i >= s.size() || !EstDebutIdentifiant(s[i])) Erreur("nom de chaîne de ressource attendu");
    d.Nom = Identifiant();
    SauterBlancs();
    if (i >= s.size() || s[i] != ',') Erreur("« , » attendue après " + d.Nom);
    Avancer();
    SauterBlancs();
    // A prefixed or raw literal starts with a letter and is therefore refused here.
    if (i >= s.size() || s[i] != '"') Erreur("littéral attendu pour " + d.Nom);
    // Each literal is decoded separately before being joined: "\x4" "1" gives the byte 4 and then
    // the character 1, not 0x41.
    while (i < s.size() && s[i] == '"') {
      Litteral(d.Valeur);
      SauterBlancs();
    }
    if (i >= s.size() || s[i] != ')') Erreur("« ) » attendue après la valeur de " + d.Nom);
    Avancer();
    return d;
  }

  // One ordinary string literal, its escapes decoded, appended to the value.
  void Litteral(std::string& valeur) {
    Avancer();
    for (;;) {
      if (i >= s.size() || s[i] == '\n') Erreur("littéral non fermé");
      const char c = s[i];
      if (c == '"') {
        Avancer();
        return;
      }
      if (c != '\\') {
        // Bytes outside escapes are copied unchanged, so UTF-8 text in the source stays UTF-8 in
        // the value.
        valeur += c;
        Avancer();
        continue;
      }
      Avancer();
      if (i >= s.size()) Erreur("échappement incomplet");
      const char e = s[i];
      Avancer();
      switch (e) {
        case 'n': valeur += '\n'; break;
        case 'r': valeur += '\r'; break;
        case 't': valeur += '\t'; break;
        case 'a': valeur += '\a'; break;
        case 'b': valeur += '\b'; break;
        case 'f': valeur += '\f'; break;
        case 'v': valeur += '\v'; break;
        case '\\': case '\'': case '"': case '?': valeur += e; break;
        case 'x': {
          uint32_t code = 0;
          int chiffres = 0;
          while (i < s.size() && ValeurHexa(s[i]) >= 0) {
            code = code * 16 + static_cast<uint32_t>(ValeurHexa(s[i]));
            // Tested at each digit, since the escape takes as many hexadecimal digits as follow:
            // \xE9e is refused at its third digit. It also keeps the multiplication from
            // overflowing.
            if (code > 0xFF) Erreur("échappement \\x hors d'un octet");
            Avancer();
            ++chiffres;
          }
          if (chiffres == 0) Erreur("échappement \\x sans chiffre");
          valeur += static_cast<char>(code);
          break;
        }
        case 'u': case 'U': {
          // Exactly this many digits are required; eight of them just fill the 32 bits of code.
          const int n = e == 'u' ? 4 : 8;
          uint32_t code = 0;
          for (int k = 0; k < n; ++k) {
            if (i >= s.size() || ValeurHexa(s[i]) < 0) Erreur("échappement universel incomplet");
            code = code * 16 + static_cast<uint32_t>(ValeurHexa(s[i]));
            Avancer();
          }
          if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) Erreur("caractère universel invalide");
          AjouterUtf8(valeur, code);
          break;
        }
        default:
          if (e >= '0' && e <= '7') {
            uint32_t code = static_cast<uint32_t>(e - '0');
            // At most two more digits are taken: \1012 gives octal 101, the letter A, followed by
            // a plain 2. Three digits can exceed a byte, as \400 does with 256.
            for (int k = 0; k < 2 && i < s.size() && s[i] >= '0' && s[i] <= '7'; ++k) {
              code = code * 8 + static_cast<uint32_t>(s[i] - '0');
              Avancer();
            }
            if (code > 0xFF) Erreur("échappement octal hors d'un octet");
            valeur += static_cast<char>(code);
          } else {
            Erreur(std::string("échappement inconnu \\") + e);
          }
      }
    }
  }

  // Only a reference is held, so the source text must outlive the reader.
  const std::string& s;
  std::string FFichier;
  std::size_t i = 0;
  int FLigne = 1;
};

// Only CR, LF, quotes and backslashes are escaped; other bytes, accented letters in UTF-8
// included, pass through unchanged.
std::string EchapperDRC(const std::string& valeur) {
  std::string r;
  for (const char c : valeur) {
    if (c == '\r') r += "\\r";
    else if (c == '\n') r += "\\n";
    else if (c == '"' || c == '\\') (r += '\\') += c;
    else r += c;
  }
  return r;
}

std::string EchapperCpp(const std::string& valeur) {
  std::string r;
  for (const char c : valeur) {
    // Where char is signed, bytes from 0x80 up would be negative and print as long octal numbers.
    const auto o = static_cast<unsigned char>(c);
    if (o < 0x20 || o >= 0x7F || c == '"' || c == '\\' || c == '?') {
      char tampon[8];
      // Always three digits, the most an octal escape can take, so a digit that follows in the
      // text cannot join it. The letter é becomes \303\251.
      std::snprintf(tampon, sizeof tampon, "\\%03o", o);
      r += tampon;
    } else {
      r += c;
    }
  }
  return r;
}

}  // namespace

std::vector<TChaineRessourceSource> LireChainesRessources(const std::string& ASource, const std::string& AFichier) {
  return TLecteur(ASource, AFichier).Lire();
}

void OrdonnerEtVerifier(std::vector<TChaineRessourceSource>& AChaines) {
  // The stable sort keeps equal names in reading order, so the error below reports the later
  // declaration and cites the earlier one. Sorting also makes equal names adjacent, which is why
  // comparing neighbours is enough.
  std::stable_sort(AChaines.begin(), AChaines.end(),
                   [](const auto& a, const auto& b) { return a.Nom < b.Nom; });
  for (std::size_t k = 1; k < AChaines.size(); ++k)
    if (AChaines[k].Nom == AChaines[k - 1].Nom)
      throw EChainesRessources(AChaines[k].Fichier + ":" + std::to_string(AChaines[k].Ligne) +
                               ": chaîne de ressource dupliquée " + AChaines[k].Nom + " (déjà en " +
                               AChaines[k - 1].Fichier + ":" + std::to_string(AChaines[k - 1].Ligne) + ")");
  // The program finds a translation by name without regard to case: two names that differ
  // only in case would be the same one.
  std::map<std::string, const TChaineRessourceSource*> minuscules;
  // Names differing only in case need not be neighbours in byte order: AB, AC, ab. The map's
  // pointers stay valid because the vector is not changed after the sort.
  for (const auto& c : AChaines) {
    std::string cle = c.Nom;
    std::transform(cle.begin(), cle.end(), cle.begin(), [](unsigned char o) { return static_cast<char>(std::tolower(o)); });
    const auto [it, nouveau] = minuscules.emplace(cle, &c);
    if (!nouveau)
      throw EChainesRessources(c.Fichier + ":" + std::to_string(c.Ligne) + ": chaîne de ressource dupliquée " + c.Nom +
                               " (" + it->second->Nom + " en " + it->second->Fichier + ":" +
                               std::to_string(it->second->Ligne) + ", à la casse près)");
  }
  // With exactly the maximum of 55536 names, the last rank is 55535 and its identifier 65535 -
  // 55535 = 10000.
  if (AChaines.size() > NombreMaximalChaines)
    throw EChainesRessources("trop de chaînes de ressource : " + std::to_string(AChaines.size()) + ", au plus " +
                             std::to_string(NombreMaximalChaines));
  // Only the first name in sorted order gets identifier 65535, so an empty value is accepted at
  // other ranks.
  if (!AChaines.empty() && AChaines.front().Valeur.empty())
    throw EChainesRessources(AChaines.front().Fichier + ":" + std::to_string(AChaines.front().Ligne) +
                             ": la chaîne " + AChaines.front().Nom + " (identifiant " +
                             std::to_string(IdentifiantChaineMaximal) + ") ne peut pas être vide");
}

std::string EcrireDRC(const std::vector<TChaineRessourceSource>& AChaines) {
  std::string r = "\xEF\xBB\xBF/*\r\n  Chaînes de ressource du programme : nom, identifiant, texte français.\r\n*/\r\n";
  // Rank 0 gets 65535 and rank 1 gets 65534. The table below refers to the strings by these
  // defined names.
  for (std::size_t k = 0; k < AChaines.size(); ++k)
    r += "#define " + AChaines[k].Nom + " " + std::to_string(IdentifiantDuRang(k)) + "\r\n";
  r += "\r\nSTRINGTABLE\r\nBEGIN\r\n";
  for (const auto& c : AChaines) r += "\t" + c.Nom + ",\t\"" + EchapperDRC(c.Valeur) + "\"\r\n";
  r += "END\r\n\r\n// " + std::to_string(AChaines.size()) + " chaînes\r\n";
  return r;
}

std::string EcrireTableCpp(const std::vector<TChaineRessourceSource>& AChaines) {
  std::string r =
      "// Written by GenerateurDRC when the program is built: the program's resource strings\n"
      "// sorted by name, with their identifiers and French texts.\n"
      "#include \"localisation/ChainesRessources.h\"\n\n"
      "namespace {\n";
  // C++ does not allow an array of zero elements, so an empty list yields a function returning an
  // empty span.
  if (AChaines.empty()) {
    r += "}  // namespace\n\nstd::span<const TChaineRessourceProgramme> TableChainesRessources() { return {}; }\n";
    return r;
  }
  r += "const TChaineRessourceProgramme Table[] = {\n";
  for (std::size_t k = 0; k < AChaines.size(); ++k)
    r += "    {\"" + AChaines[k].Nom + "\", " + std::to_string(IdentifiantDuRang(k)) + ", \"" +
         EchapperCpp(AChaines[k].Valeur) + "\"},\n";
  r += "};\n}  // namespace\n\nstd::span<const TChaineRessourceProgramme> TableChainesRessources() { return Table; }\n";
  return r;
}
