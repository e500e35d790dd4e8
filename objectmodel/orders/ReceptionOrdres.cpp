#include "objectmodel/orders/ReceptionOrdres.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "foundation/text/ComparaisonTexte.h"
#include "objectmodel/meta/TranstypageMemorise.h"
#include "foundation/text/KrFormat.h"
#include "objectmodel/serialisation/BinaryFormatter.h"
#include "objectmodel/serialisation/IContexteSerialisation.h"
#include "objectmodel/orders/IArretServeurNecessaire.h"

namespace ReceptionOrdres {

namespace {

// Ends an order (null does nothing).
struct TLibererOrdre {
  void operator()(TOrdreReseau* o) const {
    if (o) o->Free();
  }
};
using TOrdrePossede = std::unique_ptr<TOrdreReseau, TLibererOrdre>;

QByteArray Ecrire(TOrdreReseau* ordre, TClasseFormat format) {
  QByteArray octets;
  TBinaryFormatter formatter(&octets, true);
  formatter.EcrireObjet(static_cast<IComportementLocal*>(ordre), format);
  return octets;
}

// Reads an order of class `base` (or a descendant) that then belongs to the caller.
TOrdrePossede LireOrdre(IFormatter& formatter, TClasseFormat format, const TClasse& base) {
  IInterface* lu = formatter.LireObjetInstanceDe(format, base);
  if (!lu) throw EReadError(LoadResString(OrdreReseau_RS_OrdreManquant));
  return TOrdrePossede(TranstypageMemorise<TOrdreReseau>(lu));
}

// The answer-expected flag of a request that could not be read whole: the byte after the
// class name when there is one.
bool DrapeauLu(const QByteArray& requete, bool parDefaut) {
  TBinaryFormatter formatter(requete, false);
  QString nom;
  bool drapeau = parDefaut;
  // A request cut inside its class name still raises: it is answered as by default.
  try {
    if (formatter.LireString(nom) == -1 || formatter.LireBool(drapeau) == -1) return parDefaut;
  } catch (const std::exception&) {
    return parDefaut;
  }
  return drapeau;
}

bool ArretDemande(const std::exception& e) {
  const auto* s = dynamic_cast<const EExceptionSerialisable*>(&e);
  if (!s || s->VenueDUnPair()) return false;
  return Interroger<IArretServeurNecessaire>(
             static_cast<IFSComplet*>(const_cast<EExceptionSerialisable*>(s))) != nullptr;
}

}  // namespace

QByteArray EcrireRequete(TOrdreReseau* ordre) { return Ecrire(ordre, TFSModeRequete::Classe()); }

QByteArray EcrireReponse(TOrdreReseau* ordre, QString& nomClasse) {
  try {
    QByteArray reponse = Ecrire(ordre, TFSModeReponse::Classe());
    nomClasse = NomClasseReponse(reponse);
    return reponse;
  } catch (const std::exception& e) {
    TOrdrePossede exception(Creer<TOrdreDeclencherException>(e, ordre->Interlocuteur().get()));
    QByteArray reponse = Ecrire(exception.get(), TFSModeReponse::Classe());
    nomClasse = NomClasseReponse(reponse);
    return reponse;
  }
}

QString NomClasseReponse(const QByteArray& reponse) {
  TBinaryFormatter formatter(reponse, false);
  QString nom;
  if (formatter.LireString(nom) == -1) nom.clear();
  return nom;
}

TypeChaineCourte128 NomClasseReponseCourte(const QByteArray& reponse) {
  // A count, then the name's bytes: when they are all there and all ASCII, each byte is a unit.
  const QByteArrayView nom = TexteAsciiEnTete(reponse);
  if (nom.isEmpty()) return TypeChaineCourte128::De(NomClasseReponse(reponse));
  TypeChaineCourte128 r;
  std::memset(&r, 0, sizeof r);
  const int longueur = static_cast<int>(std::min<qsizetype>(nom.size(), TypeChaineCourte128::Capacite));
  r.FLongueur = static_cast<uint16_t>(longueur);
  for (int i = 0; i < longueur; ++i) r.FCaracteres[i] = static_cast<uint8_t>(nom[i]);
  return r;
}

bool RecevoirRequete(const QByteArray& requete, uint32_t identConnexion,
                     IGestionnaireInterlocuteurs* gestionnaire, bool reponseParDefaut,
                     const TEnvoiReponse& envoyer) {
  return RecevoirRequete(requete, static_cast<int32_t>(identConnexion), identConnexion, gestionnaire,
                         reponseParDefaut, envoyer, {});
}

bool RecevoirRequete(const QByteArray& requete, int32_t identifiantInterlocuteur, uint32_t identConnexion,
                     IGestionnaireInterlocuteurs* gestionnaire, bool reponseParDefaut,
                     const TEnvoiReponse& envoyer, const TCrochetsReception& crochets) {
  IPtr<IInterlocuteur> interlocuteur;
  if (!gestionnaire || !gestionnaire->ChercherInterlocuteur(identifiantInterlocuteur, interlocuteur) ||
      !interlocuteur)
    return false;
  bool repondre = reponseParDefaut;
  bool lu = false;
  try {
    TOrdrePossede ordre;
    {
      TBinaryFormatter formatter(requete, true);
      // Read in the context of the interlocutor's annex-data manager, as a call's parameters.
      formatter.SetContexte(Interroger<IContexteSerialisation>(interlocuteur->GetGestionDonneesAnnexes()));
      ordre = LireOrdre(formatter, TFSModeRequete::Classe(), TOrdreReseau::Classe());
    }
    lu = true;
    repondre = ordre->ReponseAttendue();
    if (ordre->ClasseType().HeriteDe(&TOrdreDeclencherException::Classe()))
      throw EReadError(Format(LoadResString(OrdreReseau_RS_OrdreRefuse_S), {ordre->ClasseType().Nom()}));
    ordre->SetInterlocuteur(interlocuteur);
    ordre->SetIdentConnexionEmetteur(identConnexion);
    if (crochets.Preparer) crochets.Preparer(ordre.get());
    if (crochets.Avant) crochets.Avant(ordre.get());
    try {
      ordre->TraiterLocalement();
    } catch (...) {
      if (crochets.Apres) crochets.Apres(ordre.get());
      throw;
    }
    if (crochets.Apres) crochets.Apres(ordre.get());
    if (repondre) {
      QByteArray reponse;
      try {
        reponse = Ecrire(ordre.get(), TFSModeReponse::Classe());
      } catch (const std::exception& e) {
        TOrdrePossede exception(Creer<TOrdreDeclencherException>(e, interlocuteur.get()));
        reponse = Ecrire(exception.get(), TFSModeReponse::Classe());
      }
      if (envoyer) envoyer(reponse);
    }
  } catch (const std::exception& e) {
    if (!lu) repondre = DrapeauLu(requete, reponseParDefaut);
    if (repondre && envoyer) {
      TOrdrePossede exception(Creer<TOrdreDeclencherException>(e, interlocuteur.get()));
      envoyer(Ecrire(exception.get(), TFSModeReponse::Classe()));
    }
    if (ArretDemande(e)) throw;
  }
  return true;
}

namespace {

// Reads the answer's class name and checks it against the pending order: true when it is the
// order's own class, false for an exception order; anything else raises.
bool ClasseReponse(IFormatter& formatter, TOrdreReseau* ordre, QString& nom) {
  if (formatter.LireString(nom) == -1) nom.clear();
  // The name as the peer writes it (the meta-information's own) is the order's at once.
  const IPtr<IMetaInfoClasse> metaOrdre = ordre->GetMetaInfoClasse();
  if (metaOrdre) {
    const QString nomOrdre = metaOrdre->GetNom();
    if (nom == nomOrdre || ComparerTexteLocale(nom, nomOrdre, Qt::CaseInsensitive) == 0) return true;
  }
  const IPtr<IMetaInfoClasse> metaException = TOrdreDeclencherException::DeclarerMetaInfoClasse();
  if (metaException && ComparerTexteLocale(nom, metaException->GetNom(), Qt::CaseInsensitive) == 0)
    return false;
  throw Exception(
      Format(LoadResString(OrdreReseau_RS_ReponseInattendue_SS), {nom, ordre->ClasseType().Nom()}));
}

// Reads the whole answer as a new order of the pending order's class or an exception order;
// a failure to read raises the unexpected-answer message.
TOrdrePossede LireNouvelOrdre(const QByteArray& reponse, TOrdreReseau* ordre, bool memeClasse,
                              const QString& nom) {
  TBinaryFormatter formatter(reponse, true);
  try {
    return LireOrdre(formatter, TFSModeReponse::Classe(),
                     memeClasse ? static_cast<const TClasse&>(ordre->ClasseType())
                                : static_cast<const TClasse&>(TOrdreDeclencherException::Classe()));
  } catch (const std::exception&) {
    throw Exception(
        Format(LoadResString(OrdreReseau_RS_ReponseInattendue_SS), {nom, ordre->ClasseType().Nom()}));
  }
}

}  // namespace

IPtr<IResultat> LireReponseSynchrone(const QByteArray& reponse, TOrdreReseau* ordre) {
  QString nom;
  {
    TBinaryFormatter formatter(reponse, true);
    if (ClasseReponse(formatter, ordre, nom)) {
      ordre->DeserialiserReponse(&formatter, TFSModeReponse::Classe());
      return ordre->ResultatTraiter();
    }
  }
  TOrdrePossede exception = LireNouvelOrdre(reponse, ordre, false, nom);
  return exception->TraiterLocalement();  // raises the peer's exception
}

IPtr<IResultat> TraiterReponseAsynchrone(const QByteArray& reponse, TOrdreReseau* ordre) {
  QString nom;
  bool memeClasse;
  {
    TBinaryFormatter formatter(reponse, true);
    memeClasse = ClasseReponse(formatter, ordre, nom);
  }
  TOrdrePossede lu = LireNouvelOrdre(reponse, ordre, memeClasse, nom);
  return lu->TraiterReponse();
}

}  // namespace ReceptionOrdres
