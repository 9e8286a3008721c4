#pragma once
// UTF-8 of 16-bit code units, as both protocol layers put text on the wire: every unit on
// its own (surrogates as three-octet forms), and read back without ever looking past the
// given octets.

// Octets of the UTF-8 of n units; writes them when out is not null.
int Utf8FromUnits(const char16_t* units, int n, char* out);
// Decodes n octets into out (room for n units); returns the units stored. Zero units are
// dropped, four-octet forms become surrogate pairs, a form cut short by the end of the
// octets or a lead octet that cannot start one gives U+FFFD.
int Utf8ToUnits(const char* in, int n, char16_t* out);
