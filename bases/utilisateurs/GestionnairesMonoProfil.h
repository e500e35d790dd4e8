#pragma once
// The initial-articles managers of a single-profile user base, installed together.

class TBaseXiUtilisateurs;
class TNetBaseUtilisateurs;

// Installs on the base, in this order, the managers of the single profile, of the supervisor
// and the guest, none for groups, and of their assignments.
void InstallerGestionnairesMonoProfil(TBaseXiUtilisateurs& baseXi, TNetBaseUtilisateurs& netBase);
