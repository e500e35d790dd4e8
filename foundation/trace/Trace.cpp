/*
 * Writes indented trace lines to a stream, a shared file or a memory buffer, and hands each line
 * back so that callers can build the same dump as a text. Attributes, formatted texts and
 * paragraph openings all end in the one-argument TracerChaine, which numbers, stamps, indents and
 * writes. A traceable object's Tracer puts its header and detail between the paragraph calls, with
 * the tracer one level deeper meanwhile. The global tracer is made on first request and freed by a
 * registered finaliser.
 */
#include "foundation/trace/Trace.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>

#include "foundation/text/KrFormat.h"
#include "foundation/trace/AidesTrace.h"
#include "foundation/time/FormatsDate.h"
#include "foundation/time/Horloge.h"
#include "platform/FichierPartage.h"

namespace {

const QString FinDeLigne = QStringLiteral("\r\n");

// The date and time the lines are stamped with: the program's clock.
QDateTime MaintenantTrace() { return Maintenant(); }

std::unique_ptr<QIODevice> FluxMemoire() {
  auto tampon = std::make_unique<QBuffer>();
  tampon->open(QIODevice::ReadWrite);
  return tampon;
}

// The file opened for writing at its end, others reading only; null when it cannot be.
std::unique_ptr<QIODevice> FluxFichier(const QString& nom) {
  {
    // A missing file is created first, in a block of its own so that this handle is closed before
    // the shared opening. The second exists() covers a file that appears after the first test: the
    // NewOnly opening then fails, yet the file is there to be used.
    QFile f(nom);
    if (!f.exists() && !f.open(QIODevice::WriteOnly | QIODevice::NewOnly) && !f.exists()) return nullptr;
  }
  auto fichier = std::make_unique<TFichierPartage>(nom);
  TPartageFichier partage;
  partage.Ecriture = true;
  partage.AutresLisent = true;
  partage.AutresEcrivent = false;
  if (fichier->OuvrirPartage(partage) != TypeResultatOuverture::Ouvert) return nullptr;
  // Starting at the end keeps the earlier lines, and the non-zero position keeps TracerChaine from
  // putting a byte-order mark in the middle of the file.
  if (!fichier->seek(fichier->size())) return nullptr;
  return fichier;
}

TCustomTraceur*& Global() {
  static TCustomTraceur* traceur = nullptr;
  return traceur;
}

// The pointer is cleared as the tracer is deleted, so a later TraceurGlobal() makes and registers
// a new one instead of answering a freed one.
void FinaliserTraceurGlobal() { delete std::exchange(Global(), nullptr); }

}  // namespace

TCustomTraceur::TCustomTraceur(const QString& AFileName) {
  if (!AFileName.isEmpty()) FStream = FluxFichier(AFileName);
  // The fallback leaves FStream non-null, which TracerChaine relies on when it writes without a
  // test.
  if (!FStream) FStream = FluxMemoire();
}

TCustomTraceur::~TCustomTraceur() = default;

QString TCustomTraceur::TracerDebutParagraphe(const QString& /*ATypeParagraphe*/, const QString& ANomParagraphe) {
  return TracerChaine(ANomParagraphe);
}

// The line: its number "[ %5d ] " when asked, the date and time and " | " when asked, the
// indent, the text with every CR LF followed by the indent, CR LF. A byte-order mark goes before
// the first bytes of an empty stream.
QString TCustomTraceur::TracerChaine(const QString& AChaine) {
  // Leaving before the count moves keeps the numbers consecutive over the lines written.
  if (!FActif || AChaine.isEmpty()) return {};
  ++FLigneCourante;
  QString ligne;
  if (FAvecNumerosDeLigne) ligne += Format(QStringLiteral("[ %5d ] "), {FLigneCourante});
  if (FAvecDateEtHeure)
    ligne += FormaterDateHeure(QStringLiteral("dd/mm/yy hh:nn:ss"), MaintenantTrace()) + QStringLiteral(" | ");
  if (FIndentation > 0) {
    const QString indent(static_cast<qsizetype>(FIndentation) * FTailleIndent, QLatin1Char(' '));
    QString texte = AChaine;
    // At level 2 with 2 spaces per level, both lines of a two-line text start with 4 spaces; the
    // number and date stand before the first only.
    texte.replace(FinDeLigne, FinDeLigne + indent);
    ligne += indent + texte + FinDeLigne;
  } else {
    ligne += AChaine + FinDeLigne;
  }
  QByteArray octets = ligne.toUtf8();
  // Position 0 stands for an empty stream, so code that moves the position through Stream() must
  // put it back at the end.
  if (FStream->pos() == 0) octets.prepend("\xEF\xBB\xBF");
  FStream->write(octets);
  // A handler that traces to this same tracer re-enters the method and needs a stop of its own.
  if (FOnTraceChangeEvent) FOnTraceChangeEvent(this, ligne);
  return ligne;
}

QString TCustomTraceur::TracerChaine(const QString& AFormat, std::initializer_list<QVariant> AArguments) {
  return TracerChaine(Format(AFormat, AArguments));
}

QString TCustomTraceur::TracerFinParagraphe(const QString& /*ATypeParagraphe*/) { return {}; }

QString TCustomTraceur::TracerAttribut(const QString& ANomAttribut, const QString& AValeur) {
  return TracerChaine(ANomAttribut + QStringLiteral(" = ") + AValeur);
}

void TCustomTraceur::Effacer() {
  if (auto* tampon = qobject_cast<QBuffer*>(FStream.get())) {
    tampon->buffer().clear();
    // Clearing the bytes does not move the position, and TracerChaine needs it at 0 to write the
    // mark again.
    tampon->seek(0);
  } else if (auto* fichier = qobject_cast<QFile*>(FStream.get())) {
    fichier->resize(0);
    fichier->seek(0);
  }
}

namespace Traceur {

QString TracerDebutParagraphe(TCustomTraceur* ATraceur, const QString& ATypeParagraphe,
                              const QString& ANomParagraphe) {
  return ATraceur ? ATraceur->TracerDebutParagraphe(ATypeParagraphe, ANomParagraphe) : QString();
}

QString TracerChaine(TCustomTraceur* ATraceur, const QString& AChaine) {
  return ATraceur ? ATraceur->TracerChaine(AChaine) : QString();
}

QString TracerChaine(TCustomTraceur* ATraceur, const QString& AFormat, std::initializer_list<QVariant> AArguments) {
  return ATraceur ? ATraceur->TracerChaine(AFormat, AArguments) : QString();
}

QString TracerFinParagraphe(TCustomTraceur* ATraceur, const QString& ATypeParagraphe) {
  return ATraceur ? ATraceur->TracerFinParagraphe(ATypeParagraphe) : QString();
}

QString TracerAttribut(TCustomTraceur* ATraceur, const QString& ANomAttribut, const QString& AValeur) {
  return ATraceur ? ATraceur->TracerAttribut(ANomAttribut, AValeur) : QString();
}

}  // namespace Traceur

TCustomTraceur* TraceurGlobal() {
  TCustomTraceur*& traceur = Global();
  if (!traceur) {
    traceur = new TCustomTraceur();
    TClasseNonInstanciable::InscrireFinalisation(&FinaliserTraceurGlobal);
  }
  return traceur;
}

QString TCustomTracable::TracerEntete(TCustomTraceur* /*ATraceur*/) { return {}; }

QString TCustomTracable::TracerDetail(bool /*AComplet*/, TCustomTraceur* /*ATraceur*/) { return {}; }

QString TCustomTracable::TexteTrace() { return {}; }

QString TCustomTracable::Tracer(bool AComplet, TCustomTraceur* ATraceur) {
  // The flag is asked of the interface the query returns, not read from FTracageActif directly; no
  // interface counts as tracing off.
  const IPtr<ITracable> tracable = Interroger<ITracable>(static_cast<IInterface*>(this));
  if (!tracable || !tracable->GetTracageActif()) return {};
  TCustomTraceur* traceur = ATraceur ? ATraceur : TraceurGlobal();
  const QString classe = QStringLiteral("classe");
  QString texte = traceur->TracerDebutParagraphe(classe, NomClasse());
  {
    // One level deeper while the content is written, back even when it raises.
    const TNiveauIndentation niveau(traceur);
    texte += TracerEntete(traceur);
    texte += TracerDetail(AComplet, traceur);
  }
  // The guard is gone by now, so a tracer that writes a closing line does so at the level of the
  // opening one.
  texte += traceur->TracerFinParagraphe(classe);
  return texte;
}
