#pragma once
// Calls the registration entry point of every library the tests link, in layer order.
void EnregistrerBibliotheques();
