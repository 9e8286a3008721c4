#pragma once
// A drawing recipe: the images of one file, each a size, a grid of cells and the statements
// that draw one cell (README.md describes the language).
#include <map>
#include <string>
#include <vector>

struct RecipeStatement {
    int line = 0;
    std::string op;
    std::vector<std::string> args;
    std::vector<RecipeStatement> body;     // if, else part below; repeat; define
    std::vector<RecipeStatement> elseBody; // if
};

struct RecipeImage {
    std::string name;
    int width = 0, height = 0;
    int columns = 1, rows = 1;
    int margin = 0;
    int id = -1;         // shown on the contact sheet; -1 none
    int jpegQuality = 0; // 0: PNG
    double background[3] = {0, 0, 0};
    bool cut = false; // write the clear middle beside it as NAME.cut (ImageCut.h)
    int line = 0;
    std::vector<RecipeStatement> body;
};

class CImageRecipe {
public:
    // Reads a recipe file; false with "file:line: message" on an error.
    bool Load(const std::string& path, std::string* error);
    bool Parse(const std::string& text, const std::string& source, std::string* error);

    const std::vector<RecipeImage>& Images() const { return m_images; }
    const std::map<std::string, std::vector<RecipeStatement>>& Defines() const { return m_defines; }
    // Statements outside any image: values every image sees.
    const std::vector<RecipeStatement>& Globals() const { return m_globals; }

    // Splits a line into words; "(...)" groups and "..." strings stay whole (strings keep
    // their quotes). A # outside a string ends the line.
    static std::vector<std::string> Split(const std::string& line);

private:
    std::vector<RecipeImage> m_images;
    std::map<std::string, std::vector<RecipeStatement>> m_defines;
    std::vector<RecipeStatement> m_globals;
    int m_includeDepth = 0;
};
