/*
 * Declares the curve interface and, through one macro, a class for each curve. The classes differ
 * only in Value, which is defined in the source file; creation and Init are the same for all of
 * them.
 */
#pragma once
// Stateless curves that map a time fraction to an output value. Inputs are not clamped.
class IEasingCurve {
public:
    // Lets a curve be deleted through an IEasingCurve pointer.
    virtual ~IEasingCurve() = default;
    virtual float Value(float t) const = 0;
    virtual bool Init() = 0;
    // Returns a new object of the same class, which the caller has to delete.
    virtual IEasingCurve* CreateInstance() const = 0;
};

// A new curve needs a line in the list below and its own Value definition, or the program will not
// link once the class is used.
#define THORNET_EASING_CURVE(Name)                                                                 \
    class Name : public IEasingCurve {                                                             \
    public:                                                                                        \
        float Value(float t) const override;                                                       \
        bool Init() override { return true; }                                                      \
        IEasingCurve* CreateInstance() const override { return new Name; }                         \
    };

THORNET_EASING_CURVE(CEasingCurveZero)
THORNET_EASING_CURVE(CEasingCurveOne)
THORNET_EASING_CURVE(CEasingCurveLinear)
THORNET_EASING_CURVE(CEasingCurveStep)
THORNET_EASING_CURVE(CEasingCurveSmoothstep)
THORNET_EASING_CURVE(CEasingCurveSmoothstepOut)
THORNET_EASING_CURVE(CEasingCurvePow2)
THORNET_EASING_CURVE(CEasingCurvePow3)
THORNET_EASING_CURVE(CEasingCurvePow4)
THORNET_EASING_CURVE(CEasingCurvePow8)
THORNET_EASING_CURVE(CEasingCurveOneMinusPow4)
THORNET_EASING_CURVE(CEasingCurveOneMinusPow5)
THORNET_EASING_CURVE(CEasingCurveOneMinusPow8)
THORNET_EASING_CURVE(CEasingCurveOneMinusInvertPow4)
THORNET_EASING_CURVE(CEasingCurveExpoInOut)

#undef THORNET_EASING_CURVE
