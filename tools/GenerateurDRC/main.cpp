// Build-time generator of the program's resource-string texts:
//   GenerateurDRC <DRC output> <table output (.cpp)> <source folder>...
// reads every .h and .cpp under the folders, and writes the "DRC" text and the C++ table
// (each only when its content changes). Exit status 1, with the reason on standard error,
// when a declaration does not parse or the list is refused.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "LecteurChainesRessources.h"

namespace fs = std::filesystem;

namespace {

std::string Lire(const fs::path& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  if (!f) throw EChainesRessources(chemin.string() + ": lecture impossible");
  std::ostringstream o;
  o << f.rdbuf();
  return o.str();
}

void EcrireSiChange(const fs::path& chemin, const std::string& contenu) {
  std::error_code ec;
  if (fs::exists(chemin, ec) && Lire(chemin) == contenu) return;
  if (chemin.has_parent_path()) fs::create_directories(chemin.parent_path());
  const fs::path temporaire = chemin.string() + ".tmp";
  {
    std::ofstream f(temporaire, std::ios::binary | std::ios::trunc);
    f << contenu;
    if (!f.flush()) throw EChainesRessources(temporaire.string() + ": écriture impossible");
  }
  fs::rename(temporaire, chemin);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage : GenerateurDRC <DRC> <table.cpp> <dossier source>...\n";
    return 2;
  }
  try {
    std::vector<fs::path> fichiers;
    for (int k = 3; k < argc; ++k)
      for (const auto& e : fs::recursive_directory_iterator(argv[k])) {
        const auto ext = e.path().extension();
        if (e.is_regular_file() && (ext == ".h" || ext == ".cpp")) fichiers.push_back(e.path());
      }
    std::sort(fichiers.begin(), fichiers.end());
    std::vector<TChaineRessourceSource> chaines;
    for (const auto& f : fichiers) {
      auto lues = LireChainesRessources(Lire(f), f.string());
      chaines.insert(chaines.end(), lues.begin(), lues.end());
    }
    OrdonnerEtVerifier(chaines);
    EcrireSiChange(argv[1], EcrireDRC(chaines));
    EcrireSiChange(argv[2], EcrireTableCpp(chaines));
  } catch (const std::exception& e) {
    std::cerr << "GenerateurDRC : " << e.what() << "\n";
    return 1;
  }
  return 0;
}
