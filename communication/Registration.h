#pragma once
// Registration entry point of the communication library, called after the object model's.
void EnregistrerCommunication();
