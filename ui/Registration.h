#pragma once
// Registration entry point of the interface toolkit, called after the core libraries'
// (foundation, object model, communication, bases), in layer order.
void EnregistrerUi();
