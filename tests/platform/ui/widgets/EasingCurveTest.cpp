/*
 * Creates easing curves by name through the factory and compares their values with numbers worked
 * out by hand. RegisterAll has to run before Create, since a name the factory does not know yields
 * the step curve and not null. Create and CreateInstance hand over ownership, so the tests keep
 * the results in unique_ptr.
 */
#include "platform/ui/widgets/EasingCurve.h"
#include "platform/ui/loader/EasingCurveFactory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

TEST(EasingCurve, ValuesOfEveryCurve)
{
    struct Case {
        const char* name;
        float t;
        float expected;
    };
    // Smoothstep at 0.25 is 3 * 0.0625 - 2 * 0.015625 = 0.15625, and the "out" form is 1 minus
    // that. Linear at 2 and pow2 at -1 show that the input is not clamped. The invert form, 1 - (1
    // - t)^4, equals one_minus_pow4 at 0.5, so the row at 0 tells them apart.
    const Case cases[] = {
        {"zero", 0.7f, 0.0f},
        {"one", 0.2f, 1.0f},
        {"linear", 0.3f, 0.3f},
        {"linear", 2.0f, 2.0f},
        {"step", 0.4999f, 0.0f},
        {"step", 0.5f, 1.0f},
        {"step", 1.0f, 1.0f},
        {"smoothstep", 0.25f, 0.15625f},
        {"smoothstep_out", 0.25f, 0.84375f},
        {"pow2", -1.0f, 1.0f},
        {"pow2", 0.5f, 0.25f},
        {"pow3", 0.5f, 0.125f},
        {"pow4", 0.5f, 0.0625f},
        {"pow8", 0.5f, 0.00390625f},
        {"one_minus_pow4", 0.5f, 0.9375f},
        {"one_minus_pow5", 0.5f, 0.96875f},
        {"one_minus_pow8", 0.5f, 0.99609375f},
        {"one_minus_invert_pow4", 0.5f, 0.9375f},
        {"one_minus_invert_pow4", 0.0f, 0.0f},
    };
    CEasingCurveFactory factory;
    EXPECT_EQ(TE_OK, factory.RegisterAll());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<IEasingCurve> curve(
            factory.Create(CTorvelString(c.name), true, 0, nullptr));
        ASSERT_NE(curve, nullptr);
        EXPECT_FLOAT_EQ(curve->Value(c.t), c.expected);
        std::unique_ptr<IEasingCurve> twin(curve->CreateInstance());
        EXPECT_NE(twin.get(), curve.get());
        EXPECT_FLOAT_EQ(twin->Value(c.t), c.expected);
    }
    // Comparisons with NaN are false, and the curve then ends on its upper value.
    EXPECT_EQ(CEasingCurveStep().Value(std::nanf("")), 1.0f);
}

TEST(EasingCurve, ExpoInOutOvershootsAndJumpsAtTheMiddle)
{
    CEasingCurveExpoInOut curve;
    // The ends are not exact: the curve starts just below 0 and finishes just above 1.
    EXPECT_NEAR(curve.Value(0.0f), -0.0000117f, 1e-7f);
    EXPECT_NEAR(curve.Value(0.25f), 0.015125f, 1e-6f);
    EXPECT_EQ(curve.Value(0.5f), 0.50025f);
    EXPECT_NEAR(curve.Value(0.4999f), 0.4995f, 1e-3f);
    EXPECT_NEAR(curve.Value(1.0f), 1.0000114f, 1e-7f);
}

TEST(EasingCurveFactory, UnknownNamesNoneAndCaseGiveTheStepCurve)
{
    CEasingCurveFactory factory;
    EXPECT_EQ(factory.RegisterAll(), 1);
    // A second registration also succeeds and adds no duplicates, so the count stays at 16.
    EXPECT_EQ(factory.RegisterAll(), 1);
    EXPECT_EQ(factory.Count(), 16);
    for (const char* name : {"none", "Linear", "", "bounce"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<IEasingCurve> curve(factory.Create(CTorvelString(name), false, 2, nullptr));
        ASSERT_NE(curve, nullptr);
        EXPECT_EQ(curve->Value(0.3f), 0.0f);
        EXPECT_EQ(curve->Value(0.7f), 1.0f);
    }
    // With nothing registered even "linear" falls back to the step curve, which gives 0 at 0.3.
    CEasingCurveFactory empty;
    std::unique_ptr<IEasingCurve> curve(empty.Create(CTorvelString("linear"), false, 0, nullptr));
    EXPECT_EQ(curve->Value(0.3f), 0.0f);
    factory.Release();
}
