#pragma once
// Numeric helpers: 8.8 fixed point and thin wrappers of the single-precision C maths.
int TorvelAbs(int v); // the most negative int is returned unchanged
float TorvelFabs(float v);
int TorvelIsPowerOfTwo(int v);

int TorvelFixedDiv(int a, int b);
int TorvelFixedSqrt(int x);
int TorvelFixedPow(int a, int b);

float TorvelSqrt(float v);
float TorvelPow(float a, float b);
float TorvelLog(float v);
float TorvelExp(float v);
float TorvelSin(float v);
float TorvelCos(float v);
float TorvelTan(float v);
float TorvelAsin(float v);
float TorvelAcos(float v);
float TorvelAtan(float v);
float TorvelAtan2(float y, float x); // computed in double precision
