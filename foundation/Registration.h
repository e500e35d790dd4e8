#pragma once
// Registration entry point of the foundation library: registers its modules' meta-information,
// serialisers and comparers in a fixed order. The program's main and every test main call the
// libraries' entry points in layer order.
void EnregistrerFoundation();
