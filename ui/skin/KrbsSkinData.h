#pragma once
// Skin data: the skin's own pictures (with their names, as the skin file gives them) extended
// with a colour scheme, seven font slots and pictures registered by name; changing the scheme
// recolours every picture, always from the pictures as they were first loaded.

#include <QFont>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "ui/graphics/Graphique.h"
#include "ui/graphics/JeuxCouleurs.h"
#include "ui/skin/ObjetSkin.h"

// A font slot: the font and its colour.
struct TPolice {
  QFont Font;
  TColor Couleur = clBlack;
};

class TKrbsSkinData {
 public:
  static constexpr int KNombrePolices = 7;

  TKrbsSkinData();
  TKrbsSkinData(const TKrbsSkinData&) = delete;
  TKrbsSkinData& operator=(const TKrbsSkinData&) = delete;
  ~TKrbsSkinData();

  // The skin's pictures and their names, in the skin's order (filled when a skin is loaded).
  void AjouterImageSkin(const QString& ANom, std::unique_ptr<TBitmap> ABitmap);
  [[nodiscard]] int NombreImagesSkin() const { return static_cast<int>(FImagesSkin.size()); }
  [[nodiscard]] TBitmap* ImageSkin(int AIndex) const;
  [[nodiscard]] const QStringList& NomsImagesSkin() const { return FNomsImagesSkin; }
  // The skin picture of that name (exact), null when none.
  [[nodiscard]] TBitmap* ImageSkin(const QString& ANom) const;

  // The skin's objects, in the skin's order: the position is the skin-object number.
  void AjouterObjetSkin(TObjetSkin AObjet) { FObjetsSkin.push_back(std::move(AObjet)); }
  [[nodiscard]] int NombreObjetsSkin() const { return static_cast<int>(FObjetsSkin.size()); }
  // The number of the object of that name (exact), -1 when none.
  [[nodiscard]] int IndexObjetSkin(const QString& ANom) const;
  [[nodiscard]] const TObjetSkin* ObjetSkin(int AIndex) const;
  [[nodiscard]] const TObjetSkin* ObjetSkin(const QString& ANom) const { return ObjetSkin(IndexObjetSkin(ANom)); }
  // No skin loaded: neither pictures nor objects.
  [[nodiscard]] bool SkinVide() const { return FImagesSkin.empty() && FObjetsSkin.empty(); }

  // Slot n, created with Arial 8, regular, black when missing (negative n: slot 0).
  [[nodiscard]] TPolice& Police(int n);

  [[nodiscard]] const TJeuxCouleurs& SkinJeuxCouleurs() const { return FSkinJeuxCouleurs; }
  // The first scheme given keeps the pictures and the skin objects' colours as they are and
  // remembers them; every later one restores them and recolours them from the first scheme to
  // the new one (object colours as a picture's pixels would be; system colours stay).
  void SetSkinJeuxCouleurs(const TJeuxCouleurs& AJeu);

  // Recolouring from ASource to ADestination (the current scheme when null); AImages may hold
  // the skin's own pictures, whose names containing "MASK" or "CI_" are skipped. After the
  // first failure the following pictures are left alone and the result is false.
  bool RecolorerImages(TBitmap& ABitmap, const TJeuxCouleurs& ASource, bool ASeulementCouleursDuJeu,
                       const TJeuxCouleurs* ADestination = nullptr);
  bool RecolorerImagesSkinEtEnregistrees(const TJeuxCouleurs& ASource, bool ASeulementCouleursDuJeu,
                                         const TJeuxCouleurs* ADestination = nullptr);
  // One pair (AColorSrc -> AColorDest) on one picture or on the registered pictures.
  static bool RecolorerCouleur(TBitmap& ABitmap, TColor AColorSrc, bool ASeulementCouleursDuJeu, TColor AColorDest);
  bool RecolorerCouleurImagesEnregistrees(TColor AColorSrc, bool ASeulementCouleursDuJeu, TColor AColorDest);

  // Registers a picture under a name (a name already present is added again); the skin data
  // owns it from then on. It is made transparent (magenta) and, when asked, recoloured from
  // ASource (the reference scheme when null) to the current scheme.
  void AjouterImage(std::unique_ptr<TBitmap> ABitmap, const QString& ANom, const TJeuxCouleurs* ASource, bool ARecolorer);
  // Reloads every registered picture from the program's resources and recolours it from the
  // reference scheme to the current one.
  void RechargerImages();
  // The registered picture of that name (names compare without regard to case); null when none.
  [[nodiscard]] TBitmap* Image(const QString& ANom) const;
  [[nodiscard]] int NombreImages() const { return static_cast<int>(FImages.size()); }

 private:
  using TListeNommee = std::vector<std::pair<QString, std::unique_ptr<TBitmap>>>;
  static int Chercher(const TListeNommee& AListe, const QString& ANom);
  // The objects' colours as first given, recoloured from the first scheme to that one.
  void RecolorerObjetsSkin(const TJeuxCouleurs& AJeu);

  std::vector<std::unique_ptr<TBitmap>> FImagesSkin;
  QStringList FNomsImagesSkin;
  std::vector<TObjetSkin> FObjetsSkin;
  std::vector<TObjetSkin> FObjetsSkinInitiaux;  // set at the first scheme assignment
  TJeuxCouleurs FSkinJeuxCouleurs;
  TJeuxCouleurs FJeuInitial;
  std::vector<std::unique_ptr<TPolice>> FPolices;
  std::vector<std::unique_ptr<TBitmap>> FImagesSkinInitiales;
  TListeNommee FImages;
  std::optional<TListeNommee> FImagesInitiales;  // set at the first scheme assignment
};
