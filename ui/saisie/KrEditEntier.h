#pragma once
// The integer edit: a right-aligned edit that holds a 32-bit value, optionally bounded, and lets
// through only the characters that keep its text a number within the bounds' length.

#include <QLineEdit>
#include <cstdint>

class TKrEditEntier : public QLineEdit {
 public:
  explicit TKrEditEntier(QWidget* AParent = nullptr);
  Q_DISABLE_COPY_MOVE(TKrEditEntier)

  [[nodiscard]] int32_t Valeur() const { return FValeur; }
  // Value := n, the text shows it.
  void SetValeur(int32_t AValeur);
  [[nodiscard]] int32_t Minimum() const { return FMinimum; }
  [[nodiscard]] int32_t Maximum() const { return FMaximum; }
  [[nodiscard]] bool NegatifsAutorises() const { return FNegatifs; }
  // Bounded when minimum != maximum; a bounded range from 0 or above forbids negatives.
  void SetBornes(bool ANegatifs, int32_t AMinimum, int32_t AMaximum);
  [[nodiscard]] bool Borne() const { return FMinimum != FMaximum; }
  [[nodiscard]] bool VideVautZero() const { return FVideVautZero; }
  void SetVideVautZero(bool AVideVautZero) { FVideVautZero = AVideVautZero; }

  // A non-empty text replaces the undefined text ("XXX"); value := 0; the undefined text shows.
  void AfficherIndefini(const QString& ATexte = QString());
  [[nodiscard]] QString TexteIndefini() const { return FTexteIndefini; }
  // The text is the undefined text (case ignored).
  [[nodiscard]] bool EstIndefini() const;
  // Not bounded, or minimum <= value <= maximum.
  [[nodiscard]] bool DansLesBornes() const;
  [[nodiscard]] bool EstVide() const { return text().isEmpty(); }

  // Whether the character may be typed over the current selection (Backspace always may).
  [[nodiscard]] bool CaractereAccepte(QChar ACaractere) const;
  // Whether the text fits the bounds' length (always true when not bounded or not a number).
  [[nodiscard]] bool LongueurValide(const QString& ATexte) const;

 protected:
  void keyPressEvent(QKeyEvent* AEvent) override;
  void focusOutEvent(QFocusEvent* AEvent) override;

 private:
  void TexteModifie(const QString& ATexte);
  void Ecrire(const QString& ATexte);

  int32_t FValeur = 0;
  int32_t FMinimum = 0;
  int32_t FMaximum = 0;
  bool FNegatifs = true;
  bool FVideVautZero = true;
  QString FTexteIndefini = QStringLiteral("XXX");
  bool FEcritureProgramme = false;  // set while the program writes the text
};
