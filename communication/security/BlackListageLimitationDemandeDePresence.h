#pragma once
// The limiter of the presence requests a server answers on the local network. It counts the
// requests of the current clock second; when a second brings more than the allowed number, it
// stops answering for a delay and records the moment in a short table of saturation events
// (the 20 most recent), which the connection log and the security screens show.
//
// Time comes from the program's clock (Maintenant). Main thread only.
//
// Ownership: owned by the server's UDP transport; owns its event table.

#include <QString>
#include <cstdint>
#include <memory>

#include "foundation/kernel/ResourceStrings.h"
#include "foundation/time/KrDateTime.h"
#include "objectmodel/tables/XiType.h"

KR_RESOURCESTRING(BlackListageLimitationDemandeDePresence_RS_TitreSaturation,
                  "Saturation du serveur sur le réseau local");

struct TypeEvenementLimitationDemandeDePresence {
  TDateTime HeureEvenement = 0;  // local time: the moment a limitation began
};

// The saturation events; a unique index on the moment, most recent first.
class TXiEvenementLimitationDemandeDePresence : public XiType::TXi<TypeEvenementLimitationDemandeDePresence> {
 public:
  TXiEvenementLimitationDemandeDePresence();

  XiType::TIndexComparaison<TypeEvenementLimitationDemandeDePresence>* IndexHeure = nullptr;  // owned by the table
};

class TClassLimitationDemandeDePresence {
 public:
  static constexpr uint32_t NombreEvenementsMaximum = 20;

  TClassLimitationDemandeDePresence();
  TClassLimitationDemandeDePresence(const TClassLimitationDemandeDePresence&) = delete;
  TClassLimitationDemandeDePresence& operator=(const TClassLimitationDemandeDePresence&) = delete;

  // Whether this presence request may be answered; called once per received request.
  [[nodiscard]] bool AutoriserSignalerPresence();

  // The events, most recent first, each as its date and time followed by ";"; empty when none.
  void ProduireChainePourAffichageEvenementLimitationDemandeDePresence(QString& aChaine);
  // The events as an HTML table, most recent first; empty when none.
  void ProduireChainePourAffichageHTMLEvenementLimitationDemandeDePresence(QString& aChaine);

  [[nodiscard]] uint32_t NombreSignalerPresenceParSecondeMaximum() const {
    return FNombreSignalerPresenceParSecondeMaximum;
  }
  void SetNombreSignalerPresenceParSecondeMaximum(uint32_t aValeur) {
    FNombreSignalerPresenceParSecondeMaximum = aValeur;
  }
  [[nodiscard]] uint32_t DelaiLimitationPourLesDemandesDePresenceEnSecondes() const {
    return FDelaiLimitationPourLesDemandesDePresenceEnSecondes;
  }
  void SetDelaiLimitationPourLesDemandesDePresenceEnSecondes(uint32_t aValeur) {
    FDelaiLimitationPourLesDemandesDePresenceEnSecondes = aValeur;
  }
  [[nodiscard]] bool SignalerPresenceEnLimitation() const { return FSignalerPresenceEnLimitation; }
  [[nodiscard]] TXiEvenementLimitationDemandeDePresence& TableEvenements() {
    return *FTableEvenementLimitationDemandeDePresence;
  }

 private:
  uint32_t FNombreSignalerPresenceParSecondeMaximum = 5;
  uint32_t FDelaiLimitationPourLesDemandesDePresenceEnSecondes = 10;
  uint32_t FNombreSignalerPresenceDansSecondeCourante = 0;
  uint16_t FSecondeCourantePourSignalerPresence = 0;
  bool FSignalerPresenceEnLimitation = false;
  TDateTime FDateSortieLimitationSignalerPresence = 0;
  std::unique_ptr<TXiEvenementLimitationDemandeDePresence> FTableEvenementLimitationDemandeDePresence;
};

// A date and time as the user's formats show them: the date (short format), the time (long
// format, without the time zone).
[[nodiscard]] QString TexteDateUtilisateur(TDateTime aDate);
[[nodiscard]] QString TexteHeureUtilisateur(TDateTime aDate);
// And back: the time of day of a TexteHeureUtilisateur text (as a TDateTime of day 0), and the
// date and time of a TexteDateUtilisateur + " " + TexteHeureUtilisateur text; false (value
// unchanged) for a text that does not read.
[[nodiscard]] bool LireHeureUtilisateur(const QString& aTexte, TDateTime& aHeure);
[[nodiscard]] bool LireDateHeureUtilisateur(const QString& aTexte, TDateTime& aDateHeure);
