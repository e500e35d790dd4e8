#pragma once
// What the print options need of the system's default printer: its resolution and the part
// of the paper it cannot print. Behind a replaceable routine, so that a machine without a
// printer (and the tests) can give these figures.

#include <functional>
#include <optional>

#include "foundation/kernel/KrExceptions.h"

KR_RESOURCESTRING(ImprimanteParDefaut_RS_AucuneImprimante, "Aucune imprimante n'est installée.");

KR_DECLARER_EXCEPTION(EImprimanteIndisponible, Exception);

struct TInfosImprimante {
  int ResolutionX = 0;  // pixels per inch
  int ResolutionY = 0;
  int DecalagePhysiqueX = 0;  // pixels the device cannot print at the left of the paper
  int DecalagePhysiqueY = 0;  // and at its top
};

// The default printer's figures, or nothing when the system has no printer.
using TFournisseurImprimante = std::function<std::optional<TInfosImprimante>()>;

[[nodiscard]] std::optional<TInfosImprimante> InfosImprimanteParDefaut();
// Replaces the routine (an empty function: the system's default printer again).
void DefinirFournisseurImprimante(TFournisseurImprimante fournisseur);
