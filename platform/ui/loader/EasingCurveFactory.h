#pragma once
// Makes easing curves by name. An unknown name, "none" and a failed check all give the
// step curve, never null.
#include "engine/runtime/EasingCurveMap.h"
#include "platform/ui/widgets/EasingCurve.h"

class CEasingCurveFactory : public CEasingCurveMap {
public:
    CEasingCurveFactory() = default;
    ~CEasingCurveFactory();

    [[nodiscard]] int RegisterAll();
    IEasingCurve* Create(const CTorvelString& name, bool init, int count, const float* params);
    void Release() {}
};
