#pragma once
// The declarations of the data server's services that create the initial articles of a user
// base (IServiceUTIProfilServeur, IServiceUTIUtilisateur, IServiceUTIAffectationUtilisateur,
// each in its I_ServiceUTI... header beside this one): with them a proxy read from the server presents its service to
// the initial-articles managers, and a server serves it.
//
// Each service has one procedure (stdcall) whose last parameter is the out number of the new
// article, a Cardinal; texts travel as strings, the login as the 68 bytes of the enciphered
// login record, the genre as one byte.

struct TDeclarationServiceInvocable;

// CreerProfilServeur (stdcall): const ANom, const APort (string), out ANumero (Cardinal).
[[nodiscard]] const TDeclarationServiceInvocable& DeclarationServiceUTIProfilServeur();
// CreerUtilisateur (stdcall): const ANom (string), const ALogin (TypeLoginCrypte), AGenre
// (TypeGenreUtilisateur), out ANumero (Cardinal).
[[nodiscard]] const TDeclarationServiceInvocable& DeclarationServiceUTIUtilisateur();
// CreerAffectationUtilisateur (stdcall): ANumeroProfil, ANumeroUtilisateur, ANumeroGroupe, out
// ANumero (Cardinal).
[[nodiscard]] const TDeclarationServiceInvocable& DeclarationServiceUTIAffectationUtilisateur();

// Declares the three services.
void EnregistrerServicesBaseUtilisateurs();
