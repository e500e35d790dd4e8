/*
 * Makes three creation services of the user base callable through the generic invocation
 * mechanism, at both ends of a call. For the caller, a facade turns an ordinary method call into a
 * TAppelClient whose arguments are bound by position; for the service, an Appeler function takes
 * them from the same positions and calls the implementation. One static declaration per service
 * ties the interface's IID and parameters to these two functions. Argument order must therefore
 * agree in the facade, the Appeler function and the declaration.
 */
#include "bases/utilisateurs/ServicesBaseUtilisateurs.h"

#include "bases/utilisateurs/I_ServiceUTIAffectationUtilisateur.h"
#include "bases/utilisateurs/I_ServiceUTIProfilServeur.h"
#include "bases/utilisateurs/I_ServiceUTIUtilisateur.h"
#include "foundation/text/KrFormat.h"
#include "objectmodel/orders/ProxyGeneriqueServiceInvocable.h"

namespace {

// Method 3 is the only one of each service.
void VerifierIndice(int32_t indice) {
  // Any other index raises before the arguments are unpacked, so they are not read with the wrong
  // types.
  if (indice != 3) throw Exception(Format(LoadResString(ProxyGenerique_RS_IndiceMethodeInvalide_D), {indice}));
}

// --- IServiceUTIProfilServeur ---

class TFacadeServiceUTIProfilServeur final : public TFacadeService<IServiceUTIProfilServeur> {
 public:
  using TFacadeService::TFacadeService;
  void CreerProfilServeur(const QString& nom, const QString& port, uint32_t& numero) override {
    // This index must stay the one VerifierIndice accepts at the other end.
    TAppelClient appel(Proxy(), 3);
    appel.LierEntree(0, nom);
    appel.LierEntree(1, port);
    // The number is an output, declared PF_Out, so it is bound with Lier and not LierEntree; all
    // bindings come before Executer.
    appel.Lier(2, numero);
    appel.Executer();
  }
};

void AppelerProfilServeur(void* service, int32_t indice, TAppelService& appel) {
  VerifierIndice(indice);
  // The cast from void* is unchecked: service must point to the very interface named in the
  // declaration that holds this function. Argument 2 binds to a non-const reference, so the number
  // the service writes lands in the call's own argument.
  static_cast<IServiceUTIProfilServeur*>(service)->CreerProfilServeur(
      appel.Argument<QString>(0), appel.Argument<QString>(1), appel.Argument<uint32_t>(2));
}

// --- IServiceUTIUtilisateur ---

class TFacadeServiceUTIUtilisateur final : public TFacadeService<IServiceUTIUtilisateur> {
 public:
  using TFacadeService::TFacadeService;
  void CreerUtilisateur(const QString& nom, const TypeLoginCrypte& login, TypeGenreUtilisateur genre,
                        uint32_t& numero) override {
    TAppelClient appel(Proxy(), 3);
    appel.LierEntree(0, nom);
    appel.LierEntree(1, login);
    appel.LierEntree(2, genre);
    appel.Lier(3, numero);
    appel.Executer();
  }
};

void AppelerUtilisateur(void* service, int32_t indice, TAppelService& appel) {
  VerifierIndice(indice);
  // The type given to each Argument must match the TypeInfo declared at the same position, here a
  // string, a login, a genre and a number.
  static_cast<IServiceUTIUtilisateur*>(service)->CreerUtilisateur(
      appel.Argument<QString>(0), appel.Argument<TypeLoginCrypte>(1), appel.Argument<TypeGenreUtilisateur>(2),
      appel.Argument<uint32_t>(3));
}

// --- IServiceUTIAffectationUtilisateur ---

class TFacadeServiceUTIAffectationUtilisateur final : public TFacadeService<IServiceUTIAffectationUtilisateur> {
 public:
  using TFacadeService::TFacadeService;
  void CreerAffectationUtilisateur(uint32_t numeroProfil, uint32_t numeroUtilisateur, uint32_t numeroGroupe,
                                   uint32_t& numero) override {
    TAppelClient appel(Proxy(), 3);
    // All four arguments are uint32_t, so the compiler would not notice a swap. The order is
    // profile, user, group, unlike TOrdreModificationAffectationUtilisateur, whose ident fields
    // run profile, group, user.
    appel.LierEntree(0, numeroProfil);
    appel.LierEntree(1, numeroUtilisateur);
    appel.LierEntree(2, numeroGroupe);
    appel.Lier(3, numero);
    appel.Executer();
  }
};

void AppelerAffectationUtilisateur(void* service, int32_t indice, TAppelService& appel) {
  VerifierIndice(indice);
  static_cast<IServiceUTIAffectationUtilisateur*>(service)->CreerAffectationUtilisateur(
      appel.Argument<uint32_t>(0), appel.Argument<uint32_t>(1), appel.Argument<uint32_t>(2),
      appel.Argument<uint32_t>(3));
}

// Each instantiation is a plain function whose address the declaration stores to create its
// facade; no pointer to the new object is kept here.
template <class TFacade>
TFacadeServiceInvocable* CreerFacadeUtilisateurs(TProxyGeneriqueServiceInvocable& proxy) {
  return new TFacade(proxy);
}

}  // namespace

const TDeclarationServiceInvocable& DeclarationServiceUTIProfilServeur() {
  // Built on the first call and then shared, so the returned reference stays valid after
  // registration.
  static const TDeclarationServiceInvocable declaration{
      IServiceUTIProfilServeur::IID,
      "IServiceUTIProfilServeur",
      {{"CreerProfilServeur",
        TConventionAppel::Stdcall,
        nullptr,
        {{"ANom", TypeInfo<QString>(), PF_Const},
         {"APort", TypeInfo<QString>(), PF_Const},
         {"ANumero", TypeInfo<uint32_t>(), PF_Out}}}},
      &AppelerProfilServeur,
      &CreerFacadeUtilisateurs<TFacadeServiceUTIProfilServeur>,
  };
  return declaration;
}

const TDeclarationServiceInvocable& DeclarationServiceUTIUtilisateur() {
  // The flags mirror the C++ signature: PF_Const for the const references, 0 for the genre passed
  // by value, PF_Out for the number handed back.
  static const TDeclarationServiceInvocable declaration{
      IServiceUTIUtilisateur::IID,
      "IServiceUTIUtilisateur",
      {{"CreerUtilisateur",
        TConventionAppel::Stdcall,
        nullptr,
        {{"ANom", TypeInfo<QString>(), PF_Const},
         {"ALogin", TypeInfo<TypeLoginCrypte>(), PF_Const},
         {"AGenre", TypeInfo<TypeGenreUtilisateur>(), 0},
         {"ANumero", TypeInfo<uint32_t>(), PF_Out}}}},
      &AppelerUtilisateur,
      &CreerFacadeUtilisateurs<TFacadeServiceUTIUtilisateur>,
  };
  return declaration;
}

const TDeclarationServiceInvocable& DeclarationServiceUTIAffectationUtilisateur() {
  static const TDeclarationServiceInvocable declaration{
      IServiceUTIAffectationUtilisateur::IID,
      "IServiceUTIAffectationUtilisateur",
      {{"CreerAffectationUtilisateur",
        TConventionAppel::Stdcall,
        nullptr,
        {{"ANumeroProfil", TypeInfo<uint32_t>(), 0},
         {"ANumeroUtilisateur", TypeInfo<uint32_t>(), 0},
         {"ANumeroGroupe", TypeInfo<uint32_t>(), 0},
         {"ANumero", TypeInfo<uint32_t>(), PF_Out}}}},
      &AppelerAffectationUtilisateur,
      &CreerFacadeUtilisateurs<TFacadeServiceUTIAffectationUtilisateur>,
  };
  return declaration;
}

// A declaration has no effect until it is passed on here, so a new service needs its own line.
void EnregistrerServicesBaseUtilisateurs() {
  DeclarerServiceInvocable(DeclarationServiceUTIProfilServeur());
  DeclarerServiceInvocable(DeclarationServiceUTIUtilisateur());
  DeclarerServiceInvocable(DeclarationServiceUTIAffectationUtilisateur());
}
