#pragma once
// Indented trace text of objects.
//
// TCustomTraceur writes trace lines (plain lines, "name = value" attributes, paragraphs that
// open a nested block) to a stream it owns, UTF-8 with a byte-order mark at the head of an
// empty stream, optionally numbered and time-stamped, and answers each line it writes so that
// callers can also build the dump as a text. With no file name, or when the file cannot be
// opened, the stream is in memory.
//
// ITracable is the interface of objects that dump themselves; TCustomTracable is its base
// implementation, aggregated and overridden by the objects that trace. TraceurGlobal() is the
// program-wide tracer of every dump that is given none.
//
// Main thread only; no locking.

#include <QIODevice>
#include <QString>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <memory>

#include "foundation/kernel/ObjetInterfacable.h"

class TCustomTraceur;

// Called after each written line with that line (without the byte-order mark).
using TTraceChangeEvent = std::function<void(TCustomTraceur* ASender, const QString& AChaine)>;

// A descendant overriding one TracerChaine brings the other in with
// `using TCustomTraceur::TracerChaine;`.
class TCustomTraceur {
 public:
  // An empty name writes to memory. A named file is opened for writing at its end (created
  // when missing), others may read it but not write it; on failure the tracer writes to memory.
  explicit TCustomTraceur(const QString& AFileName = {});
  virtual ~TCustomTraceur();
  TCustomTraceur(const TCustomTraceur&) = delete;
  TCustomTraceur& operator=(const TCustomTraceur&) = delete;

  // Writes the name of the paragraph (its type is not written here); the line written.
  virtual QString TracerDebutParagraphe(const QString& ATypeParagraphe, const QString& ANomParagraphe);
  // Writes one line (see the .cpp); the line written, or "" when nothing was written.
  virtual QString TracerChaine(const QString& AChaine);
  // The text Format gives (foundation/text/KrFormat.h), then the line above.
  virtual QString TracerChaine(const QString& AFormat, std::initializer_list<QVariant> AArguments);
  // Writes nothing here; "".
  virtual QString TracerFinParagraphe(const QString& ATypeParagraphe);
  // "name = value".
  virtual QString TracerAttribut(const QString& ANomAttribut, const QString& AValeur);

  // Empties a memory stream; cuts a file to nothing. The line count goes on.
  void Effacer();

  [[nodiscard]] bool Actif() const { return FActif; }
  void SetActif(bool AValeur) { FActif = AValeur; }
  [[nodiscard]] int32_t Indentation() const { return FIndentation; }
  // A negative level is stored as 0.
  void SetIndentation(int32_t AValeur) { FIndentation = AValeur < 0 ? 0 : AValeur; }
  [[nodiscard]] int32_t TailleIndent() const { return FTailleIndent; }
  // Spaces per level, brought into 1..8.
  void SetTailleIndent(int32_t AValeur) { FTailleIndent = AValeur < 1 ? 1 : (AValeur > 8 ? 8 : AValeur); }
  // The stream the lines go to (owned by the tracer).
  [[nodiscard]] QIODevice* Stream() const { return FStream.get(); }
  [[nodiscard]] int32_t LigneCourante() const { return FLigneCourante; }
  [[nodiscard]] bool AvecNumerosDeLigne() const { return FAvecNumerosDeLigne; }
  void SetAvecNumerosDeLigne(bool AValeur) { FAvecNumerosDeLigne = AValeur; }
  [[nodiscard]] bool AvecDateEtHeure() const { return FAvecDateEtHeure; }
  void SetAvecDateEtHeure(bool AValeur) { FAvecDateEtHeure = AValeur; }
  [[nodiscard]] const TTraceChangeEvent& OnTraceChangeEvent() const { return FOnTraceChangeEvent; }
  void SetOnTraceChangeEvent(TTraceChangeEvent AEvenement) { FOnTraceChangeEvent = std::move(AEvenement); }

 private:
  bool FActif = true;
  int32_t FIndentation = 0;
  int32_t FTailleIndent = 2;
  std::unique_ptr<QIODevice> FStream;
  int32_t FLigneCourante = 0;
  bool FAvecNumerosDeLigne = false;
  bool FAvecDateEtHeure = false;
  TTraceChangeEvent FOnTraceChangeEvent;
};

// The operations on a tracer that may be null: a null tracer writes nothing and answers "".
namespace Traceur {
QString TracerDebutParagraphe(TCustomTraceur* ATraceur, const QString& ATypeParagraphe,
                              const QString& ANomParagraphe);
QString TracerChaine(TCustomTraceur* ATraceur, const QString& AChaine);
QString TracerChaine(TCustomTraceur* ATraceur, const QString& AFormat,
                     std::initializer_list<QVariant> AArguments);
QString TracerFinParagraphe(TCustomTraceur* ATraceur, const QString& ATypeParagraphe);
QString TracerAttribut(TCustomTraceur* ATraceur, const QString& ANomAttribut, const QString& AValeur);
}  // namespace Traceur

// The program-wide default tracer: created at first use, in memory, with the default options;
// freed by the class finalisers at program end.
TCustomTraceur* TraceurGlobal();

class ITracable : public virtual IInterface {
 public:
  KR_INTERFACE("{454F9B8B-6D59-4B4D-A0D5-0B40AFB5F880}");
  virtual bool GetTracageActif() = 0;
  virtual void SetTracageActif(bool AValeur) = 0;
  virtual QString TracerEntete(TCustomTraceur* ATraceur) = 0;
  virtual QString TracerDetail(bool AComplet, TCustomTraceur* ATraceur) = 0;
  virtual QString Tracer(bool AComplet, TCustomTraceur* ATraceur) = 0;
  virtual QString TexteTrace() = 0;
};

// Base implementation of ITracable. Created owned (free-on-zero false): the object that
// aggregates it frees it.
class TCustomTracable : public TObjetInterfacable, public virtual ITracable {
 public:
  TCustomTracable() : TObjetInterfacable(false) {}
  // Aggregated into `AConteneur` from the start (see TObjetInterfacable).
  explicit TCustomTracable(IInterface* AConteneur) : TObjetInterfacable(AConteneur, false) {}
  KR_INTERFACES(TObjetInterfacable, ITracable)

  bool GetTracageActif() override { return FTracageActif; }
  void SetTracageActif(bool AValeur) override { FTracageActif = AValeur; }

  // "" here; descendants override them.
  QString TracerEntete(TCustomTraceur* ATraceur) override;
  QString TracerDetail(bool AComplet, TCustomTraceur* ATraceur) override;
  QString TexteTrace() override;
  // "" when the tracing flag (read through ITracable) is off. Otherwise, on ATraceur or the
  // global tracer: the paragraph "classe" named after the class, holding the header and the
  // detail one level deeper.
  QString Tracer(bool AComplet, TCustomTraceur* ATraceur) override;

  // The class name the paragraph carries.
  [[nodiscard]] virtual QString NomClasse() const { return QStringLiteral("TCustomTracable"); }

 private:
  bool FTracageActif = true;
};
