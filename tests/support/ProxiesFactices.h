#pragma once
// Stand-ins for the serving side of remote service calls: a proxy that echoes the bytes it is
// given, and an annex-data manager that records what it is asked.

#include <QStringList>

#include "objectmodel/orders/ProxyServiceInvocable.h"
#include "objectmodel/orders/ServiceGestionProxies.h"

// A serving proxy whose call answers its parameter bytes followed by the method index, or
// raises Exception("échec de l'appel") when the bytes are "leve".
class TProxyEcho : public TProxyServiceInvocable {
 public:
  TProxyEcho() : TProxyServiceInvocable(true) {}
  void Invoquer(int32_t indice, IInterface* contexte, const QByteArray& parametres, QByteArray& reponse) override {
    Contextes.append(contexte);
    if (parametres == "leve") throw Exception(QStringLiteral("échec de l'appel"));
    reponse = parametres + QByteArray::number(indice);
  }
  QList<IInterface*> Contextes;
};

// Writes "annexe" as annex bytes; refuses the annex bytes "refus"; journals "debut:<annexes>"
// and "fin:vrai" / "fin:faux". The call context it gives is itself.
class TGestionAnnexesEspion : public TObjetInterfacable, public virtual IGestionDonneesAnnexes {
 public:
  TGestionAnnexesEspion() : TObjetInterfacable(true) {}
  KR_INTERFACES(TObjetInterfacable, IGestionDonneesAnnexes)
  void EcrireDonneesAnnexes(QByteArray& donnees) override { donnees = "annexe"; }
  void DebutAppel(const QByteArray& donnees, IPtr<IInterface>& contexte) override {
    Journal << QStringLiteral("debut:") + QString::fromLatin1(donnees);
    if (donnees == "refus") throw Exception(QStringLiteral("annexes refusées"));
    contexte = IPtr<IInterface>(static_cast<IGestionDonneesAnnexes*>(this));
  }
  void FinAppel(IInterface* contexte, bool succes) override {
    Journal << (succes ? QStringLiteral("fin:vrai") : QStringLiteral("fin:faux"));
    ContextesFin.append(contexte);
  }
  QStringList Journal;
  QList<IInterface*> ContextesFin;
};

// The serving side of the proxy service: the proxies of a list for the client type asked, and a
// given annex-data manager.
class TServiceGestionProxiesTest : public TObjetInterfacable, public virtual IServiceGestionProxies {
 public:
  TServiceGestionProxiesTest(TListeProxiesServicesInvocables& liste, IPtr<IGestionDonneesAnnexes> gestion)
      : TObjetInterfacable(true), FListe(liste), FGestion(std::move(gestion)) {}
  KR_INTERFACES(TObjetInterfacable, IServiceGestionProxies)
  void RecupererProxies(uint32_t typeDeClient, TypeTableauProxies& proxies, IPtr<IGestionDonneesAnnexes>& gestion) override {
    proxies = FListe.TableauProxies(typeDeClient);
    gestion = FGestion;
  }

 private:
  TListeProxiesServicesInvocables& FListe;
  IPtr<IGestionDonneesAnnexes> FGestion;
};
