// Any bytes as a drawing recipe: parsed or refused; expressions of every statement evaluated.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/imagegen/ImageRecipe.h"
#include "tools/imagegen/RecipeExpression.h"

namespace {

void EvaluateAll(const std::vector<RecipeStatement>& statements)
{
    const CRecipeExpression::Variables variables = {{"col", 1}, {"row", 2}};
    for (const RecipeStatement& s : statements) {
        for (const std::string& arg : s.args) {
            double value = 0;
            std::string error;
            CRecipeExpression::Evaluate(arg, variables, &value, &error);
        }
        EvaluateAll(s.body);
        EvaluateAll(s.elseBody);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CImageRecipe recipe;
    std::string error;
    // A source name without a folder: an include looks only beside the working folder.
    if (recipe.Parse(text, "fuzz", &error)) {
        for (const RecipeImage& image : recipe.Images()) EvaluateAll(image.body);
        for (const auto& [name, body] : recipe.Defines()) EvaluateAll(body);
    }
    return 0;
}
