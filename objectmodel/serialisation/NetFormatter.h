#pragma once
// The network formatter: the binary formatter every base-file formatter derives from, over the
// stream of a base file (INetFichier) or of another formatter, and the lists of formatter
// classes that recognise which class reads a given file and which one writes it.
//
// A formatter class is described by a TClasseNetFormatter (ClasseNetFormatter<F>()); F
// supplies the class operations as statics: Encodage (UTF-8 in TNetFormatter), Accepte (false),
// SousVersionFormat (0) and VersionFormat (no default: every concrete class states its own).
//
// Ownership: a network formatter never owns its stream; it keeps the base file it was created
// over (counted).

#include <QString>
#include <QStringConverter>
#include <cstdint>
#include <vector>

#include "foundation/kernel/Version.h"
#include "foundation/kernel/IResultat.h"
#include "objectmodel/serialisation/BinaryFormatter.h"

class TCustomNetDonnee;
class TCommandeModification;
class TFichierReseau;

// The base file a network formatter works over (the base files implement it).
class INetFichier : public virtual IInterface {
 public:
  KR_INTERFACE("{E2B409D3-A164-46DF-B870-4404828C12E3}");
  // The file's extension (".profils").
  [[nodiscard]] virtual QString GetExtension() = 0;
  [[nodiscard]] virtual QString GetNomComplet() = 0;
  // The open network file, null when closed.
  [[nodiscard]] virtual TFichierReseau* GetFichierReseau() = 0;
};

class INetFormatter : public virtual IFormatter {
 public:
  KR_INTERFACE("{C7CE68D5-9BC1-43B9-AD49-890A4CF81D71}");
  virtual void LireEnteteFichier(IPtr<IResultat>& resultat) = 0;
  virtual bool DonneeSuivante() = 0;
  // The data read belongs to its base.
  virtual void LireNetDonnee(TCustomNetDonnee*& donnee, IPtr<IResultat>& resultat) = 0;
  virtual bool CommandeSuivante() = 0;
  // The command read belongs to the caller.
  virtual void LireCommande(TCommandeModification*& commande, IPtr<IResultat>& resultat) = 0;
  virtual void EcrireEnteteFichier(IPtr<IResultat>& resultat) = 0;
  virtual void EcrireNetDonnee(TCustomNetDonnee* donnee, IPtr<IResultat>& resultat) = 0;
  virtual void EcrireCommande(TCommandeModification* commande, IPtr<IResultat>& resultat) = 0;
};

class INetTranslateurNomNetDonnee : public virtual IInterface {
 public:
  KR_INTERFACE("{AB69B256-2F5A-4B71-80F4-A321DA8A1CF4}");
  [[nodiscard]] virtual QString TraduireNom(const QString& nom) = 0;
};

class TNetFormatter : public TBinaryFormatter,
                      public virtual INetFormatter,
                      public virtual INetTranslateurNomNetDonnee {
 public:
  // Over the base file's open network file, whose formatter receives `encodage`.
  TNetFormatter(INetFichier* fichier, QStringConverter::Encoding encodage);
  // On the same stream and with the same encoding as `formatter`.
  explicit TNetFormatter(IFormatter* formatter);
  KR_INTERFACES(TBinaryFormatter, INetFormatter, INetTranslateurNomNetDonnee)
  QString NomClasse() const override { return QStringLiteral("TNetFormatter"); }

  // Nothing here (the base formatters read and write the blocks).
  void LireEnteteFichier(IPtr<IResultat>& resultat) override { resultat = nullptr; }
  bool DonneeSuivante() override { return false; }
  void LireNetDonnee(TCustomNetDonnee*& donnee, IPtr<IResultat>& resultat) override;
  bool CommandeSuivante() override { return false; }
  void LireCommande(TCommandeModification*& commande, IPtr<IResultat>& resultat) override;
  void EcrireEnteteFichier(IPtr<IResultat>& resultat) override { resultat = nullptr; }
  void EcrireNetDonnee(TCustomNetDonnee*, IPtr<IResultat>& resultat) override { resultat = nullptr; }
  void EcrireCommande(TCommandeModification*, IPtr<IResultat>& resultat) override { resultat = nullptr; }
  // The name unchanged.
  QString TraduireNom(const QString& nom) override { return nom; }

  // 1 when the file's version was read, -1 otherwise.
  virtual int LireVersion(TypeVersion& version, int& versionFormat) = 0;

  [[nodiscard]] const IPtr<INetFichier>& Fichier() const { return FFichier; }

  static QStringConverter::Encoding Encodage() { return QStringConverter::Utf8; }
  static bool Accepte(uint16_t /*signature*/, const QString& /*extension*/, IFormatter* /*formatter*/) {
    return false;
  }
  static int SousVersionFormat() { return 0; }

 private:
  IPtr<INetFichier> FFichier;
};

// A network formatter class.
class TClasseNetFormatter {
 public:
  virtual ~TClasseNetFormatter() = default;
  [[nodiscard]] virtual QString Nom() const = 0;
  [[nodiscard]] virtual QStringConverter::Encoding Encodage() const = 0;
  [[nodiscard]] virtual bool Accepte(uint16_t signature, const QString& extension, IFormatter* formatter) const = 0;
  [[nodiscard]] virtual int SousVersionFormat() const = 0;
  [[nodiscard]] virtual int VersionFormat() const = 0;
  [[nodiscard]] virtual IPtr<TNetFormatter> Creer(INetFichier* fichier) const = 0;
  [[nodiscard]] virtual IPtr<TNetFormatter> Creer(IFormatter* formatter) const = 0;
};

template <class F>
class TClasseNetFormatterDe final : public TClasseNetFormatter {
  // Formatters are owned objects: ended at once, the formatter goes with its last reference
  // (without it, the references handed out would never free it, nor the file it keeps).
  static IPtr<TNetFormatter> Tenu(F* formatter) {
    IPtr<TNetFormatter> r(formatter);
    formatter->Free();
    return r;
  }

 public:
  explicit TClasseNetFormatterDe(const char* nom) : FNom(nom) {}
  QString Nom() const override { return QString::fromLatin1(FNom); }
  QStringConverter::Encoding Encodage() const override { return F::Encodage(); }
  bool Accepte(uint16_t signature, const QString& extension, IFormatter* formatter) const override {
    return F::Accepte(signature, extension, formatter);
  }
  int SousVersionFormat() const override { return F::SousVersionFormat(); }
  int VersionFormat() const override { return F::VersionFormat(); }
  IPtr<TNetFormatter> Creer(INetFichier* fichier) const override { return Tenu(::Creer<F>(fichier, F::Encodage())); }
  IPtr<TNetFormatter> Creer(IFormatter* formatter) const override { return Tenu(::Creer<F>(formatter)); }

 private:
  const char* FNom;
};

// The one descriptor of the formatter class F.
#define KR_CLASSE_NET_FORMATTER(F)                            \
  static const TClasseNetFormatter& ClasseNet() {             \
    static const TClasseNetFormatterDe<F> c(#F);             \
    return c;                                                 \
  }

class IListeNetFormatterClass : public virtual IInterface {
 public:
  KR_INTERFACE("{2010B855-F1C3-4C45-8AEF-4FFC27F847D0}");
  [[nodiscard]] virtual const TClasseNetFormatter* ClasseEcriture() = 0;
  // ClassePourFormatter with the file's formatter and its name.
  [[nodiscard]] virtual const TClasseNetFormatter* ClassePourFichier(INetFichier* fichier) = 0;
  // The first reading class that accepts the stream's signature (its first two bytes, 0 for a
  // stream of 0 or 1 byte) and the name; null when none.
  [[nodiscard]] virtual const TClasseNetFormatter* ClassePourFormatter(IFormatter* formatter,
                                                                       const QString& nomOuExtension) = 0;
  // -3 missing file, -2 unreadable, else as LireVersionFormatter.
  virtual int LireVersionFichier(const QString& nomFichier, const TClasseNetFormatter*& classe,
                                 int& versionFormat, TypeVersion& version) = 0;
  // -1 when no class accepts; else the chosen class's LireVersion (1 read, -1 not).
  virtual int LireVersionFormatter(IFormatter* formatter, const QString& extension, int& versionFormat,
                                   TypeVersion& version, const TClasseNetFormatter*& classe) = 0;
};

class TListeNetFormatterClass : public TObjetInterfacable, public virtual IListeNetFormatterClass {
 public:
  TListeNetFormatterClass() : TObjetInterfacable(true) {}
  KR_INTERFACES(TObjetInterfacable, IListeNetFormatterClass)

  const TClasseNetFormatter* ClasseEcriture() override;
  const TClasseNetFormatter* ClassePourFichier(INetFichier* fichier) override;
  const TClasseNetFormatter* ClassePourFormatter(IFormatter* formatter, const QString& nomOuExtension) override;
  int LireVersionFichier(const QString& nomFichier, const TClasseNetFormatter*& classe, int& versionFormat,
                         TypeVersion& version) override;
  int LireVersionFormatter(IFormatter* formatter, const QString& extension, int& versionFormat,
                           TypeVersion& version, const TClasseNetFormatter*& classe) override;

 protected:
  // Sets the writing class and the reading classes in the order they are tried (called once,
  // before the first use).
  virtual void Remplir(const TClasseNetFormatter*& ecriture, std::vector<const TClasseNetFormatter*>& lecture) = 0;

 private:
  void Preparer();
  bool FRempli = false;
  const TClasseNetFormatter* FClasseEcriture = nullptr;
  std::vector<const TClasseNetFormatter*> FClassesLecture;
};
