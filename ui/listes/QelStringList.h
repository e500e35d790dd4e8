#pragma once
// The list control the screens use: the grid engine with named columns. Each column has a name,
// a width, a title hint and its own drawing and edit procedures; the screens build the columns
// once and then refer to them by name or number (from 1, in order of addition). The columns
// stand in a display order (display position p is grid column p - 1; the user may change it by
// moving columns) and in a second order kept in step with it. Title cells may be merged across
// the neighbouring columns of a title group.

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/kernel/AssociationTriee.h"
#include "ui/listes/ListeCha.h"
#include "ui/listes/QelAbstractList.h"

class TQelStringList;

KR_RESOURCESTRING(QelStringList_RS_ColonneSansNom, "ATTENTION : impossible de gérer une colonne nommée '' ");
KR_RESOURCESTRING(QelStringList_RS_ColonneExistante, "ATTENTION : la colonne nommée '%s' existe déjà ");

using TQelDrawCellProc = void (*)(TQelCustomAbstractList* Sender, int Col, int Row, QRect& Rect,
                                  TListQelDrawState State);
using TQelDrawCellProcObj =
    std::function<void(TQelCustomAbstractList* Sender, int Col, int Row, QRect& Rect, TListQelDrawState State)>;
using TQelEditCellProc = void (*)(TQelCustomAbstractList* Sender, int Col, int Row, int& ToucheFinale,
                                  bool& ContinuerEdition);
using TQelEditCellProcObj =
    std::function<void(TQelCustomAbstractList* Sender, int Col, int Row, int& ToucheFinale, bool& ContinuerEdition)>;

// A named column. Not copyable: the list keeps references to it.
class TInfoColonne {
 public:
  TInfoColonne(QString ANom, QString AHint, int ALargeur);
  TInfoColonne(QString ANom, QString AHint, int ALargeurMM, int ALargeur);
  TInfoColonne(const TInfoColonne&) = delete;
  TInfoColonne& operator=(const TInfoColonne&) = delete;
  virtual ~TInfoColonne() = default;

  TQelStringList* QelStringList = nullptr;  // the list the column belongs to (set when added)
  QString FDefaultHintCelluleTitre;
  QString Nom;
  int Largeur = 0;
  int LargeurMM = 0;  // tenths of a millimetre for printing, 0 = none
  int Numero = 0;
  bool Autorisee = true;
  bool Editable = true;

  [[nodiscard]] virtual QString HintCelluleTitre() const { return FDefaultHintCelluleTitre; }
  virtual void DessinerCellule(int ACol, int ARow, TListQelDrawState AState, QRect& ARect);
  virtual void DessinerCelluleTitre(int ACol, int ARow, TListQelDrawState AState, QRect& ARect);
  virtual void DessinerCelluleCreation(int ACol, int ARow, TListQelDrawState AState, QRect& ARect);
  virtual void AppliquerProcedureEdition(int ACol, int ARow, bool& AContinuerEdition, int& AToucheFinale);
  [[nodiscard]] virtual bool EditableAvecProcedureEdition() const { return Editable; }
};

// A column drawn and edited by procedures: for each operation a plain procedure and a method
// form; setting one form clears the other; the plain one is called when both are set.
// (A lambda without capture converts to both forms: pass it with a unary + or as a
// std::function.)
class TInfoColonneCallbacks : public TInfoColonne {
 public:
  using TInfoColonne::TInfoColonne;

  TQelDrawCellProc ProcedureDrawCellTitre = nullptr;
  TQelDrawCellProc ProcedureDrawCellCreation = nullptr;
  TQelDrawCellProc ProcedureDrawCell = nullptr;
  TQelEditCellProc ProcedureEdition = nullptr;
  TQelDrawCellProcObj ProcedureDrawCellTitreObj;
  TQelDrawCellProcObj ProcedureDrawCellCreationObj;
  TQelDrawCellProcObj ProcedureDrawCellObj;
  TQelEditCellProcObj ProcedureEditionObj;

  void SetDrawCell(TQelDrawCellProc AProc);
  void SetDrawCell(TQelDrawCellProcObj AProc);
  void SetDrawCellTitre(TQelDrawCellProc AProc);
  void SetDrawCellTitre(TQelDrawCellProcObj AProc);
  void SetDrawCellCreation(TQelDrawCellProc AProc);
  void SetDrawCellCreation(TQelDrawCellProcObj AProc);
  void SetDrawCellEdition(TQelEditCellProc AProc);
  void SetDrawCellEdition(TQelEditCellProcObj AProc);

  [[nodiscard]] bool AvecProcedureEdition() const { return ProcedureEdition || ProcedureEditionObj; }
  void DessinerCellule(int ACol, int ARow, TListQelDrawState AState, QRect& ARect) override;
  void DessinerCelluleTitre(int ACol, int ARow, TListQelDrawState AState, QRect& ARect) override;
  void DessinerCelluleCreation(int ACol, int ARow, TListQelDrawState AState, QRect& ARect) override;
  void AppliquerProcedureEdition(int ACol, int ARow, bool& AContinuerEdition, int& AToucheFinale) override;
  [[nodiscard]] bool EditableAvecProcedureEdition() const override { return Editable && AvecProcedureEdition(); }

 private:
  void Dessiner(TQelDrawCellProc AProc, const TQelDrawCellProcObj& AObj, int ACol, int ARow, QRect& ARect,
                TListQelDrawState AState);
};

class TQelStringList : public TQelDrawAbstractList {
 public:
  explicit TQelStringList(QWidget* AOwner = nullptr);
  ~TQelStringList() override;

  // --- columns (numbers from 1, display positions from 1)
  int AjouterColonne(const QString& ANom, int ALargeur, const QString& AHint, TQelEditCellProc AProcEdition = nullptr,
                     TQelDrawCellProc AProcDrawCell = nullptr, TQelDrawCellProc AProcDrawCellCreation = nullptr,
                     TQelDrawCellProc AProcDrawCellTitre = nullptr);
  // A new column with all eight procedures set; an empty or already used name is reported by a
  // message box and the column is created all the same. The caller owns it until it is added.
  [[nodiscard]] std::unique_ptr<TInfoColonneCallbacks> CreerColonne(
      const QString& ANom, int ALargeur, const QString& AHint, TQelEditCellProc AProcEdition,
      TQelDrawCellProc AProcDrawCell, TQelDrawCellProc AProcDrawCellCreation, TQelDrawCellProc AProcDrawCellTitre,
      TQelEditCellProcObj AProcEditionObj = {}, TQelDrawCellProcObj AProcDrawCellObj = {},
      TQelDrawCellProcObj AProcDrawCellCreationObj = {}, TQelDrawCellProcObj AProcDrawCellTitreObj = {});
  // Adds the column (the list takes it) at the end of both orders; its number.
  virtual int AjouterInfoColonne(std::unique_ptr<TInfoColonne> AColonne);
  // Frees every column; ColCount is left as it was.
  void SupprimerColonnes();

  [[nodiscard]] int NombreColonnes() const { return static_cast<int>(FColonnes.size()); }
  [[nodiscard]] TInfoColonne* Colonne(int n) const;
  [[nodiscard]] QString NomColonne(int n) const;
  [[nodiscard]] int NumeroColonneParNom(const QString& ANom) const;
  [[nodiscard]] int NumeroColonneAffichee(int p) const;
  [[nodiscard]] int NumeroColonneOrdre(int p) const;
  [[nodiscard]] QString NomColonneAffichee(int p) const;
  [[nodiscard]] int PositionOrdreColonne(int n) const;
  [[nodiscard]] int PositionAffichageColonne(int n) const;
  [[nodiscard]] bool ColonneAffichee(int n) const;
  // The creation order (column numbers in order of addition).
  [[nodiscard]] const std::vector<int>& OrdreCreation() const { return FOrdreCreation; }

  [[nodiscard]] int LargeurColonne(int n) const;
  void SetLargeurColonne(int n, int W);
  [[nodiscard]] int LargeurColonneParNom(const QString& ANom) const;
  void SetLargeurColonneParNom(const QString& ANom, int W);

  // Moves column n to position p of the second order, and in the display order beside its
  // nearest displayed neighbour; then rebuilds the grid columns.
  void DeplacerColonneOrdre(int n, int p);
  void ReconstruireColonnes();

  [[nodiscard]] QString NomColonneSousAbscisse(int X) const;
  [[nodiscard]] int AbscisseColonne(const QString& ANom) const;

  // --- title groups and hints
  void DefinirGroupeTitre(const QString& ANom, int AGroupe, int ALigneTitre);
  int EtendreCelluleTitre(const QString& ANom, int APosition, int ALigneTitre, QRect& ARect) const;
  [[nodiscard]] bool AvecBulleTitre(int p) const;
  [[nodiscard]] QString BulleCelluleTitre(int ACol, int ARow);

  // The cursor numbers over title cells: the one shown over a title with a hint, and the one
  // saved when it replaced the control's.
  int HintCursor = 2;
  Qt::CursorShape NormalCursor = Qt::ArrowCursor;

  void AppliquerEditionColonne(TInfoColonne* AColonne, int ACol, int ARow, bool& AContinuerEdition,
                               int& AToucheFinale);
  void ColonneDeplacee(int AFrom, int ATo) override;
  // The editing runs over the columns' edit procedures (QelStringListEdition.cpp).
  void EditionCreation(const TListCoord& ACell) override;
  void EditionModification(const TListCoord& ACell) override;
  [[nodiscard]] QString TexteBulleTitre(int ACol, int ARow) override { return BulleCelluleTitre(ACol, ARow); }
  void SurvolTitre(bool ADessus) override;
  void DessinerCelluleListe(int ACol, int ARow, QRect& ARect, TListQelDrawState AState) override;
  void LargeursColonnesChangees() override;

 private:
  [[nodiscard]] TInfoColonne* ColonneDe(const TypeMaillon* AMaillon) const {
    return AMaillon ? static_cast<TInfoColonne*>(AMaillon->Donnee) : nullptr;
  }
  [[nodiscard]] TInfoColonne* ColonneAPosition(int p) const;
  [[nodiscard]] uint32_t Groupe(int ALigneTitre, const QString& ANom) const;
  void DessinerColonne(TInfoColonne* AColonne, int ACol, int ARow, QRect& ARect, TListQelDrawState AState);

  std::vector<std::unique_ptr<TInfoColonne>> FColonnes;
  TypeListeChainee* FOrdreAffichage = nullptr;
  TypeListeChainee* FOrdreSecond = nullptr;
  std::vector<TypeMaillon*> FMaillonsAffichage;
  std::vector<TypeMaillon*> FMaillonsSecond;
  std::vector<int> FOrdreCreation;
  bool FSynchroSuspendue = false;
  bool FCurseurBulle = false;
  std::unique_ptr<TAssociationStringCardinal> FGroupes;
};
