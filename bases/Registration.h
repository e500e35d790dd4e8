#pragma once
// Registration entry point of the bases library, called after the communication library's.
void EnregistrerBases();
