/*
 * Interprets the statements of a recipe and turns them into cairo calls on a new image surface.
 * Paint() sets up a fresh set of names, a transform and a clip for each cell, then runs the
 * recipe's globals and the image's body there. Run() and Execute() call each other for nested
 * bodies, and argument expressions are evaluated at the moment a statement runs, so they see the
 * names as they stand then. The context, the gradient and the names are members shared by these
 * calls and have meaning only during Paint(). The first failure is kept as the message and stops
 * the remaining statements and cells.
 */
#include "tools/imagegen/RecipePainter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kDegrees = 3.14159265358979323846 / 180.0;
// Deep enough for real recipes, shallow enough to stop a define that calls itself.
constexpr int kMaxDepth = 32;
// The limit holds for each repeat by itself; nested repeats multiply.
constexpr int kMaxRepeat = 100000;

struct OperatorName {
    const char* name;
    cairo_operator_t op;
};

// The words the "op" statement accepts; Execute() searches this table, so a new row is enough to
// offer another operator.
const OperatorName kOperators[] = {{"over", CAIRO_OPERATOR_OVER},
                                   {"add", CAIRO_OPERATOR_ADD},
                                   {"atop", CAIRO_OPERATOR_ATOP},
                                   {"in", CAIRO_OPERATOR_IN},
                                   {"out", CAIRO_OPERATOR_OUT},
                                   {"clear", CAIRO_OPERATOR_CLEAR},
                                   {"source", CAIRO_OPERATOR_SOURCE},
                                   {"multiply", CAIRO_OPERATOR_MULTIPLY},
                                   {"screen", CAIRO_OPERATOR_SCREEN},
                                   {"dest_out", CAIRO_OPERATOR_DEST_OUT},
                                   {"dest_in", CAIRO_OPERATOR_DEST_IN},
                                   {"overlay", CAIRO_OPERATOR_OVERLAY},
                                   {"dest_over", CAIRO_OPERATOR_DEST_OVER}};

// Replaces every {expression} of a quoted text by its value as a whole number.
bool ExpandText(const std::string& quoted, const CRecipeExpression::Variables& variables,
                std::string* out, std::string* error)
{
    // The length test keeps a single quote character from counting as both the opening and the
    // closing one.
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') {
        *error = "a text is written in double quotes";
        return false;
    }
    const std::string text = quoted.substr(1, quoted.size() - 2);
    out->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '{') {
            *out += text[i];
            continue;
        }
        const size_t close = text.find('}', i);
        if (close == std::string::npos) {
            *error = "{ without }";
            return false;
        }
        // With row = 2, "No {row + 1}" becomes "No 3". lround takes halves away from zero, so 2.5
        // is written as 3.
        double v = 0;
        if (!CRecipeExpression::Evaluate(text.substr(i + 1, close - i - 1), variables, &v, error))
            return false;
        *out += std::to_string(static_cast<long>(std::lround(v)));
        // Continues after the brace, so the inserted digits are not scanned again.
        i = close;
    }
    return true;
}

} // namespace

// Returns false in all cases so that callers can write "return Fail(...)". A later message does
// not replace the first, which is nearest to the cause.
bool CRecipePainter::Fail(const RecipeStatement& s, const std::string& message)
{
    if (m_error.empty())
        m_error = m_imageName + " (line " + std::to_string(s.line) + ", " + s.op + "): " + message;
    return false;
}

// Evaluates count arguments starting at index first into out[0] onwards. The caller provides the
// room: Execute() has 8 slots and asks for 6 at most. Surplus arguments are not reported here.
bool CRecipePainter::Values(const RecipeStatement& s, size_t first, size_t count, double* out)
{
    if (s.args.size() < first + count) return Fail(s, "needs " + std::to_string(count) + " values");
    for (size_t i = 0; i < count; ++i) {
        std::string error;
        if (!CRecipeExpression::Evaluate(s.args[first + i], m_variables, &out[i], &error))
            return Fail(s, error);
    }
    return true;
}

// The caller owns the returned surface and releases it with cairo_surface_destroy. The image needs
// at least one column and one row, since both are used as divisors.
cairo_surface_t* CRecipePainter::Paint(const RecipeImage& image, double scale, std::string* error)
{
    m_error.clear();
    m_imageName = image.name;
    // A side smaller than a pixel at this scale stays one pixel (a 1 x 1 image stays whole).
    const double scaledW = std::max(1.0, image.width * scale);
    const double scaledH = std::max(1.0, image.height * scale);
    const int width = static_cast<int>(std::lround(scaledW));
    const int height = static_cast<int>(std::lround(scaledH));
    // Both sides must come out as whole pixels and split evenly into cells, or cells would share
    // pixels at their borders. A width of 96 in 4 columns passes at scale 0.125 (12 pixels) but
    // not at 0.0625 (6 pixels, remainder 2).
    if (std::fabs(width - scaledW) > 1e-9 || std::fabs(height - scaledH) > 1e-9 ||
        width % image.columns != 0 || height % image.rows != 0) {
        *error =
            image.name + ": the grid does not divide the image at scale " + std::to_string(scale);
        return nullptr;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    m_cr = cairo_create(surface);
    cairo_font_options_t* fonts = cairo_font_options_create();
    // Hinting would fit glyphs and their measures to the pixel grid, and text would then change
    // its proportions from one scale to another.
    cairo_font_options_set_hint_style(fonts, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(fonts, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(fonts, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(m_cr, fonts);
    cairo_font_options_destroy(fonts);

    // Cell sizes are in full-size units; the cairo_scale below brings them to the real surface
    // size.
    const double cellW = static_cast<double>(image.width) / image.columns;
    const double cellH = static_cast<double>(image.height) / image.rows;
    bool ok = true;
    for (int row = 0; row < image.rows && ok; ++row) {
        for (int col = 0; col < image.columns && ok; ++col) {
            // Names set while painting one cell must not reach the next.
            m_variables.clear();
            m_strings.clear();
            m_variables["col"] = col;
            m_variables["row"] = row;
            m_variables["cols"] = image.columns;
            m_variables["rows"] = image.rows;
            // Cells count from 0 along the rows: row 1, column 2 of 4 columns is cell 6.
            m_variables["cell"] = row * image.columns + col;
            m_variables["cw"] = cellW - 2 * image.margin;
            m_variables["ch"] = cellH - 2 * image.margin;
            m_variables["W"] = image.width;
            m_variables["H"] = image.height;
            // Keeps the transform, clip, colour and operator of one cell away from the next; the
            // matching restore is at the end of the loop body.
            cairo_save(m_cr);
            cairo_scale(m_cr, scale, scale);
            // Comes after the scale so that the offset is in full-size units: with cells 64 wide,
            // column 1 has its centre at 96, which lands on pixel 48 at scale 0.5.
            cairo_translate(m_cr, (col + 0.5) * cellW, (row + 0.5) * cellH);
            cairo_rectangle(m_cr, -cellW / 2 + image.margin, -cellH / 2 + image.margin,
                            cellW - 2 * image.margin, cellH - 2 * image.margin);
            // Clipping also empties the path, so the recipe does not begin with this rectangle in
            // it.
            cairo_clip(m_cr);
            cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_ROUND);
            cairo_set_source_rgba(m_cr, 1, 1, 1, 1);
            // The globals run again for each cell, so they can depend on col, row and the like. If
            // they fail, the body is skipped.
            ok = Run(m_recipe.Globals(), 0) && Run(image.body, 0);
            // Gives up the painter's own reference; the context holds another while the gradient
            // is its source. The null makes a "stop" in the next cell fail unless that cell starts
            // its own gradient.
            if (m_gradient) {
                cairo_pattern_destroy(m_gradient);
                m_gradient = nullptr;
            }
            cairo_restore(m_cr);
        }
    }
    // A cairo context keeps its first error and ignores later drawing, so one check after all
    // cells is enough. These errors carry no recipe line.
    if (ok && cairo_status(m_cr) != CAIRO_STATUS_SUCCESS) {
        m_error = image.name + ": " + cairo_status_to_string(cairo_status(m_cr));
        ok = false;
    }
    cairo_destroy(m_cr);
    m_cr = nullptr;
    if (!ok) {
        *error = m_error;
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // Finishes pending drawing, so that the caller can read the pixels directly.
    cairo_surface_flush(surface);
    return surface;
}

// An empty list succeeds, which is what an "if" relies on when the chosen branch has no
// statements.
bool CRecipePainter::Run(const std::vector<RecipeStatement>& statements, int depth)
{
    for (const RecipeStatement& s : statements)
        if (!Execute(s, depth)) return false;
    return true;
}

// Runs one statement, chosen by comparing its word in turn. Branches that return early do so with
// their own result; the others reach the last line.
bool CRecipePainter::Execute(const RecipeStatement& s, int depth)
{
    cairo_t* cr = m_cr;
    const std::string& op = s.op;
    double v[8] = {};
    auto need = [&](size_t n) { return Values(s, 0, n, v); };
    // Cannot return a failure itself: a bad expression is only recorded in m_error, the statement
    // still makes its cairo call, and the last line of Execute() then reports the failure.
    auto optional = [&](size_t index, double fallback) {
        if (s.args.size() <= index) return fallback;
        double value = fallback;
        Values(s, index, 1, &value);
        return value;
    };

    if (op == "set") {
        if (s.args.size() != 2) return Fail(s, "set NAME VALUE");
        // Quoted values go to a map of their own, unexpanded; the {expressions} inside are
        // evaluated when "text" uses them, with the names of that moment.
        if (!s.args[1].empty() && s.args[1][0] == '"') {
            m_strings[s.args[0]] = s.args[1];
            return true;
        }
        if (!Values(s, 1, 1, v)) return false;
        m_variables[s.args[0]] = v[0];
    } else if (op == "if") {
        if (!need(1)) return false;
        return Run(v[0] != 0 ? s.body : s.elseBody, depth);
    } else if (op == "repeat") {
        // Asking for the argument at index 1 also proves that index 0, the counter's name, exists.
        if (!Values(s, 1, 1, v)) return false;
        // The count is cut to a whole number: 3.9 runs 3 rounds, and 0 or less runs none.
        const int count = static_cast<int>(v[0]);
        if (count > kMaxRepeat) return Fail(s, "too many repeats");
        for (int i = 0; i < count; ++i) {
            // Set anew from i in each round, so a body that changes the counter does not change
            // the number of rounds. Afterwards the name keeps its last value.
            m_variables[s.args[0]] = i;
            if (!Run(s.body, depth)) return false;
        }
    } else if (op == "call") {
        if (s.args.size() != 1) return Fail(s, "call NAME");
        const auto it = m_recipe.Defines().find(s.args[0]);
        if (it == m_recipe.Defines().end()) return Fail(s, "no define named " + s.args[0]);
        // Only "call" raises the depth, so 32 calls may be nested and the next one fails. A define
        // has no names of its own: it reads and changes those of its caller.
        if (depth >= kMaxDepth) return Fail(s, "defines nested too deep");
        return Run(it->second, depth + 1);
    } else if (op == "rgb") {
        if (!need(3)) return false;
        cairo_set_source_rgba(cr, v[0], v[1], v[2], optional(3, 1.0));
    } else if (op == "linear" || op == "radial") {
        // The pointer is cleared before the arguments are read; if they fail, Paint() would
        // otherwise destroy the same pattern a second time.
        if (m_gradient) cairo_pattern_destroy(m_gradient);
        m_gradient = nullptr;
        if (op == "linear") {
            if (!need(4)) return false;
            m_gradient = cairo_pattern_create_linear(v[0], v[1], v[2], v[3]);
        } else {
            if (!need(6)) return false;
            m_gradient = cairo_pattern_create_radial(v[0], v[1], v[2], v[3], v[4], v[5]);
        }
        // Stops added later still count, because the context refers to this same pattern. Its
        // coordinates are fixed to the transform in force here, so a later translate does not move
        // the gradient.
        cairo_set_source(cr, m_gradient);
    } else if (op == "stop") {
        if (!m_gradient) return Fail(s, "stop without linear or radial");
        if (!need(4)) return false;
        cairo_pattern_add_color_stop_rgba(m_gradient, v[0], v[1], v[2], v[3], optional(4, 1.0));
    } else if (op == "move") {
        if (!need(2)) return false;
        cairo_move_to(cr, v[0], v[1]);
    } else if (op == "line") {
        if (!need(2)) return false;
        cairo_line_to(cr, v[0], v[1]);
    } else if (op == "curve") {
        if (!need(6)) return false;
        cairo_curve_to(cr, v[0], v[1], v[2], v[3], v[4], v[5]);
    } else if (op == "arc" || op == "arcn") {
        // The angles are in degrees. With y pointing down, "arc" runs clockwise on screen and
        // "arcn" the other way, and a line joins the arc to the current point if there is one.
        if (!need(5)) return false;
        (op == "arc" ? cairo_arc : cairo_arc_negative)(cr, v[0], v[1], v[2], v[3] * kDegrees,
                                                       v[4] * kDegrees);
    } else if (op == "close") {
        cairo_close_path(cr);
    } else if (op == "newpath") {
        cairo_new_path(cr);
    } else if (op == "circle") {
        if (!need(3)) return false;
        // Without a new sub-path, cairo would draw a line from the current point to the start of
        // the circle.
        cairo_new_sub_path(cr);
        cairo_arc(cr, v[0], v[1], std::fabs(v[2]), 0, 2 * M_PI);
        cairo_close_path(cr);
    } else if (op == "ellipse") {
        if (!need(4)) return false;
        // A zero radius would make the scale below impossible to invert and put the context into
        // an error state, so nothing is added.
        if (v[2] == 0 || v[3] == 0) return true;
        cairo_save(cr);
        cairo_translate(cr, v[0], v[1]);
        cairo_scale(cr, std::fabs(v[2]), std::fabs(v[3]));
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_close_path(cr);
        // The path survives the restore, while the scale does not; a later stroke therefore has an
        // even width around the ellipse.
        cairo_restore(cr);
    } else if (op == "rect") {
        if (!need(4)) return false;
        cairo_rectangle(cr, v[0], v[1], v[2], v[3]);
    } else if (op == "box" || op == "rbox") {
        if (!need(op == "box" ? 4 : 5)) return false;
        // The arguments are a centre and half sizes, unlike "rect": box 10 20 4 3 covers x 6 to 14
        // and y 17 to 23.
        const double x = v[0] - v[2], y = v[1] - v[3], w = 2 * v[2], h = 2 * v[3];
        // The radius is held to the smaller half size, so opposite corners can meet but not
        // overlap: half sizes 4 and 3 with radius 5 use 3.
        const double r = op == "box" ? 0 : std::min(std::fabs(v[4]), std::min(v[2], v[3]));
        cairo_new_sub_path(cr);
        if (r <= 0) {
            cairo_rectangle(cr, x, y, w, h);
        } else {
            // Clockwise from the top right corner; cairo joins each arc to the one before with a
            // line, which makes the straight sides.
            cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
            cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
            cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
            cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
            cairo_close_path(cr);
        }
    } else if (op == "star") {
        // star CX CY POINTS OUTER INNER ROTATION
        if (!need(6)) return false;
        const int points = static_cast<int>(v[2]);
        if (points < 2 || points > 64) return Fail(s, "a star has 2..64 points");
        cairo_new_sub_path(cr);
        // Even corners lie on the outer radius, odd ones on the inner. Five points give 10 corners
        // 36 degrees apart, and the -90 puts the first at the top when the rotation is 0.
        for (int i = 0; i < 2 * points; ++i) {
            const double r = (i % 2 == 0) ? v[3] : v[4];
            const double a = (v[5] - 90 + i * 180.0 / points) * kDegrees;
            cairo_line_to(cr, v[0] + r * std::cos(a), v[1] + r * std::sin(a));
        }
        cairo_close_path(cr);
    } else if (op == "fill") {
        // Empties the path; "fillp" keeps it, for instance to stroke the same shape next.
        cairo_fill(cr);
    } else if (op == "fillp") {
        cairo_fill_preserve(cr);
    } else if (op == "stroke" || op == "strokep") {
        if (!need(1)) return false;
        // The width is measured under the transform in force at the stroke, so a preceding "scale"
        // thickens or thins the line.
        cairo_set_line_width(cr, v[0]);
        (op == "stroke" ? cairo_stroke : cairo_stroke_preserve)(cr);
    } else if (op == "clip") {
        // Can only narrow the drawing area; a "restore" to an earlier "save" widens it again.
        cairo_clip(cr);
    } else if (op == "paint") {
        cairo_paint_with_alpha(cr, optional(0, 1.0));
    } else if (op == "save") {
        // Covers cairo's state only: the path and the recipe's names are not saved.
        cairo_save(cr);
    } else if (op == "restore") {
        cairo_restore(cr);
    } else if (op == "translate") {
        if (!need(2)) return false;
        cairo_translate(cr, v[0], v[1]);
    } else if (op == "rotate") {
        if (!need(1)) return false;
        cairo_rotate(cr, v[0] * kDegrees);
    } else if (op == "scale") {
        if (!need(1)) return false;
        // One value scales both directions alike; a negative one mirrors.
        const double sy = optional(1, v[0]);
        // Caught here because cairo would report it only after all cells, without the line.
        if (v[0] == 0 || sy == 0) return Fail(s, "scale by 0");
        cairo_scale(cr, v[0], sy);
    } else if (op == "op") {
        if (s.args.size() != 1) return Fail(s, "op NAME");
        for (const OperatorName& o : kOperators) {
            if (s.args[0] == o.name) {
                cairo_set_operator(cr, o.op);
                return true;
            }
        }
        return Fail(s, "unknown operator " + s.args[0]);
    } else if (op == "text") {
        // text X Y SIZE "TEXT" [bold] : the text's outline added to the path, centred on X Y
        if (s.args.size() < 4 || s.args.size() > 5) return Fail(s, "text X Y SIZE \"TEXT\" [bold]");
        if (!need(3)) return false;
        std::string text, error;
        // A name that was never set falls through as it stands and is then refused by ExpandText()
        // for lacking quotes.
        const auto named = m_strings.find(s.args[3]);
        const std::string& quoted = named != m_strings.end() ? named->second : s.args[3];
        if (!ExpandText(quoted, m_variables, &text, &error)) return Fail(s, error);
        const bool bold = s.args.size() == 5 && s.args[4] == "bold";
        if (s.args.size() == 5 && !bold) return Fail(s, "unknown text option " + s.args[4]);
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                               bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, v[2]);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, text.c_str(), &extents);
        // Centres the visible ink rather than the advance width: with X = 0, a bearing of 2 and a
        // width of 20, the text starts at -12 and its ink runs from -10 to 10.
        cairo_move_to(cr, v[0] - extents.x_bearing - extents.width / 2,
                      v[1] - extents.y_bearing - extents.height / 2);
        cairo_text_path(cr, text.c_str());
    } else {
        return Fail(s, "unknown statement");
    }
    return m_error.empty();
}
