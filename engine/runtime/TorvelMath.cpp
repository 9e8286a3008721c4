/*
 * Provides the engine's number helpers: integer and fixed-point functions in which 256 stands for
 * 1.0, and thin float wrappers over the C++ maths library.
 */
#include "engine/runtime/TorvelMath.h"

#include <climits>
#include <cmath>
#include <cstdint>

// INT_MIN has no positive counterpart in an int, so it is returned unchanged.
int TorvelAbs(int v) { return v == INT_MIN ? v : v < 0 ? -v : v; }
float TorvelFabs(float v) { return std::fabs(v); }
// Clearing the lowest set bit leaves zero only for a power of two: 8 & 7 is 0, but 6 & 5 is 4.
int TorvelIsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0 ? 1 : 0; }

int TorvelFixedDiv(int a, int b)
{
    // Division by zero gives 0. As an example of the general case, 384 by 512 (1.5 by 2.0) gives
    // 192, which is 0.75.
    if (a == 0 || b == 0) return 0;
    if (b == 256) return a;
    if (a == b) return 256;
    // Widened so that a large a or the most negative a by -1 cannot overflow.
    return static_cast<int>(static_cast<int64_t>(a) * 256 / b);
}

int TorvelFixedSqrt(int x)
{
    if (x <= 0) return 0;
    // The floating-point root is only an estimate; the two loops settle it on the exact whole
    // root.
    uint32_t root = static_cast<uint32_t>(std::sqrt(static_cast<double>(x)));
    while (static_cast<uint64_t>(root) * root > static_cast<uint64_t>(x)) --root;
    while (static_cast<uint64_t>(root + 1) * (root + 1) <= static_cast<uint64_t>(x)) ++root;
    // The factor 16 is the root of the 256 scale: 1024 (4.0) has root 32 and gives 512 (2.0).
    return static_cast<int>(root * 16);
}

int TorvelFixedPow(int a, int b)
{
    // Adding 0.5 before truncation rounds to the nearest step.
    return static_cast<int>(
        0.5f + std::pow(static_cast<float>(a) / 256.0f, static_cast<float>(b) / 256.0f) * 256.0f);
}

float TorvelSqrt(float v) { return std::sqrt(v); }
float TorvelPow(float a, float b) { return std::pow(a, b); }
float TorvelLog(float v) { return std::log(v); }
float TorvelExp(float v) { return std::exp(v); }
float TorvelSin(float v) { return std::sin(v); }
float TorvelCos(float v) { return std::cos(v); }
float TorvelTan(float v) { return std::tan(v); }
float TorvelAsin(float v) { return std::asin(v); }
float TorvelAcos(float v) { return std::acos(v); }
float TorvelAtan(float v) { return std::atan(v); }
float TorvelAtan2(float y, float x)
{
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}
