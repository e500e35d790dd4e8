#pragma once
// Linux layers standing in for the operating-system facilities the program was designed
// around. The rest of the code reaches the operating system only through this folder.
