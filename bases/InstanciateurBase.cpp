/*
 * Keeps at most one published base and offers it through the interlocutor: publishing registers
 * its proxies and an annex-data manager, withdrawing removes both. The persistent base drives this
 * through DonneesLues and BaseFermee, which both end in PublierBase. The file also holds small
 * conversions of fixed-size codes and raw bytes.
 */
#include "bases/InstanciateurBase.h"

#include "bases/proxies/GestionDonneesAnnexesBaseXi.h"
#include "foundation/kernel/KrExceptions.h"
#include "foundation/text/TexteAnsi.h"

IInterface* TCustomInstanciateurBase::GetBasePubliee() {
  if (!FBasePubliee) throw Exception(LoadResString(InstanciateurBase_RS_AucuneBasePubliee));
  return FBasePubliee.get();
}

void TCustomInstanciateurBase::PublierBase(IInterface* base) {
  if (base == FBasePubliee.get()) return;
  if (FBasePubliee && base) throw Exception(LoadResString(InstanciateurBase_RS_DeuxBases));
  if (IInterlocuteur* interlocuteur = GetInterlocuteurServices()) {
    if (base) {
      if (FEnregistrerProxies) interlocuteur->AjouterListeProxies(ListeProxiesBase(base));
      interlocuteur->SetGestionDonneesAnnexes(CreerGestionDonneesAnnexes(base));
    } else {
      // The proxies to remove come from the base still held in FBasePubliee, which is why the
      // field is assigned only at the end.
      if (FEnregistrerProxies) interlocuteur->RetirerListeProxies(ListeProxiesBase(FBasePubliee.get()));
      interlocuteur->SetGestionDonneesAnnexes(nullptr);
    }
  }
  FBasePubliee = base;
}

IPtr<IGestionDonneesAnnexes> TCustomInstanciateurBase::CreerGestionDonneesAnnexes(IInterface* base) {
  const IPtr<IBaseNetFichier> netBase = Interroger<IBaseNetFichier>(base);
  if (!netBase) return {};
  IPtr<IContexteSerialisation> contexte = netBase->ContexteSerialisation();
  if (!contexte) return {};
  return IPtr<IGestionDonneesAnnexes>(::Creer<TGestionDonneesAnnexesBaseXi>(std::move(contexte)));
}

void TCustomInstanciateurBase::DonneesLues(IInterface* base, int genreBase) {
  if (genreBase == 0) PublierBase(base);
}

void TCustomInstanciateurBase::BaseFermee(IInterface* base) {
  // Closing a base other than the published one leaves the publication alone.
  if (base && base == FBasePubliee.get()) PublierBase(nullptr);
}

QString CodeVersTexte(const char (&code)[3]) {
  // A code shorter than 3 characters is padded with zeros.
  return AnsiVersString(QByteArrayView(code, qstrnlen(code, 3)));
}

bool CodeEgalTexte(const char (&code)[3], const QString& texte) { return CodeVersTexte(code) == texte; }

QByteArray Copier32Octets(const void* octets) { return QByteArray(static_cast<const char*>(octets), 32); }
