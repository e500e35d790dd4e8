#pragma once
// Registration entry point of the object-model library (meta-information, serialisers,
// comparers), called after the foundation's.
void EnregistrerObjectModel();
