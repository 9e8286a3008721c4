/*
 * Evaluates a recipe's arithmetic while reading it, by recursive descent: no tree is built, and
 * each method returns the value of the text it has just passed. One method stands for each level
 * of precedence and asks the next tighter one for its operands, from || at the loosest down to a
 * number, name, call or parenthesis, which starts again at the loosest. The levels share the read
 * position and the first error message. An error moves the position to the end of the text, so the
 * pending calls find nothing more to read and return on their own.
 */
#include "tools/imagegen/RecipeExpression.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegrees = kPi / 180.0;

class Parser {
public:
    Parser(const std::string& text, const CRecipeExpression::Variables& variables)
        : m_text(text), m_variables(variables)
    {}

    // The value is written even when the result is false, so a caller must check the result before
    // using it.
    bool Run(double* value, std::string* error)
    {
        *value = Or();
        Skip();
        // Or() stops at the first thing it cannot use, so leftovers show up here: "2 3" reads the
        // 2 and then fails at the 3.
        if (m_error.empty() && m_pos != m_text.size()) m_error = "unexpected text";
        if (!m_error.empty()) {
            *error = m_error + " in \"" + m_text + "\"";
            return false;
        }
        return true;
    }

private:
    void Skip()
    {
        while (m_pos < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_pos])))
            ++m_pos;
    }

    // Moves past op only on a match, but the blanks before it stay skipped either way.
    bool Take(const char* op)
    {
        Skip();
        const size_t n = std::strlen(op);
        if (m_text.compare(m_pos, n, op) != 0) return false;
        // "<" must not swallow the "<" of "<=".
        if (n == 1 && (op[0] == '<' || op[0] == '>' || op[0] == '!') && m_pos + 1 < m_text.size() &&
            m_text[m_pos + 1] == '=')
            return false;
        m_pos += n;
        return true;
    }

    double Or()
    {
        double a = And();
        // Both sides are evaluated even when the first one decides, because evaluating is also
        // what moves past the text: "1 || 1/0" still fails with a division by zero.
        while (Take("||")) {
            const double b = And();
            a = (a != 0 || b != 0) ? 1 : 0;
        }
        return a;
    }

    double And()
    {
        double a = Compare();
        while (Take("&&")) {
            const double b = Compare();
            a = (a != 0 && b != 0) ? 1 : 0;
        }
        return a;
    }

    double Compare()
    {
        double a = Sum();
        // All six comparisons share one level and group from the left, each giving 1 or 0: "3 > 2
        // > 1" becomes 1 > 1, which is 0.
        for (;;) {
            if (Take("<="))
                a = a <= Sum();
            else if (Take(">="))
                a = a >= Sum();
            else if (Take("=="))
                a = a == Sum();
            else if (Take("!="))
                a = a != Sum();
            else if (Take("<"))
                a = a < Sum();
            else if (Take(">"))
                a = a > Sum();
            else
                return a;
        }
    }

    double Sum()
    {
        double a = Product();
        for (;;) {
            if (Take("+"))
                a += Product();
            else if (Take("-"))
                a -= Product();
            else
                return a;
        }
    }

    double Product()
    {
        double a = Unary();
        for (;;) {
            if (Take("*"))
                a *= Unary();
            else if (Take("/")) {
                const double b = Unary();
                if (b == 0) {
                    Fail("division by zero");
                    return 0;
                }
                a /= b;
            } else if (Take("%")) {
                const double b = Unary();
                if (b == 0) {
                    Fail("division by zero");
                    return 0;
                }
                a = std::fmod(a, b);
                // fmod keeps the sign of the left side, so a negative remainder is lifted into the
                // range of the divisor: -7 % 3 gives -1, then 2.
                if (a < 0) a += std::fabs(b);
            } else
                return a;
        }
    }

    double Unary()
    {
        // The operand is again a Unary(), so signs can be stacked, and they bind tighter than the
        // two-sided operators: "!a == b" compares !a with b.
        if (Take("-")) return -Unary();
        if (Take("+")) return Unary();
        if (Take("!")) return Unary() == 0 ? 1 : 0;
        return Primary();
    }

    double Primary()
    {
        Skip();
        if (m_pos >= m_text.size()) {
            Fail("missing value");
            return 0;
        }
        const char c = m_text[m_pos];
        if (c == '(') {
            ++m_pos;
            const double v = Or();
            if (!Take(")")) Fail("missing )");
            return v;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
            char* end = nullptr;
            // strtod decides where the number ends, so 1e3 is read as 1000. A lone "." moves
            // nothing and stays unread; no operator matches it, so the expression fails.
            const double v = std::strtod(m_text.c_str() + m_pos, &end);
            m_pos = static_cast<size_t>(end - m_text.c_str());
            return v;
        }
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            const size_t start = m_pos;
            while (
                m_pos < m_text.size() &&
                (std::isalnum(static_cast<unsigned char>(m_text[m_pos])) || m_text[m_pos] == '_'))
                ++m_pos;
            const std::string name = m_text.substr(start, m_pos - start);
            // A parenthesis after the name makes it a function even if a variable has the same
            // name. Likewise pi is tested before the variables, so a variable cannot replace it.
            if (Take("(")) return Call(name);
            if (name == "pi") return kPi;
            const auto it = m_variables.find(name);
            if (it == m_variables.end()) {
                Fail("unknown name " + name);
                return 0;
            }
            return it->second;
        }
        Fail(std::string("unexpected ") + c);
        return 0;
    }

    double Call(const std::string& name)
    {
        std::vector<double> args;
        if (!Take(")")) {
            do {
                args.push_back(Or());
            } while (Take(","));
            // A failed argument also ends up here, since it left the position at the end; Fail()
            // then keeps the earlier message.
            if (!Take(")")) {
                Fail("missing ) after arguments of " + name);
                return 0;
            }
        }
        struct Function {
            const char* name;
            size_t arity;
        };
        // Each name needs its own branch in Apply(), whose last lines compute smooth for whatever
        // did not match. The arity check below is what lets Apply() index the arguments without
        // testing their number.
        static const Function kFunctions[] = {{"sin", 1},   {"cos", 1},   {"abs", 1}, {"sqrt", 1},
                                              {"floor", 1}, {"rand", 1},  {"min", 2}, {"max", 2},
                                              {"pow", 2},   {"atan2", 2}, {"mix", 3}, {"clamp", 3},
                                              {"step", 2},  {"smooth", 3}};
        for (const Function& f : kFunctions) {
            if (name != f.name) continue;
            if (args.size() != f.arity) {
                Fail(name + " takes " + std::to_string(f.arity) + " arguments");
                return 0;
            }
            return Apply(name, args);
        }
        Fail("unknown function " + name);
        return 0;
    }

    static double Apply(const std::string& n, const std::vector<double>& a)
    {
        if (n == "sin") return std::sin(a[0] * kDegrees);
        if (n == "cos") return std::cos(a[0] * kDegrees);
        if (n == "abs") return std::fabs(a[0]);
        // A negative argument gives 0 instead of a NaN that would spread through the drawing.
        if (n == "sqrt") return a[0] > 0 ? std::sqrt(a[0]) : 0;
        if (n == "floor") return std::floor(a[0]);
        if (n == "rand") return CRecipeExpression::Hash(a[0]);
        if (n == "min") return std::min(a[0], a[1]);
        if (n == "max") return std::max(a[0], a[1]);
        if (n == "pow") return std::pow(a[0], a[1]);
        if (n == "atan2") return std::atan2(a[0], a[1]) / kDegrees;
        if (n == "mix") return a[0] + (a[1] - a[0]) * a[2];
        // The order is clamp(x, low, high): clamp(5, 0, 3) gives 3. If low is above high, high
        // wins.
        if (n == "clamp") return std::min(std::max(a[0], a[1]), a[2]);
        if (n == "step") return a[1] >= a[0] ? 1 : 0;
        // smooth(edge0, edge1, x)
        double t = (a[1] == a[0]) ? 0 : (a[2] - a[0]) / (a[1] - a[0]);
        // Outside the edges t is held at 0 or 1, and equal edges give 0 without dividing.
        // smooth(0, 10, 2.5) has t = 0.25 and returns 0.0625 * 2.5 = 0.15625.
        t = std::min(std::max(t, 0.0), 1.0);
        return t * t * (3 - 2 * t);
    }

    void Fail(const std::string& message)
    {
        if (m_error.empty()) m_error = message;
        m_pos = m_text.size();
    }

    // Both are references to the caller's objects, so a Parser must not outlive the call that made
    // it.
    const std::string& m_text;
    const CRecipeExpression::Variables& m_variables;
    size_t m_pos = 0;
    std::string m_error;
};

} // namespace

bool CRecipeExpression::Evaluate(const std::string& text, const Variables& variables, double* value,
                                 std::string* error)
{
    Parser parser(text, variables);
    return parser.Run(value, error);
}

// Inputs that round to the same thousandth share a result: 1 and 1.0001 both become 1000 before
// mixing.
double CRecipeExpression::Hash(double x)
{
    // SplitMix64 over the value's bits at a fixed precision.
    uint64_t z = static_cast<uint64_t>(static_cast<int64_t>(std::llround(x * 1000.0))) +
                 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 53 bits fill a double's precision exactly; divided by 2^53 they give a value from 0
    // up to but not including 1.
    return static_cast<double>(z >> 11) / 9007199254740992.0;
}
