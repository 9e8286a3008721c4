#pragma once
// Draws the images of a recipe with cairo, one cell at a time: the cell's origin is its
// centre, its units are pixels of the full-size drawing, and everything outside the cell
// less its margin stays transparent.
#include "tools/imagegen/ImageRecipe.h"
#include "tools/imagegen/RecipeExpression.h"

#include <cairo.h>

#include <map>
#include <string>

class CRecipePainter {
public:
    explicit CRecipePainter(const CImageRecipe& recipe) : m_recipe(recipe) {}

    // A new ARGB surface of the image at scale (1 full size, 0.5 half); null with a message.
    cairo_surface_t* Paint(const RecipeImage& image, double scale, std::string* error);

private:
    bool Run(const std::vector<RecipeStatement>& statements, int depth);
    bool Execute(const RecipeStatement& s, int depth);
    bool Values(const RecipeStatement& s, size_t first, size_t count, double* out);
    bool Fail(const RecipeStatement& s, const std::string& message);

    const CImageRecipe& m_recipe;
    CRecipeExpression::Variables m_variables;
    std::map<std::string, std::string> m_strings; // texts set by name, with their quotes
    cairo_t* m_cr = nullptr;
    cairo_pattern_t* m_gradient = nullptr;
    std::string m_error;
    std::string m_imageName;
};
