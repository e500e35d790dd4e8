#pragma once
// The user-base instantiators: they build the tables and the persistent base (its network
// tables created), and answer the ".profils" formatter classes.
//
// Ownership: reference counted; the user-base manager holds its instantiator by reference.
// Main thread only.

#include <cstdint>
#include <memory>

#include "bases/InstanciateurBase.h"
#include "bases/utilisateurs/BaseXiUtilisateurs.h"
#include "bases/utilisateurs/NetBaseUtilisateurs.h"

// The user-base instantiator: builds the tables and the persistent base (its network tables
// created), and answers the ".profils" formatter classes.
class TInstanciateurBaseUTI : public TCustomInstanciateurBase {
 public:
  explicit TInstanciateurBaseUTI(uint8_t genreBase) : TCustomInstanciateurBase(false), FGenreBase(genreBase) {}

  // The user base is built typed, through InstancierBase: nothing here.
  void CreerBase(IInterface*, IPtr<IInterface>& baseXi, IPtr<IInterface>& netBase) override {
    baseXi = nullptr;
    netBase = nullptr;
  }
  void ListeFormatters(IPtr<IListeNetFormatterClass>& liste) override;

  // A new base (its persistent base ended with Free() before the tables go).
  void InstancierBase(bool temporaire, std::unique_ptr<TBaseXiUtilisateurs>& baseXi, TNetBaseUtilisateurs*& netBase);
  [[nodiscard]] uint8_t GenreBase() const { return FGenreBase; }

 protected:
  // Before the network tables are created: version, managers, options (nothing here).
  virtual void PreparerBase(bool /*temporaire*/, TBaseXiUtilisateurs& /*baseXi*/, TNetBaseUtilisateurs& /*netBase*/) {}
  IInterlocuteur* GetInterlocuteurServices() override { return nullptr; }

 private:
  uint8_t FGenreBase;
};

// A client's user base: its services are those of the interlocutor registered under 8, whose
// remote-service proxies a non-temporary base fetches when it first needs them.
class TInstanciateurBaseUTIClient : public TInstanciateurBaseUTI {
 public:
  using TInstanciateurBaseUTI::TInstanciateurBaseUTI;

 protected:
  void PreparerBase(bool temporaire, TBaseXiUtilisateurs& baseXi, TNetBaseUtilisateurs& netBase) override;
  IInterlocuteur* GetInterlocuteurServices() override;

 private:
  IPtr<IInterlocuteur> FInterlocuteur;
};
