/*
 * Defines the communication library's registration entry point, whose body is empty.
 */
#include "communication/Registration.h"

void EnregistrerCommunication() {}
