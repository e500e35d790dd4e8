/*
 * Holds the numbered skin data of the program and its list of colour schemes, and serves them to
 * forms, menus and picture users. Demarrer turns the file name into a full path, has the skin data
 * created and installed, then subscribes to the window colour event, whose handler needs skin 1 to
 * exist. Later calls pass a skin number to GetSkinData, which throws when there is none. A skin
 * file that is absent or refused is announced, and the program goes on with skin data that took
 * nothing from it.
 */
#include "ui/skin/GestionSkin.h"

#include <QFileInfo>
#include <QLocale>
#include <QWidget>
#include <algorithm>

#include "foundation/application/ApplicationCorvane.h"
#include "foundation/application/ContexteApplication.h"
#include "foundation/application/KrMessagesAvecDelai.h"
#include "foundation/journal/I_JournalEvenements.h"
#include "foundation/text/KrFormat.h"
#include "ui/graphics/ImagesRessources.h"
#include "ui/menus/KrSkinMenu.h"
#include "ui/skin/FichierSkin.h"
#include "ui/skin/Skinnable.h"

KR_RESOURCESTRING(GestionSkin_RS_SkinNonInstalle, "Le fichier de skin n'est pas installé !");
KR_RESOURCESTRING(GestionSkin_RS_TitreJournal, "Fichier de skin");
KR_RESOURCESTRING(GestionSkin_RS_Absent_S, "%s : fichier absent.");
KR_RESOURCESTRING(GestionSkin_RS_Refuse_SS, "%s : %s");
KR_RESOURCESTRING(GestionSkin_RS_HorsLimites, "Argument hors limites");
KR_RESOURCESTRING(GestionSkin_RS_ElementIntrouvable, "Elément introuvable");

namespace {

constexpr uint32_t KDelaiMessageService = 5000;

}  // namespace

// Names sort by French rules whatever the machine's locale, so an accented letter falls beside its
// plain form instead of after z.
TComparerJeuxCouleurs::TComparerJeuxCouleurs() : FCollator(QLocale(QLocale::French, QLocale::France)) {
  FCollator.setCaseSensitivity(Qt::CaseSensitive);
}

int TComparerJeuxCouleurs::Compare(const TJeuxCouleurs& A, const TJeuxCouleurs& B) const {
  return FCollator.compare(A.Nom, B.Nom);
}

TypeModeService CrochetModeService = nullptr;

// A hook, when set, decides alone. Otherwise the registration test must come first, as the
// application instance is only asked for once there is one; with none registered the answer is
// false.
bool ApplicationEnModeService() {
  if (CrochetModeService != nullptr) return CrochetModeService();
  return TApplicationCorvane::InstanceEnregistree() && TApplicationCorvane::InstanceApplication().EstServiceNT();
}

// ---------------------------------------------------------------------------------------------

TGestionSkin::TGestionSkin(const QString& AFichierSkin, TMulticastEventsManager* AEvenements, bool AModeService)
    : TObjetInterfacable(true), FNomFichierSkin(AFichierSkin), FEvenements(AEvenements), FModeService(AModeService) {
  for (int i = 0; i < KNombreJeuxCouleursIntegres; ++i) FJeux.append(JeuCouleursIntegre(i));
  // From here on a position means a place in this sorted list, not the number given to
  // JeuCouleursIntegre. The stable sort keeps schemes whose names compare equal in their built-in
  // order.
  std::stable_sort(FJeux.begin(), FJeux.end(), TComparerJeuxCouleurs());
}

// FAbonne is set only after Demarrer has subscribed, so nothing is removed if creating the skin
// data threw before that. The events manager is used here again and must outlive this object.
TGestionSkin::~TGestionSkin() {
  if (FEvenements != nullptr && FAbonne)
    FEvenements->Event<TJeuCouleursFenetreChangeEvent>().Remove(this, &TGestionSkin::SurJeuCouleursFenetreChange);
}

// Until this call FNomFichierSkin holds a bare file name; afterwards it holds the full path, or
// nothing when there is no file to load. It is meant to run once, since a second call would put
// the directory in front of a full path.
void TGestionSkin::Demarrer() {
  const QString chemin = RepertoireExecutableApplication() + FNomFichierSkin;
  FNomFichierSkin.clear();
  // A directory of that name fails this test too and is announced as absent.
  if (QFileInfo(chemin).isFile())
    FNomFichierSkin = chemin;
  else
    AnnoncerSkinAbsent(chemin, QString());
  // Comes after the path is settled, because CreerSkinData reads it, and before the subscription,
  // because a colour event goes straight to skin 1.
  CreerSkinDatas();
  if (FEvenements != nullptr) {
    FEvenements->Event<TJeuCouleursFenetreChangeEvent>().Add(this, &TGestionSkin::SurJeuCouleursFenetreChange);
    FAbonne = true;
  }
}

// An empty reason means the file is absent, logged as a warning; any other text means it was
// refused, logged as an error. Without a journal the entry is dropped but the message still
// appears.
void TGestionSkin::AnnoncerSkinAbsent(const QString& AChemin, const QString& ARaison) {
  if (IPtr<IJournauxEvenements> journaux = GetJournauxEvenements()) {
    const bool refuse = !ARaison.isEmpty();
    journaux->AjouterEvenement(
        LoadResString(ConstJournalEvenements_RS_IdDivers),
        LoadResString(refuse ? I_JournalEvenements_RS_PrioriteErreur : I_JournalEvenements_RS_PrioriteWarning),
        LoadResString(GestionSkin_RS_TitreJournal),
        refuse ? Format(LoadResString(GestionSkin_RS_Refuse_SS), {AChemin, ARaison})
               : Format(LoadResString(GestionSkin_RS_Absent_S), {AChemin}),
        0);
  }
  // The user sees the same text in both cases; the path and the reason go only to the journal.
  const QString texte = LoadResString(GestionSkin_RS_SkinNonInstalle);
  if (FModeService)
    AfficherMessageAvecDelai(texte, QString(), KDelaiMessageService, GB_Information, BM_Ok);
  else
    AfficherMessage(true, texte, QString(), GB_Information, BM_Ok);
}

// Always gives back an object, with or without the file's contents. The file is read again at each
// call, so no two skin data share pictures loaded from it.
std::unique_ptr<TKrbsSkinData> TGestionSkin::CreerSkinData() {
  auto skin = std::make_unique<TKrbsSkinData>();
  if (!FNomFichierSkin.isEmpty()) {
    try {
      // A refusal leaves the skin as it was before the call, so the same object can still be
      // returned. Exceptions of other types pass through to the caller.
      ChargerFichierSkin(*skin, FNomFichierSkin);
    } catch (const ESkinInvalide& e) {
      // Refused whole: the program goes on unskinned, as without the file.
      const QString chemin = FNomFichierSkin;
      // Clearing the name stops later calls from trying the file again: when it is refused for
      // skin 0, skin 1 is created without it and the message is shown once. The copy above keeps
      // the path for the announcement.
      FNomFichierSkin.clear();
      AnnoncerSkinAbsent(chemin, e.Message());
    }
  }
  return skin;
}

// Takes ownership. A number equal to the count appends, a lower one replaces, and a higher one is
// refused so that the numbering has no gap: with one skin installed, 0 and 1 are accepted and 2
// throws.
void TGestionSkin::InstallerSkinData(std::unique_ptr<TKrbsSkinData> ASkinData, int ANumero) {
  if (ANumero < 0 || ANumero > NombreSkinDatas())
    throw EArgumentOutOfRangeException(LoadResString(GestionSkin_RS_HorsLimites));
  // This destroys the old skin data, so a pointer obtained earlier for this number must not be
  // used any more.
  if (ANumero < NombreSkinDatas()) FSkinDatas.erase(FSkinDatas.begin() + ANumero);
  EnregistrerImagesStandard(*ASkinData);
  ASkinData->SetSkinJeuxCouleurs(JeuxCouleursReference());
  FSkinDatas.insert(FSkinDatas.begin() + ANumero, std::move(ASkinData));
}

void TGestionSkin::RafraichirSkinDatas() {
  for (auto& skin : FSkinDatas) skin->RechargerImages();
}

// The result stays owned by this object. Growing the vector moves the owning pointers and not the
// skin data, so addresses already handed out hold until that number is replaced.
TKrbsSkinData* TGestionSkin::GetSkinData(int ANumero) {
  if (ANumero < 0 || ANumero >= NombreSkinDatas())
    throw EArgumentOutOfRangeException(LoadResString(GestionSkin_RS_HorsLimites));
  return FSkinDatas[static_cast<size_t>(ANumero)].get();
}

QWidget* TGestionSkin::CreerFicheSkinee(const TClasseFiche& AClasse, QWidget* AOwner, int ANumero) {
  QWidget* fiche = AClasse(AOwner);
  SkinnerFiche(fiche, ANumero);
  return fiche;
}

void TGestionSkin::CreerFicheApplicationSkinee(const TClasseFiche& AClasse, QWidget*& AFiche) {
  // The caller's variable is set before the skinning, so it already holds the form while its skin
  // is applied, or if GetSkinData throws.
  AFiche = AClasse(nullptr);
  // Skin 1 is the one whose colours follow the window colour event.
  SkinnerFiche(AFiche, 1);
}

// The number is checked first, so a bad one throws even for a form that cannot be skinned. Such a
// form is otherwise left as it is.
void TGestionSkin::SkinnerFiche(QWidget* AFiche, int ANumero) {
  TKrbsSkinData* skin = GetSkinData(ANumero);
  if (ISkinnable* s = TOutilSkinnable::Skinnable(AFiche)) s->SetKrSkinData(skin);
}

void TGestionSkin::CouleursMenu(TKrPopupMenu& AMenu, int ANumero) {
  const TKrbsSkinData* skin = GetSkinData(ANumero);
  if (skin == nullptr) return;
  AMenu.AppliquerCouleursSimples(skin->SkinJeuxCouleurs());
}

void TGestionSkin::CouleursMenuDegrade(TKrPopupMenu& AMenu, int ANumero) {
  const TKrbsSkinData* skin = GetSkinData(ANumero);
  if (skin == nullptr) return;
  const TJeuxCouleurs& jeu = skin->SkinJeuxCouleurs();
  AMenu.Degrade = true;
  // Both ends of the gradient come from TKrSkinPopupMenu, so this menu follows the same rule as
  // that class.
  TKrSkinPopupMenu::CouleursDegrade(jeu, AMenu.Color, AMenu.EndGradientColor);
  AMenu.BarWidth = 10;
  AMenu.BarColor = jeu.CouleurMoyen1;
  AMenu.SelectedColor = jeu.CouleurFoncee;
  AMenu.SelectedBorderColor = jeu.CouleurMoyen1;
  AMenu.SeparatorColor = jeu.CouleurFoncee;
}

TBitmap* TGestionSkin::GetImagePng(const QString& ANom, int ANumero) {
  const TKrbsSkinData* skin = GetSkinData(ANumero);
  return skin != nullptr ? skin->Image(ANom) : nullptr;
}

TJeuxCouleurs TGestionSkin::GetJeuCouleursSkin(int ANumero) { return GetSkinData(ANumero)->SkinJeuxCouleurs(); }

// Looks only among the schemes stored by key, not in FJeux. A window colour event changes skin 1
// without touching this table, so GetJeuCouleursSkin is the one that tells the colours in use.
TJeuxCouleurs TGestionSkin::GetJeuCouleurs(int ACle) {
  const auto i = FJeuxParCle.constFind(ACle);
  if (i == FJeuxParCle.constEnd()) throw EListError(LoadResString(GestionSkin_RS_ElementIntrouvable));
  return *i;
}

// The key doubles as a skin number: the scheme is remembered under it and applied to that skin.
void TGestionSkin::SetJeuCouleurs(int ACle, const TJeuxCouleurs& AJeu) {
  FJeuxParCle.insert(ACle, AJeu);
  GetSkinData(ACle)->SetSkinJeuxCouleurs(AJeu);
}

// Works on a fresh copy of the resource picture, which the caller then owns; the skin supplies the
// recolouring.
std::unique_ptr<TBitmap> TGestionSkin::GetBitmapRecolore(const QString& ANom, int ANumero, bool ASeulementCouleursDuJeu) {
  TKrbsSkinData* skin = GetSkinData(ANumero);
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->Assign(*ChargerImageRessource(TBitmap::ClasseGraphique, ANom));
  skin->RecolorerImages(*bitmap, JeuxCouleursReference(), ASeulementCouleursDuJeu);
  return bitmap;
}

// Each name serves twice, as the resource to load and as the name it is registered under, so a new
// entry needs a resource of the same name.
QStringList TGestionSkin::NomsImagesStandard() {
  return {QStringLiteral("CroixPourFermetureFenetre"),   QStringLiteral("MonsieurFiche"),
          QStringLiteral("OutilsPourBandeauTitre"),      QStringLiteral("PhotoPourBandeauTitre"),
          QStringLiteral("ContactPourBandeauTitre"),     QStringLiteral("PunaisePourBandeauTitre"),
          QStringLiteral("AssistantSaisieAppreciation"), QStringLiteral("PleinEcranPourBandeauTitre")};
}

void TGestionSkin::EnregistrerImagesStandard(TKrbsSkinData& ASkinData) {
  for (const QString& nom : NomsImagesStandard()) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->Assign(*ChargerImageRessource(TBitmap::ClasseGraphique, nom));
    ASkinData.AjouterImage(std::move(bitmap), nom, nullptr, false);
  }
}

QString TGestionSkin::NomJeuCouleurs(int APosition) {
  if (APosition < 0 || APosition >= FJeux.size()) return {};
  return FJeux.at(APosition).Nom;
}

// Case is ignored here, unlike in the sort, and the first match in sorted order wins. When nothing
// matches, AJeu is reset to a default scheme, so its previous content is lost.
bool TGestionSkin::TrouverJeuCouleurs(const QString& ANom, TJeuxCouleurs& AJeu) {
  for (const TJeuxCouleurs& jeu : FJeux) {
    if (jeu.Nom.compare(ANom, Qt::CaseInsensitive) == 0) {
      AJeu = jeu;
      return true;
    }
  }
  AJeu = TJeuxCouleurs{};
  return false;
}

TJeuxCouleurs TGestionSkin::JeuCouleursOuDefaut(int APosition) {
  // The fallback is the first built-in scheme, which the sort may have placed elsewhere than at
  // position 0 of FJeux.
  if (APosition < 0 || APosition >= FJeux.size()) return JeuCouleursIntegre(0);
  return FJeux.at(APosition);
}

void TGestionSkin::SurJeuCouleursFenetreChange(const TJeuxCouleurs& AJeu) { GetSkinData(1)->SetSkinJeuxCouleurs(AJeu); }

// ---------------------------------------------------------------------------------------------

void TGestionSkinBramis::CreerSkinDatas() {
  // Going upwards matters: InstallerSkinData takes a number no higher than the count, so 1 can
  // only be installed after 0.
  for (int numero = 0; numero <= 1; ++numero) {
    std::unique_ptr<TKrbsSkinData> skin = CreerSkinData();
    // Done before installing, because the move gives the object away. The pictures added here
    // therefore come after those of the file and before the standard ones.
    PersonnaliserSkinData(*skin, numero);
    InstallerSkinData(std::move(skin), numero);
  }
}

TGestionSkinRelais::TGestionSkinRelais(const QString& AFichierSkin, TMulticastEventsManager* AEvenements, bool AModeService)
    : TGestionSkinBramis(AFichierSkin, AEvenements, AModeService) {
  // Started from this constructor because virtual calls made while a base is being constructed do
  // not reach this class's own PersonnaliserSkinData.
  Demarrer();
}

// Any number other than 0 or 1 gives an empty list, so PersonnaliserSkinData then adds nothing.
QStringList TGestionSkinRelais::NomsImagesSkinData(int ANumero) {
  if (ANumero == 0)
    return {QStringLiteral("+AjoutItem"),   QStringLiteral("+RetraitItem"),          QStringLiteral("BtnVide"),
            QStringLiteral("Btn3Points"),   QStringLiteral("ModifEnMultiSelection"), QStringLiteral("FlecheVersLeHautPourListe"),
            QStringLiteral("FlecheVersLeBasPourListe"), QStringLiteral("crayon"),     QStringLiteral("DeployerDetailLigne"),
            QStringLiteral("TriCurseur"),   QStringLiteral("SystemeListe"),          QStringLiteral("SystemeParametres")};
  if (ANumero == 1)
    return {QStringLiteral("+AjoutItem"),
            QStringLiteral("+RetraitItem"),
            QStringLiteral("BtnVide"),
            QStringLiteral("Btn3Points"),
            QStringLiteral("ModifEnMultiSelection"),
            QStringLiteral("TriCurseur"),
            QStringLiteral("FlecheVersLeHautPourListe"),
            QStringLiteral("FlecheVersLeBasPourListe"),
            QStringLiteral("AgrandissementFicheCours"),
            QStringLiteral("crayon"),
            QStringLiteral("DeployerDetailLigne"),
            QStringLiteral("Impportrait1Qel"),
            QStringLiteral("Impportrait2QelHorizontal"),
            QStringLiteral("Impportrait2QelVertical"),
            QStringLiteral("Impportrait3QelHorizontal"),
            QStringLiteral("Impportrait3QelVertical"),
            QStringLiteral("Impportrait4Qel"),
            QStringLiteral("Impportrait6QelHorizontal"),
            QStringLiteral("Impportrait6QelVertical"),
            QStringLiteral("ImpPaysage1Qel"),
            QStringLiteral("ImpPaysage2QelHorizontal"),
            QStringLiteral("ImpPaysage2QelVertical"),
            QStringLiteral("ImpPaysage3QelHorizontal"),
            QStringLiteral("ImpPaysage3QelVertical"),
            QStringLiteral("ImpPaysage4Qel"),
            QStringLiteral("ImpPaysage6QelHorizontal"),
            QStringLiteral("ImpPaysage6QelVertical"),
            QStringLiteral("DeployerPourListe"),
            QStringLiteral("choixFamille")};
  return {};
}

void TGestionSkinRelais::PersonnaliserSkinData(TKrbsSkinData& ASkinData, int ANumero) {
  for (const QString& nom : NomsImagesSkinData(ANumero)) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->Assign(*ChargerImageRessource(TBitmap::ClasseGraphique, nom));
    ASkinData.AjouterImage(std::move(bitmap), nom, nullptr, false);
  }
}
