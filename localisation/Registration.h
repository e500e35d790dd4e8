#pragma once
// Registration entry point of the localisation library, called after the bases library's.
void EnregistrerLocalisation();
