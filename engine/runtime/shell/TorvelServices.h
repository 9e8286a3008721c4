#pragma once
// Free service functions of the shell.
class CTorvelString;

// "Error: %d" of the code.
void TorvelFormatError(int code, CTorvelString& result);

// Bits per pixel of a pixel format (0 for an unknown one), and the format for a depth
// (-1 for an unknown one).
int TorvelBitsPerPixel(int format);
int TorvelFormatFromBits(int bits);

// Creates the folder with every missing parent, without a shell; 1 when it exists after.
int TorvelMakeFolders(const char* path);

// srand with the process clock's milliseconds.
void TorvelSeedRandom();
