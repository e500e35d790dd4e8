#pragma once
// The skin manager's implementations: TGestionSkin (skin data list, schemes, pictures),
// TGestionSkinBramis (creates skin data 0 and 1) and TGestionSkinRelais (the relay's pictures).
//
// The skin file is looked for in the executable's folder. A missing file, or one the reader
// refuses (the reason is journalled with the path), is announced once by an information box
// "Le fichier de skin n'est pas installé !" (in service mode: journalled and a box that closes
// itself after 5 s, since nobody waits at the screen) and the program runs unskinned.
//
// A concrete manager's constructor ends with Demarrer(), which checks the file and creates the
// skin data through the virtual CreerSkinDatas.

#include <QCollator>
#include <QList>
#include <QMap>
#include <memory>
#include <vector>

#include "foundation/kernel/ObjetInterfacable.h"
#include "ui/skin/I_GestionSkin.h"

// Orders schemes by name, in French, letter case counting.
class TComparerJeuxCouleurs {
 public:
  TComparerJeuxCouleurs();
  [[nodiscard]] int Compare(const TJeuxCouleurs& A, const TJeuxCouleurs& B) const;
  bool operator()(const TJeuxCouleurs& A, const TJeuxCouleurs& B) const { return Compare(A, B) < 0; }

 private:
  QCollator FCollator;
};

// Whether the running program is the service (no user at the screen): the routine in
// CrochetModeService when one is set (tests set one), else the application's answer.
[[nodiscard]] bool ApplicationEnModeService();
using TypeModeService = bool (*)();
extern TypeModeService CrochetModeService;

class TGestionSkin : public TObjetInterfacable, public virtual IGestionSkin {
 public:
  KR_INTERFACES(TObjetInterfacable, IGestionSkin)

  // The pictures EnregistrerImagesStandard registers.
  [[nodiscard]] static QStringList NomsImagesStandard();

  // The skin file's path, empty when it is missing or was refused.
  [[nodiscard]] const QString& NomFichierSkin() const { return FNomFichierSkin; }
  [[nodiscard]] int NombreSkinDatas() const { return static_cast<int>(FSkinDatas.size()); }
  // Installs skin data at that number (0 to the count): an object already there is freed; the
  // standard pictures are registered in the new one and its scheme set to the reference scheme
  // before it takes its place.
  void InstallerSkinData(std::unique_ptr<TKrbsSkinData> ASkinData, int ANumero);

  std::unique_ptr<TKrbsSkinData> CreerSkinData() override;
  void RafraichirSkinDatas() override;
  TKrbsSkinData* GetSkinData(int ANumero) override;
  QWidget* CreerFicheSkinee(const TClasseFiche& AClasse, QWidget* AOwner, int ANumero) override;
  void CreerFicheApplicationSkinee(const TClasseFiche& AClasse, QWidget*& AFiche) override;
  void SkinnerFiche(QWidget* AFiche, int ANumero) override;
  void CouleursMenu(TKrPopupMenu& AMenu, int ANumero) override;
  void CouleursMenuDegrade(TKrPopupMenu& AMenu, int ANumero) override;
  TBitmap* GetImagePng(const QString& ANom, int ANumero) override;
  TJeuxCouleurs GetJeuCouleursSkin(int ANumero) override;
  TKrbsSkinData* GetSkinDataPrincipale() override { return GetSkinData(1); }
  TJeuxCouleurs GetJeuCouleurs(int ACle) override;
  void SetJeuCouleurs(int ACle, const TJeuxCouleurs& AJeu) override;
  std::unique_ptr<TBitmap> GetBitmapRecolore(const QString& ANom, int ANumero, bool ASeulementCouleursDuJeu) override;
  void EnregistrerImagesStandard(TKrbsSkinData& ASkinData) override;
  int NombreJeuxCouleurs() override { return static_cast<int>(FJeux.size()); }
  QString NomJeuCouleurs(int APosition) override;
  bool TrouverJeuCouleurs(const QString& ANom, TJeuxCouleurs& AJeu) override;
  TJeuxCouleurs JeuCouleursOuDefaut(int APosition) override;

 protected:
  // AFichierSkin: the skin file's name, looked for in the executable's folder.
  TGestionSkin(const QString& AFichierSkin, TMulticastEventsManager* AEvenements, bool AModeService);
  ~TGestionSkin() override;
  // Checks the skin file, creates the skin data and follows the scheme-change event.
  void Demarrer();
  virtual void CreerSkinDatas() = 0;

 private:
  void AnnoncerSkinAbsent(const QString& AChemin, const QString& ARaison);
  void SurJeuCouleursFenetreChange(const TJeuxCouleurs& AJeu);

  QString FNomFichierSkin;
  TMulticastEventsManager* FEvenements;
  bool FModeService;
  bool FAbonne = false;
  std::vector<std::unique_ptr<TKrbsSkinData>> FSkinDatas;
  QList<TJeuxCouleurs> FJeux;  // sorted by name
  QMap<int, TJeuxCouleurs> FJeuxParCle;
};

// Creates skin data 0 and 1, each personalised before it is installed.
class TGestionSkinBramis : public TGestionSkin {
 protected:
  using TGestionSkin::TGestionSkin;
  void CreerSkinDatas() override;
  virtual void PersonnaliserSkinData(TKrbsSkinData& ASkinData, int ANumero) = 0;
};

// The relay's manager: skin data 0 and 1 register the pictures of the lists and windows.
class TGestionSkinRelais : public TGestionSkinBramis {
 public:
  explicit TGestionSkinRelais(const QString& AFichierSkin, TMulticastEventsManager* AEvenements = nullptr,
                              bool AModeService = ApplicationEnModeService());
  // The pictures that skin data registers (none for numbers other than 0 and 1).
  [[nodiscard]] static QStringList NomsImagesSkinData(int ANumero);

 protected:
  void PersonnaliserSkinData(TKrbsSkinData& ASkinData, int ANumero) override;
};
