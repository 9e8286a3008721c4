/*
 * Turns curve names into new curve objects through a table of creators. RegisterAll copies the
 * table into the inherited map under hashed names, and Create looks a name up there, so before
 * registration every name gives the step curve. The caller receives a new object each time.
 */
#include "platform/ui/loader/EasingCurveFactory.h"

namespace {
template <class T>
IEasingCurve* Make(int, const float*)
{
    return new T;
}

IEasingCurve* MakeNone(int, const float*) { return nullptr; }

struct CurveName {
    const wchar_t* name;
    TorvelEasingCurveCreator creator;
};

// A further curve needs only a row here, as RegisterAll walks the whole table. The creators shown
// ignore the count and the parameters.
const CurveName kCurves[] = {
    {L"none", MakeNone},
    {L"zero", Make<CEasingCurveZero>},
    {L"one", Make<CEasingCurveOne>},
    {L"linear", Make<CEasingCurveLinear>},
    {L"step", Make<CEasingCurveStep>},
    {L"smoothstep", Make<CEasingCurveSmoothstep>},
    {L"smoothstep_out", Make<CEasingCurveSmoothstepOut>},
    {L"pow2", Make<CEasingCurvePow2>},
    {L"pow3", Make<CEasingCurvePow3>},
    {L"pow4", Make<CEasingCurvePow4>},
    {L"one_minus_pow4", Make<CEasingCurveOneMinusPow4>},
    {L"one_minus_pow5", Make<CEasingCurveOneMinusPow5>},
    {L"pow8", Make<CEasingCurvePow8>},
    {L"one_minus_pow8", Make<CEasingCurveOneMinusPow8>},
    {L"one_minus_invert_pow4", Make<CEasingCurveOneMinusInvertPow4>},
    {L"expo_inout", Make<CEasingCurveExpoInOut>},
};
} // namespace

CEasingCurveFactory::~CEasingCurveFactory() { Clear(); }

int CEasingCurveFactory::RegisterAll()
{
    for (const CurveName& c : kCurves) Add(CTorvelHashedString(CTorvelString(c.name)), c.creator);
    return TE_OK;
}

IEasingCurve* CEasingCurveFactory::Create(const CTorvelString& name, bool init, int count,
                                          const float* params)
{
    const int index = Find(CTorvelHashedString(name));
    IEasingCurve* curve = index >= 0 ? At(index).value(count, params) : nullptr;
    // Init reports failure with zero; the rejected curve is deleted here and the step curve below
    // takes its place, without an Init of its own.
    if (curve && init && !curve->Init()) {
        delete curve;
        curve = nullptr;
    }
    return curve ? curve : Make<CEasingCurveStep>(count, params);
}
