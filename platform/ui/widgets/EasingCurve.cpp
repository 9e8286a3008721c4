/*
 * Evaluates the easing formulas, with powers built by repeated squaring to save multiplications.
 * Most curves rise from 0 to 1 over the range 0 to 1, while SmoothstepOut and the OneMinusPow
 * group fall from 1 to 0.
 */
#include "platform/ui/widgets/EasingCurve.h"

#include <cmath>

float CEasingCurveZero::Value(float) const { return 0.0f; }
float CEasingCurveOne::Value(float) const { return 1.0f; }
float CEasingCurveLinear::Value(float t) const { return t; }
// NaN does not compare and gives 1.
float CEasingCurveStep::Value(float t) const { return t < 0.5f ? 0.0f : 1.0f; }
float CEasingCurveSmoothstep::Value(float t) const { return t * t * (3.0f - 2.0f * t); }
// Equals 1 minus Smoothstep: at t = 0.25 they give 0.84375 and 0.15625.
float CEasingCurveSmoothstepOut::Value(float t) const { return 1.0f + t * t * (2.0f * t - 3.0f); }
float CEasingCurvePow2::Value(float t) const { return t * t; }
float CEasingCurvePow3::Value(float t) const { return t * t * t; }

float CEasingCurvePow4::Value(float t) const
{
    const float s = t * t;
    return s * s;
}

float CEasingCurvePow8::Value(float t) const
{
    const float s = t * t;
    const float q = s * s;
    return q * q;
}

float CEasingCurveOneMinusPow4::Value(float t) const { return 1.0f - (t * t) * (t * t); }

float CEasingCurveOneMinusPow5::Value(float t) const
{
    const float s = t * t;
    return 1.0f - s * s * t;
}

float CEasingCurveOneMinusPow8::Value(float t) const
{
    const float s = t * t;
    const float q = s * s;
    return 1.0f - q * q;
}

// Rises fast and then flattens: t = 0.5 already gives 0.9375.
float CEasingCurveOneMinusInvertPow4::Value(float t) const
{
    const float u = 1.0f - t;
    const float s = u * u;
    return 1.0f - s * s;
}

float CEasingCurveExpoInOut::Value(float t) const
{
    const float u = 2.0f * t;
    // The small constants pull the ends to within about 0.00002 of 0 and 1. The halves meet near
    // 0.5, with a step from 0.4995 to 0.50025.
    if (u < 1.0f) return 0.5f * std::pow(2.0f, 10.0f * (u - 1.0f)) - 0.0005f;
    return 0.50025f * (2.0f - std::pow(2.0f, -10.0f * (u - 1.0f)));
}
