#pragma once
// Arithmetic of the drawing recipes: numbers, named values, + - * / %, comparisons, && ||,
// ! and a few functions (sin and cos take degrees; rand(x) is a fixed hash into 0..1, so
// every drawing is the same on every run).
#include <map>
#include <string>

class CRecipeExpression {
public:
    using Variables = std::map<std::string, double>;

    // Evaluates text against the variables; false with a message on a syntax error or an
    // unknown name.
    static bool Evaluate(const std::string& text, const Variables& variables, double* value,
                         std::string* error);

    // The hash behind rand(), also used by the painter.
    static double Hash(double x);
};
