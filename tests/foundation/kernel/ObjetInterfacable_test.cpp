/*
 * Checks reference-counted objects that answer interface queries by GUID, along with the
 * finalisation list, the instantiator and the global critical section. Creer makes an object whose
 * construction is marked complete; from then on its last release may destroy it, depending on the
 * flag given to its constructor. An object aggregated into a container passes its counting and
 * queries on to that container, so a pointer to the part keeps the container alive. Test classes
 * increment a caller's int in their destructors, and the tests read lifetimes from those counters.
 */
#include "foundation/kernel/ObjetInterfacable.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "support/ProcessusEnfant.h"
#include "support/Registrations.h"

namespace {

class ICompteur : public virtual IInterface {
 public:
  KR_INTERFACE("{6B1C2D3E-0001-4000-8000-000000000001}");
  virtual int Valeur() = 0;
};

class IAutre : public virtual IInterface {
 public:
  KR_INTERFACE("{6B1C2D3E-0002-4000-8000-000000000002}");
  virtual int Autre() = 0;
};

// Counts its destructions in a caller-owned counter.
class TCompteur : public TObjetInterfacable, public virtual ICompteur {
 public:
  // With libererSurZero false the last release leaves the object alive, and its owner has to end
  // it with Free or delete.
  TCompteur(int* detruits, bool libererSurZero) : TObjetInterfacable(libererSurZero), FDetruits(detruits) {}
  // Attaches the object to its container from the start, so references taken on it are counted
  // there and its own count is not used.
  TCompteur(int* detruits, IInterface* conteneur, bool libererSurZero)
      : TObjetInterfacable(conteneur, libererSurZero), FDetruits(detruits) {}
  ~TCompteur() override { ++*FDetruits; }
  KR_INTERFACES(TObjetInterfacable, ICompteur)
  int Valeur() override { return 42; }

 private:
  int* FDetruits;
};

class TAutre : public TObjetInterfacable, public virtual IAutre {
 public:
  TAutre(int* detruits, bool libererSurZero) : TObjetInterfacable(libererSurZero), FDetruits(detruits) {}
  ~TAutre() override { ++*FDetruits; }
  KR_INTERFACES(TObjetInterfacable, IAutre)
  int Autre() override { return 7; }

 private:
  int* FDetruits;
};

// Declares no interface of its own, so ICompteur and IAutre can be answered only through parts
// added with AjouterInterface.
class TExtensible : public TObjetInterfacableExtensible {
 public:
  TExtensible(int* detruits) : TObjetInterfacableExtensible(true), FDetruits(detruits) {}
  ~TExtensible() override { ++*FDetruits; }

 private:
  int* FDetruits;
};

// An extensible object that, in its own constructor, adds an aggregated part and hands
// `this` out: the references taken and dropped there free neither the object nor its part.
class TExtensibleQuiSeDonne : public TObjetInterfacableExtensible {
 public:
  TExtensibleQuiSeDonne(int* detruits, int* detruitsPartie)
      : TObjetInterfacableExtensible(true), FDetruits(detruits) {
    EXPECT_FALSE(EstConstruit());
    EXPECT_TRUE(AjouterInterface(ICompteur::IID, Creer<TCompteur>(detruitsPartie, true)));
    { IPtr<IInterface> moi(static_cast<IInterfaceExtensible*>(this)); }
    // The query takes a reference that is counted on this object and dropped at the end of the
    // statement. The count returns to 0 with free-on-zero set, which would destroy the object
    // inside its own constructor if construction were not tracked.
    EXPECT_TRUE(Interroger<ICompteur>(static_cast<IInterfaceExtensible*>(this)));
    EXPECT_EQ(CompteurReferences(), 0);
    EXPECT_EQ(*FDetruits, 0);
  }
  ~TExtensibleQuiSeDonne() override { ++*FDetruits; }

 private:
  int* FDetruits;
};

TEST(ObjetInterfacable, ReferencesTakenDuringConstructionNeverFreeTheObject) {
  int detruits = 0, detruitsPartie = 0;
  auto* o = Creer<TExtensibleQuiSeDonne>(&detruits, &detruitsPartie);
  EXPECT_EQ(detruits, 0);
  EXPECT_EQ(detruitsPartie, 0) << "the part aggregated in the constructor stays";
  EXPECT_TRUE(o->EstConstruit());
  EXPECT_EQ(o->CompteurReferences(), 0) << "a new object, the caller's until a first reference";
  {
    // This is the first reference since construction ended. It points to the part but is counted
    // on o, so dropping it takes o to 0 and frees both.
    IPtr<ICompteur> partie = Interroger<ICompteur>(static_cast<IInterfaceExtensible*>(o));
    ASSERT_TRUE(partie);
    EXPECT_EQ(partie->Valeur(), 42);
    EXPECT_EQ(o->CompteurReferences(), 1) << "the part counts on its container";
  }
  EXPECT_EQ(detruits, 1) << "the last release after construction frees it";
  EXPECT_EQ(detruitsPartie, 1);
}

// An object that is a member or on the stack never leaves its construction: a reference
// taken and dropped on it never frees it.
TEST(ObjetInterfacable, ObjectsNotMadeByCreerAreNeverFreedByARelease) {
  int detruits = 0;
  {
    // Declared directly and not made by Creer, the object stays marked as under construction. That
    // keeps the release below from destroying it before its scope does.
    TCompteur surLaPile(&detruits, true);
    { IPtr<ICompteur> p(&surLaPile); }
    EXPECT_EQ(detruits, 0);
    EXPECT_EQ(surLaPile.CompteurReferences(), 0);
    EXPECT_FALSE(surLaPile.EstConstruit());
  }
  EXPECT_EQ(detruits, 1) << "destroyed once, by its scope";
}

TEST(ObjetInterfacable, FreeOnZeroDecidesWhetherTheLastReleaseDestroys) {
  int detruits = 0;
  {
    IPtr<ICompteur> p(Creer<TCompteur>(&detruits, true));
    EXPECT_EQ(p->Valeur(), 42);
  }
  EXPECT_EQ(detruits, 1);

  // The raw pointer stays usable after p ends only because free-on-zero is false here.
  auto* possede = Creer<TCompteur>(&detruits, false);
  { IPtr<ICompteur> p(possede); }
  EXPECT_EQ(detruits, 1) << "an owned object survives its count reaching 0";
  EXPECT_EQ(possede->CompteurReferences(), 0);
  // No reference is left, so Free destroys the object at once and the counter goes from 1 to 2.
  possede->Free();
  EXPECT_EQ(detruits, 2);
}

TEST(ObjetInterfacable, QueryAnswersDeclaredInterfacesOnly) {
  int detruits = 0;
  IPtr<ICompteur> p(Creer<TCompteur>(&detruits, true));
  EXPECT_TRUE(Interroger<IInterface>(p));
  EXPECT_TRUE(Interroger<IAvecConteneur>(p));
  EXPECT_FALSE(Interroger<IAutre>(p));
  // A non-null value that is never dereferenced; starting from null would hide a query that leaves
  // the out value alone.
  void* brut = reinterpret_cast<void*>(1);
  EXPECT_EQ(p->QueryInterface(IAutre::IID, &brut), E_NOINTERFACE_);
  EXPECT_EQ(brut, nullptr) << "a failed query clears the out value";
  IPtr<ICompteur> encore = Interroger<ICompteur>(Interroger<IInterface>(p));
  // The two references are p and encore. The intermediate IInterface pointer was a temporary and
  // released its own at the end of the previous statement.
  EXPECT_EQ(dynamic_cast<TCompteur*>(encore.get())->CompteurReferences(), 2);
}

TEST(ObjetInterfacable, ExplicitFreeWhileReferencedIsDeferredToTheLastRelease) {
  for (bool libererSurZero : {true, false}) {
    int detruits = 0;
    auto* o = Creer<TCompteur>(&detruits, libererSurZero);
    IPtr<ICompteur> p(o);
    IPtr<ICompteur> q(p);
    // Free only records the request while p and q hold the object. The last release then destroys
    // it even with libererSurZero false, which alone would have kept it alive.
    o->Free();
    EXPECT_EQ(detruits, 0);
    EXPECT_EQ(p->Valeur(), 42) << "memory stays while referenced";
    p.reset();
    EXPECT_EQ(detruits, 0);
    q.reset();
    EXPECT_EQ(detruits, 1) << "freed once, at the last release";
  }
}

TEST(ObjetInterfacable, AggregationMovesCountingAndQueriesToTheContainer) {
  int detruitsConteneur = 0, detruitsAgrege = 0;
  IPtr<IAutre> conteneur(Creer<TAutre>(&detruitsConteneur, true));
  auto* agrege = Creer<TCompteur>(&detruitsAgrege, false);
  // The two references are taken before the object has a container, so they are first counted on
  // the object and must be moved when it is attached.
  IPtr<ICompteur> r1(agrege), r2(agrege);
  auto* c = dynamic_cast<TAutre*>(conteneur.get());
  ASSERT_EQ(c->CompteurReferences(), 1);

  EXPECT_TRUE(agrege->DefinirConteneur(conteneur.get()));
  // One reference from conteneur plus the two moved from the part: 1 + 2 = 3. Without the move,
  // releasing r1 and r2 would take away references the container never received.
  EXPECT_EQ(c->CompteurReferences(), 3) << "the container takes the two references";
  EXPECT_EQ(agrege->CompteurReferences(), 0);
  EXPECT_FALSE(agrege->DefinirConteneur(conteneur.get())) << "attached once only";

  // Queries through the aggregated object go to the container.
  EXPECT_TRUE(Interroger<IAutre>(r1));
  // The container is a TAutre, which does not declare ICompteur. DefinirConteneur redirects
  // queries without registering the part's interface, so even the part's own GUID is no longer
  // found.
  EXPECT_FALSE(Interroger<ICompteur>(r1));
  r1.reset();
  r2.reset();
  EXPECT_EQ(c->CompteurReferences(), 1);
  conteneur.reset();
  EXPECT_EQ(detruitsConteneur, 1);
  EXPECT_EQ(detruitsAgrege, 0);
  // The part was made with free-on-zero false and this container does not own it, so the test has
  // to destroy it.
  delete agrege;
}

TEST(ObjetInterfacable, AggregatedFreeOnZeroObjectEndsWithItsContainer) {
  int detruitsConteneur = 0, detruitsAgrege = 0;
  auto* conteneur = Creer<TAutre>(&detruitsConteneur, true);
  // The container has no reference of its own here; the single one held through the part is what
  // keeps it alive.
  IPtr<ICompteur> agrege(Creer<TCompteur>(&detruitsAgrege, conteneur, true));
  EXPECT_EQ(conteneur->CompteurReferences(), 1);
  agrege.reset();  // container reaches 0 through the aggregated object's own release
  EXPECT_EQ(detruitsConteneur, 1);
  EXPECT_EQ(detruitsAgrege, 1);
}

namespace {
// Owns an object aggregated into it and frees it when it ends.
class TConteneurProprietaire : public TObjetInterfacable, public virtual IAutre {
 public:
  TConteneurProprietaire(int* detruits, int* detruitsAgrege) : TObjetInterfacable(true), FDetruits(detruits) {
    // The part is given this object as container while the constructor is still running.
    // Free-on-zero is false because the destructor below ends the part itself.
    Agrege = Creer<TCompteur>(detruitsAgrege, static_cast<IAutre*>(this), false);
  }
  ~TConteneurProprietaire() override {
    MarquerDestruction();
    Agrege->Free();
    ++*FDetruits;
  }
  KR_INTERFACES(TObjetInterfacable, IAutre)
  int Autre() override { return 7; }
  TCompteur* Agrege;

 private:
  int* FDetruits;
};
}  // namespace

TEST(ObjetInterfacable, AggregatedObjectFreedByItsContainerDuringItsOwnRelease) {
  int detruitsConteneur = 0, detruitsAgrege = 0;
  auto* conteneur = Creer<TConteneurProprietaire>(&detruitsConteneur, &detruitsAgrege);
  // The pointer is typed as the part's interface, but its reference counts on the container, which
  // has no other. Releasing it therefore starts the container's destructor, which calls Free on
  // the part whose release is still running; each must end exactly once.
  IPtr<ICompteur> viaAgrege(static_cast<ICompteur*>(conteneur->Agrege));
  EXPECT_EQ(conteneur->CompteurReferences(), 1);
  viaAgrege.reset();  // the container ends inside the aggregated object's release and frees it
  EXPECT_EQ(detruitsConteneur, 1);
  EXPECT_EQ(detruitsAgrege, 1);
}

TEST(ObjetInterfacableExtensible, AddedInterfacesCountOnTheContainerAndEndWithIt) {
  int detruitsExt = 0, detruitsA = 0, detruitsB = 0;
  IPtr<IInterfaceExtensible> ext(Creer<TExtensible>(&detruitsExt));
  // The test keeps no reference on a or b. Once added they belong to the container, and the raw
  // pointers are not used after that.
  auto* a = Creer<TCompteur>(&detruitsA, true);
  auto* b = Creer<TAutre>(&detruitsB, true);
  EXPECT_TRUE(ext->AjouterInterface(ICompteur::IID, a));
  EXPECT_TRUE(ext->AjouterInterface(IAutre::IID, b));

  IPtr<ICompteur> viaConteneur = Interroger<ICompteur>(ext);
  ASSERT_TRUE(viaConteneur);
  EXPECT_EQ(viaConteneur->Valeur(), 42);
  EXPECT_EQ(Interroger<IAutre>(ext)->Autre(), 7);
  // This drops a reference counted on the container, which ext still holds, so neither the
  // container nor the part ends.
  viaConteneur.reset();
  EXPECT_EQ(detruitsA, 0);

  ext.reset();
  EXPECT_EQ(detruitsExt, 1);
  EXPECT_EQ(detruitsA, 1);
  EXPECT_EQ(detruitsB, 1);
}

TEST(ObjetInterfacableExtensible, RefusedAdditionsChangeNothing) {
  // One counter serves all the objects because this test does not check destructions. It is
  // declared first so that it outlives the pointers whose release runs the destructors.
  int d = 0;
  IPtr<IInterfaceExtensible> ext(Creer<TExtensible>(&d));
  IPtr<IInterfaceExtensible> autreExt(Creer<TExtensible>(&d));
  auto* a = Creer<TCompteur>(&d, true);
  IPtr<ICompteur> tenir(a);
  ASSERT_TRUE(ext->AjouterInterface(ICompteur::IID, a));

  auto* doublon = Creer<TCompteur>(&d, true);
  // A refused object does not pass to the container, so the test holds its own reference to have
  // it freed at the end.
  IPtr<ICompteur> tenirDoublon(doublon);
  EXPECT_FALSE(ext->AjouterInterface(ICompteur::IID, doublon)) << "GUID already present";
  EXPECT_EQ(doublon->Conteneur(), nullptr);

  auto* sansInterface = Creer<TAutre>(&d, true);
  IPtr<IAutre> tenirSans(sansInterface);
  EXPECT_FALSE(ext->AjouterInterface(ICompteur::IID, sansInterface)) << "does not answer the GUID";
  // Finding out whether the object answers the GUID must leave no reference behind: the count is
  // still the one held by tenirSans.
  EXPECT_EQ(sansInterface->CompteurReferences(), 1);

  EXPECT_FALSE(autreExt->AjouterInterface(ICompteur::IID, a)) << "already has a container";
  tenir.reset();
}

struct TFinaliseurs {
  // Finalisers are registered as plain functions without an argument, so the order they record has
  // to be static.
  static inline std::vector<int> ordre;
  static void Un() { ordre.push_back(1); }
  static void Deux() {
    ordre.push_back(2);
    // Registers during the finalisation itself, which checks that the list is read again after
    // each finaliser and not fixed at the start.
    TClasseNonInstanciable::InscrireFinalisation(&TFinaliseurs::Trois);
  }
  static void Trois() { ordre.push_back(3); }
  static void Echec() { throw std::runtime_error("échec"); }
  static void SeReinscrit() { TClasseNonInstanciable::InscrireFinalisation(&TFinaliseurs::SeReinscrit); }
};

// Finalises every class of the process: run in a process of its own.
TEST(ClasseFinalisable, FinalisersRunLastRegisteredFirst) {
  if (!DansProcessusPropre()) return;
  FinaliserClasses();  // start from an empty list
  TFinaliseurs::ordre.clear();
  TClasseNonInstanciable::InscrireFinalisation(&TFinaliseurs::Un);
  TClasseNonInstanciable::InscrireFinalisation(&TFinaliseurs::Echec);
  TClasseNonInstanciable::InscrireFinalisation(&TFinaliseurs::Deux);
  FinaliserClasses();
  // The list is Un, Echec, Deux and is taken from the end. Deux records 2 and adds Trois, which
  // records 3; Echec throws and records nothing; Un records 1.
  EXPECT_EQ(TFinaliseurs::ordre, (std::vector<int>{2, 3, 1}))
      << "a finaliser registered by another runs next; a failing one is skipped";
  EXPECT_EQ(NombreFinalisationsInscrites(), 0);

  TClasseNonInstanciable::InscrireFinalisation(&TFinaliseurs::SeReinscrit);
  FinaliserClasses();  // abandoned after 100 growths instead of looping forever
  EXPECT_EQ(NombreFinalisationsInscrites(), 0);
  // The registrations back, as main() made them, for the rest of the process.
  EnregistrerBibliotheques();
}

class TObjetSimple : public TObjetInterfacable {};

TEST(Instanciateur, CreatesFullyConstructedObjectsOfItsClass) {
  IPtr<IInstanciateur> inst(Creer<TInstanciateur<TObjetSimple>>());
  IPtr<IInterface> objet = inst->InstancierInterface();
  ASSERT_TRUE(objet);
  // TObjetSimple adds nothing to its base, so this answer comes from TObjetInterfacable.
  EXPECT_TRUE(Interroger<IAvecConteneur>(objet));
}

TEST(SectionCritiqueGlobale, SerialisesThreadsAndCanBeReleasedAndReused) {
  static TypeSectionCritiqueGlobale section;  // zero-initialised storage, no set-up call
  int compteur = 0;
  std::vector<std::thread> fils;
  for (int t = 0; t < 4; ++t)
    fils.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        EntrerSectionCritiqueGlobale(section);
        EntrerSectionCritiqueGlobale(section);  // recursive
        // compteur is a plain int protected only by the section. Without mutual exclusion,
        // increments could be lost and the total fall short of 4 x 10000.
        ++compteur;
        SortirSectionCritiqueGlobale(section);
        SortirSectionCritiqueGlobale(section);
      }
    });
  for (auto& f : fils) f.join();
  EXPECT_EQ(compteur, 40000);
  // Released only after the threads are joined, so none of them can still be inside the section or
  // about to enter it.
  LibererSectionCritiqueGlobale(section);
  EXPECT_EQ(section.Etat.load(), 0x80000000u) << "released, not initialised";
  // Entering a released section sets it up again for this use. The matching leave brings the state
  // back to released, so no second call to LibererSectionCritiqueGlobale is needed.
  EntrerSectionCritiqueGlobale(section);
  ++compteur;
  SortirSectionCritiqueGlobale(section);
  EXPECT_EQ(section.Etat.load(), 0x80000000u) << "initialised again, deleted by the last leave";
}

}  // namespace
