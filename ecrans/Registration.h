#pragma once
// Registration of the relay's screens: installs their window factory (relay/FenetresRelais.h).

void EnregistrerEcrans();
