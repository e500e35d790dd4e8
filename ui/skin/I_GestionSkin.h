#pragma once
// The skin manager: the program-wide service that owns the skin data objects loaded from the
// skin file, keeps the colour schemes (the 21 built-in ones, sorted by name, and the scheme
// chosen for each skin data number), registers the named pictures the skinned controls draw
// and skins windows. Reached through GetGestionSkin; callers cope with null.
//
// Skin data numbers (GetSkinData... SetJeuCouleurs, GetBitmapRecolore) are positions in the
// manager's list; scheme positions (NomJeuCouleurs, JeuCouleursOuDefaut) are positions in the
// name-sorted list of schemes.

#include <QString>
#include <functional>
#include <memory>

#include "foundation/kernel/DictionnaireExtensions.h"
#include "foundation/kernel/KrExceptions.h"
#include "foundation/kernel/MulticastEvent.h"
#include "ui/graphics/JeuxCouleurs.h"
#include "ui/skin/KrbsSkinData.h"

class QWidget;
class TKrPopupMenu;

// A skin number outside the list.
KR_DECLARER_EXCEPTION(EArgumentOutOfRangeException, EArgumentException);

// A window's colour scheme changed: the manager gives it to its main skin data.
struct TJeuCouleursFenetreChangeEvent : TTypeEvenement<const TJeuxCouleurs&> {};

// A window class: creates the window with that owner (parent), or without one.
using TClasseFiche = std::function<QWidget*(QWidget* AOwner)>;

class IGestionSkin : public virtual IInterface {
 public:
  KR_INTERFACE("{963E875E-9014-4F46-8E76-BC030FBE1F9A}");
  // A new skin data object, loaded from the skin file when one is known; the caller owns it.
  virtual std::unique_ptr<TKrbsSkinData> CreerSkinData() = 0;
  // Every skin data object reloads its registered pictures, first to last.
  virtual void RafraichirSkinDatas() = 0;
  // The skin data at that number (owned by the manager); raises EArgumentOutOfRangeException
  // ("Argument hors limites") out of range.
  virtual TKrbsSkinData* GetSkinData(int ANumero) = 0;
  // Creates the window through its class, then skins it with that skin data.
  virtual QWidget* CreerFicheSkinee(const TClasseFiche& AClasse, QWidget* AOwner, int ANumero) = 0;
  // Creates the application's window (no owner) into the variable, skinned with skin data 1.
  virtual void CreerFicheApplicationSkinee(const TClasseFiche& AClasse, QWidget*& AFiche) = 0;
  // Gives the window's ISkinnable that skin data (nothing for a window without one).
  virtual void SkinnerFiche(QWidget* AFiche, int ANumero) = 0;
  // Plain menu colours from that skin data's scheme: no gradient; background and picture
  // column CouleurMoyen1, selection CouleurFoncee framed CouleurMoyen1, separators CouleurFoncee.
  virtual void CouleursMenu(TKrPopupMenu& AMenu, int ANumero) = 0;
  // Gradient menu colours: from CouleurLight made 0.3 points less saturated and 0.07 darker to
  // CouleurMoyen1 made as much more saturated and lighter; picture column 10 wide in
  // CouleurMoyen1; selection and separators as the plain colours.
  virtual void CouleursMenuDegrade(TKrPopupMenu& AMenu, int ANumero) = 0;
  // The skin data's registered picture of that name; null when none.
  virtual TBitmap* GetImagePng(const QString& ANom, int ANumero) = 0;
  virtual TJeuxCouleurs GetJeuCouleursSkin(int ANumero) = 0;
  // Skin data 1.
  virtual TKrbsSkinData* GetSkinDataPrincipale() = 0;
  // The scheme stored for the key; an absent key raises EListError ("Elément introuvable").
  virtual TJeuxCouleurs GetJeuCouleurs(int ACle) = 0;
  // Stores the scheme under the key, then gives it to the skin data of that number (which
  // raises when there is none, the scheme staying stored).
  virtual void SetJeuCouleurs(int ACle, const TJeuxCouleurs& AJeu) = 0;
  // The resource bitmap of that name recoloured from the reference scheme to that skin data's;
  // the caller owns it.
  virtual std::unique_ptr<TBitmap> GetBitmapRecolore(const QString& ANom, int ANumero, bool ASeulementCouleursDuJeu) = 0;
  // Registers the title-band and window pictures every skin data holds.
  virtual void EnregistrerImagesStandard(TKrbsSkinData& ASkinData) = 0;
  virtual int NombreJeuxCouleurs() = 0;
  // Empty when the position is not below the count.
  virtual QString NomJeuCouleurs(int APosition) = 0;
  // The first scheme named so, without regard to case; false and an empty scheme when none.
  virtual bool TrouverJeuCouleurs(const QString& ANom, TJeuxCouleurs& AJeu) = 0;
  // Built-in scheme 0 when the position is not below the count.
  virtual TJeuxCouleurs JeuCouleursOuDefaut(int APosition) = 0;
};

inline IPtr<IGestionSkin> GetGestionSkin() { return GetExtensionAs<IGestionSkin>(); }
