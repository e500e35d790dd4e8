#pragma once
// A printable of our own: the lines of the connection log (time, address, event), one block
// per line under a title, a page-number rectangle reserved on each page, one document per day
// (a new day starts a new page).

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include "printing/Rapport.h"

KR_RESOURCESTRING(ImprimableLignesJournal_RS_Titre, "Journal des connexions");

struct TLigneJournal {
  QDateTime Heure;
  QString Adresse;
  QString Evenement;
};

// The lines to print, in order.
class TSourceLignesJournal : public TSourceImprimable {
 public:
  explicit TSourceLignesJournal(QList<TLigneJournal> lignes) : Lignes(std::move(lignes)) {}
  QList<TLigneJournal> Lignes;
};

class TImprimableLignesJournal : public TImprimable {
 public:
  explicit TImprimableLignesJournal(TRapport* rapport);

  bool ImprimerBloc(TBlocImpression& bloc, bool pageVierge) override;
  void TailleProchainBloc(bool pageVierge, bool modeRenvois, TypeOptionsBloc& options, QSize& taille) override;
  void Reinitialiser() override;
  void BlocSuivant() override;
  bool EstTermine() override;
  void ImprimerEnTetePage(TBlocImpression& bloc, QPoint& origine, QSize& taille) override;
  bool NouveauDocument(int numeroPage, QString& nom) override;

 private:
  [[nodiscard]] const QList<TLigneJournal>* Lignes() const;
  [[nodiscard]] QString JourCourant() const;

  int FIndice = 0;
  QString FJourPagePrecedente;
  QMap<int, QString> FJourDesPages;  // page number -> day of its lines
};
