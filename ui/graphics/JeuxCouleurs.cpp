/*
 * Holds the built-in colour schemes in two layers: a constant table of definitions, and a working
 * table built from it at first use. The colours are ready as soon as a scheme is asked for, but
 * the names stay empty until InitialiserJeuxCouleurs has run. Schemes are handed out as references
 * into the working table, so names loaded later show through references taken earlier.
 */
#include "ui/graphics/JeuxCouleurs.h"

#include "foundation/kernel/ResourceStrings.h"

// The definitions keep the addresses of these strings; their text is read only when
// InitialiserJeuxCouleurs runs.
KR_RESOURCESTRING(JeuxCouleurs_RS_Souris, "Souris");
KR_RESOURCESTRING(JeuxCouleurs_RS_Ardoise, "Ardoise");
KR_RESOURCESTRING(JeuxCouleurs_RS_Tomette, "Tomette");
KR_RESOURCESTRING(JeuxCouleurs_RS_Olive, "Olive");
KR_RESOURCESTRING(JeuxCouleurs_RS_Caramel, "Caramel");
KR_RESOURCESTRING(JeuxCouleurs_RS_Iris, "Iris");
KR_RESOURCESTRING(JeuxCouleurs_RS_Menthe, "Menthe");
KR_RESOURCESTRING(JeuxCouleurs_RS_Givre, "Givré");
KR_RESOURCESTRING(JeuxCouleurs_RS_Violette, "Violette");
KR_RESOURCESTRING(JeuxCouleurs_RS_Chocolat, "Chocolat");
KR_RESOURCESTRING(JeuxCouleurs_RS_Noisette, "Noisette");
KR_RESOURCESTRING(JeuxCouleurs_RS_Amande, "Amande");
KR_RESOURCESTRING(JeuxCouleurs_RS_Bonbon, "Bonbon");
KR_RESOURCESTRING(JeuxCouleurs_RS_Mauve, "Mauve");
KR_RESOURCESTRING(JeuxCouleurs_RS_Bleuet, "Bleuet");
KR_RESOURCESTRING(JeuxCouleurs_RS_Mandarine, "Mandarine");
KR_RESOURCESTRING(JeuxCouleurs_RS_Prairie, "Prairie");
KR_RESOURCESTRING(JeuxCouleurs_RS_Fraise, "Fraise");
KR_RESOURCESTRING(JeuxCouleurs_RS_Chamois, "Chamois");
KR_RESOURCESTRING(JeuxCouleurs_RS_Banquise, "Banquise");
KR_RESOURCESTRING(JeuxCouleurs_RS_Azur, "Azur");

namespace {

// One row of the constant table. It points to the name's resource string instead of holding text,
// so the name can be loaded again in another language.
struct TDefinitionJeu {
  const TResourceString* Nom;
  std::array<TColor, 7> Couleurs;  // lightest first
};

// The position of a row is the scheme's index: KJeuCouleursNeutre (0), KJeuCouleursReference (3)
// and KJeuCouleursViolette (8) rely on it, so a row inserted before them would make them designate
// other schemes. The number of rows must follow KNombreJeuxCouleursIntegres: with fewer rows the
// last entries would have a null Nom, which InitialiserJeuxCouleurs dereferences.
const std::array<TDefinitionJeu, KNombreJeuxCouleursIntegres> KDefinitions{{
    {&JeuxCouleurs_RS_Souris, {0xF2F2F2, 0xD9D9D9, 0xCCCCCC, 0xB3B3B3, 0x999999, 0x737373, 0x4D4D4D}},
    {&JeuxCouleurs_RS_Ardoise, {0xFFF0F1, 0xE5CFD1, 0xD6C3C5, 0xBBABAD, 0xA49395, 0x826B6D, 0x604F51}},
    {&JeuxCouleurs_RS_Tomette, {0xF2F4FF, 0xCED3F2, 0xB8BDE5, 0x8D96D9, 0x606BBF, 0x364199, 0x1D2773}},
    {&JeuxCouleurs_RS_Olive, {0xE5FFFE, 0xC2F2F1, 0x8DD9D6, 0x66CCC9, 0x3EB3AF, 0x1C8C89, 0x0A6663}},
    {&JeuxCouleurs_RS_Caramel, {0xF2F9FF, 0xCCE7FF, 0x8CC6FF, 0x66B2FF, 0x3D97F2, 0x1369BF, 0x004C99}},
    {&JeuxCouleurs_RS_Iris, {0xFFF4F2, 0xFADDD9, 0xF2BDB6, 0xF29D91, 0xCC7B70, 0xB35447, 0x8C362A}},
    {&JeuxCouleurs_RS_Menthe, {0xF5FFF2, 0xD5F2CE, 0xC1E5B8, 0xA5D998, 0x7ABF69, 0x50993D, 0x327322}},
    {&JeuxCouleurs_RS_Givre, {0xFFFCF2, 0xF2EACE, 0xE5DAAC, 0xD9C782, 0xBFAA56, 0x99842E, 0x736017}},
    {&JeuxCouleurs_RS_Violette, {0xFFF2FA, 0xF9D8EC, 0xE5B8D4, 0xE5A1CB, 0xCC70A9, 0xA64280, 0x80265D}},
    {&JeuxCouleurs_RS_Chocolat, {0xF2F8FF, 0xCEDFF2, 0xA1BDE5, 0x7FA4D7, 0x5682BF, 0x2E5B99, 0x173D73}},
    {&JeuxCouleurs_RS_Noisette, {0xE5F7FF, 0xC3DBE5, 0x8FBACC, 0x71AEC8, 0x4B8AA6, 0x1C617E, 0x014664}},
    {&JeuxCouleurs_RS_Amande, {0xF2FFFB, 0xCFE5DF, 0xAAD1C6, 0x8CCCB8, 0x63A692, 0x367D68, 0x11644B}},
    {&JeuxCouleurs_RS_Bonbon, {0xF9F2FF, 0xE0CEF2, 0xD7B2FB, 0xC893FB, 0xAB63F1, 0x852CDE, 0x6600CC}},
    {&JeuxCouleurs_RS_Mauve, {0xFFF2FF, 0xEFCDEF, 0xDFA1DE, 0xD683D5, 0xBF60BE, 0xA41FA1, 0x870285}},
    {&JeuxCouleurs_RS_Bleuet, {0xFFF6F2, 0xFCD5C6, 0xFCB89E, 0xFEA380, 0xFB7743, 0xFC4B05, 0x993B00}},
    {&JeuxCouleurs_RS_Mandarine, {0xEDF5FF, 0xC8DEFC, 0xA1C7FB, 0x80B6FE, 0x4392FD, 0x0266EE, 0x0044CC}},
    {&JeuxCouleurs_RS_Prairie, {0xE5FFE5, 0xC8EFC8, 0x8CD88C, 0x6DD06D, 0x36A836, 0x177317, 0x015901}},
    {&JeuxCouleurs_RS_Fraise, {0xF2F2FF, 0xDADAF2, 0xAAAAF2, 0x9999FA, 0x5555E7, 0x2525CC, 0x080899}},
    {&JeuxCouleurs_RS_Chamois, {0xEEFBFA, 0xD7EEED, 0xB2D7D6, 0x99CAC8, 0x7CB5B3, 0x619896, 0x517E7C}},
    {&JeuxCouleurs_RS_Banquise, {0xFFF7E5, 0xE2D4B6, 0xE3CFA3, 0xE2C17A, 0xE3B44F, 0xB18525, 0xB07902}},
    {&JeuxCouleurs_RS_Azur, {0xFFF2E6, 0xF3D8C2, 0xE6C1A1, 0xE6A873, 0xD4853F, 0xD37320, 0xD46300}},
}};

std::array<TJeuxCouleurs, KNombreJeuxCouleursIntegres> ConstruireTable() {
  std::array<TJeuxCouleurs, KNombreJeuxCouleursIntegres> table;
  for (size_t i = 0; i < table.size(); ++i) {
    const auto& c = KDefinitions[i].Couleurs;
    // The values are matched to the fields by position, so the field order of TJeuxCouleurs must
    // stay lightest to darkest. For row 3, 0xE5FFFE goes to CouleurLight and 0x0A6663 to
    // CouleurSombre.
    table[i] = TJeuxCouleurs{c[0], c[1], c[2], c[3], c[4], c[5], c[6], QString()};
  }
  return table;
}

// Built at the first call and then kept for the whole run. It is not constant because the names
// are written into it afterwards.
std::array<TJeuxCouleurs, KNombreJeuxCouleursIntegres>& Table() {
  static std::array<TJeuxCouleurs, KNombreJeuxCouleursIntegres> table = ConstruireTable();
  return table;
}

}  // namespace

// Looks at the colours alone: a scheme that has a name but seven zero values counts as empty, and
// a single non-zero value is enough for it not to be.
bool TJeuxCouleurs::EstVide() const {
  for (TColor c : Couleurs())
    if (c != 0) return false;
  return true;
}

const TJeuxCouleurs& JeuCouleursIntegre(int AIndex) {
  // An index out of range gives the neutral scheme instead of an error: -1 and 21 both answer row
  // 0, while 20 is the last valid row.
  if (AIndex < 0 || AIndex >= KNombreJeuxCouleursIntegres) AIndex = KJeuCouleursNeutre;
  return Table()[static_cast<size_t>(AIndex)];
}

const TJeuxCouleurs& JeuxCouleursNeutre() { return JeuCouleursIntegre(KJeuCouleursNeutre); }
const TJeuxCouleurs& JeuxCouleursReference() { return JeuCouleursIntegre(KJeuCouleursReference); }

void InitialiserJeuxCouleurs() {
  auto& table = Table();
  // Row i of both tables is the same scheme. Only the name is replaced, so the colours are
  // untouched by a second call; a scheme copied earlier keeps the name it had.
  for (size_t i = 0; i < table.size(); ++i) table[i].Nom = LoadResString(*KDefinitions[i].Nom);
}
