#pragma once
// The product's titles for the screens, read from the product information in a file of their
// own: its header cannot be included beside the toolkit's (both name a TNotifyEvent).

#include <QString>

struct TypeVersion;

// The relay's product title with its version (`nbNumeros` numbers); empty without product
// information.
[[nodiscard]] QString TitreProduitRelais(int nbNumeros);
// The plain product title of a version (no relay name, no edition code).
[[nodiscard]] QString TitreProduitVersion(const TypeVersion& version, int nbNumeros);
// The application's display name and its component code; empty without product information.
[[nodiscard]] QString NomAfficheApplication();
[[nodiscard]] QString ComposantApplication();
