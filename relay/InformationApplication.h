#pragma once
// The application's identity published as IInformationApplication (and, for the relay's
// product, IInformationApplicationVR): kind, version, names, year, product and component
// codes, language code and a second classifying byte.
//
// TInformationApplication is the generic form (kind 9, language code from the distribution
// country); TInformationApplicationVR is the relay's product, version 21.0.0.15 "VELIMAR",
// year "2011", whose formatted versions are its product titles.
//
// Frees itself when its last reference goes; the application object registers it first of
// all its services and removes it at shut-down. Immutable once built.

#include <QString>
#include <cstdint>

#include "foundation/kernel/ObjetInterfacable.h"
#include "foundation/kernel/Version.h"
#include "relay/I_InformationApplicationVR.h"

class TInformationApplication : public TObjetInterfacable, public virtual IInformationApplication {
 public:
  TInformationApplication(const QString& produit, const TypeVersion& version);
  KR_INTERFACES(TObjetInterfacable, IInformationApplication)

  // The version written for display: when it carries an application name, that name and a
  // blank, then the complement and a blank when the complement is not empty; then its first
  // `nbNumeros` numbers joined by ".".
  [[nodiscard]] virtual QString FormaterVersion(const TypeVersion& version, int nbNumeros,
                                                const QString& complement);

  // IInformationApplication
  int GetGenre() override { return FGenre; }
  TypeVersion GetVersion() override { return FVersion; }
  QString GetNom() override { return FNom; }
  QString GetNomAffichage() override { return FNomAffiche; }
  QString GetNomEtAnnee() override { return FNomAvecAnnee; }
  void GetVersionFormatee(const TypeVersion& version, int nombreNumeros, QString& texte,
                          const QString& suffixe) override {
    texte = FormaterVersion(version, nombreNumeros, suffixe);
  }
  QString GetProduit() override { return FProduit; }
  QString GetComposant() override { return FComposant; }
  // The year as a number (0 when the year text is not one).
  int GetAnnee() override { return FAnnee.toInt(); }
  QString GetCodeLangue() override { return FCodeLangue; }
  int GetNiveau() override { return FOctetFinal; }

  [[nodiscard]] const QString& Annee() const { return FAnnee; }

 protected:
  uint8_t FGenre = 9;
  TypeVersion FVersion;
  QString FNom;
  QString FNomAffiche;
  QString FNomAvecAnnee;
  QString FAnnee;
  QString FProduit;
  QString FComposant;
  QString FCodeLangue;
  uint8_t FOctetFinal = 0;
};

// The relay's own version (the one TInformationApplicationVR reports), known without any
// application object.
[[nodiscard]] TypeVersion VersionRelaisVR();

class TInformationApplicationVR : public TInformationApplication, public virtual IInformationApplicationVR {
 public:
  // The relay passes "VELIMAR", "RELAIS", " Relais VELIMAR" (with its leading blank) and 3.
  TInformationApplicationVR(const QString& nom, const QString& composant, const QString& nomAffiche,
                            uint8_t genre);
  KR_INTERFACES(TInformationApplication, IInformationApplicationVR)

  // The product's title: TitreProduit with the relay's name left out, no edition code, and
  // `nbNumeros` numbers; the complement is not used.
  QString FormaterVersion(const TypeVersion& version, int nbNumeros, const QString& complement) override;

  // A version whose first number is 8 or less: the name, a blank and its first `nbNumeros` numbers
  // (at least one). Otherwise the display name (avecRelais) or the name, " LORKA " when
  // avecEdition, a blank and the version's year, then, for more than one number, " - " and
  // the kept numbers from the second one on: 21.0.0.15 with (true, 4, false) gives
  // " Relais VELIMAR 2011 - 0.0.15". 0 numbers counts as 1.
  QString TitreProduit(const TypeVersion& version, bool avecRelais, int nbNumeros, bool avecEdition) override;
  QString TitreProduitCourant(bool avecRelais, int nbNumeros, bool avecEdition) override;
  // "2011" for a first number of 21; otherwise the first number plus 1998.
  QString AnneeVersion(const TypeVersion& version) override;
};
