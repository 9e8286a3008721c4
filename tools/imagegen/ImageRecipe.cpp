/*
 * Turns recipe text into images, named defines and global statements, the statements nested as
 * trees. Load reads a file and hands the text to Parse, which cuts each line into words with Split
 * and keeps a stack of open blocks; the top of the stack says where the next statement is stored.
 * An include goes through Load again on the same object, so its content joins what is already
 * there. Only block structure and image options are checked here: any other first word is stored
 * as a statement, even a misspelled one.
 */
#include "tools/imagegen/ImageRecipe.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Enough for shared files that include each other once; stops an include loop.
constexpr int kMaxIncludeDepth = 8;

// One open block. The pointers borrow from the recipe's own vectors; they stay valid because
// statements go only to the innermost block, so the list holding an open block's owner doesn't
// grow until that block has ended.
struct Frame {
    std::vector<RecipeStatement>* list;
    RecipeStatement* owner; // null for an image, a define or the top level
    bool inElse = false;
    std::string kind; // "image", "define", "if", "repeat", "top"
};

// Accepts a word only if all of it is a decimal integer: "12" passes, "12px" fails. The test for
// an empty word is needed since strtol stops at its end as well.
bool ToInt(const std::string& word, int* value)
{
    char* end = nullptr;
    // A long is wider than an int here, so strtol's clamped overflow falls outside too.
    const long v = std::strtol(word.c_str(), &end, 10);
    if (word.empty() || *end != '\0' || v < INT_MIN || v > INT_MAX) return false;
    *value = static_cast<int>(v);
    return true;
}

bool ToDouble(const std::string& word, double* value)
{
    char* end = nullptr;
    *value = std::strtod(word.c_str(), &end);
    return !word.empty() && *end == '\0';
}

} // namespace

// For example, the line: rect (1 + 2) "a b" # note gives three words: rect, (1 + 2) and "a b".
// Inside parentheses neither a quote nor a # is special. A group or string left open runs to the
// end of the line and is kept as one word.
std::vector<std::string> CImageRecipe::Split(const std::string& line)
{
    std::vector<std::string> words;
    std::string word;
    int depth = 0;
    bool quoted = false;
    for (const char c : line) {
        if (quoted) {
            word += c;
            if (c == '"') quoted = false;
            continue;
        }
        if (c == '"' && depth == 0) {
            quoted = true;
            word += c;
            continue;
        }
        if (c == '#' && depth == 0) break;
        if (c == '(') ++depth;
        if (c == ')' && depth > 0) --depth;
        // The file is read in binary, so lines with CRLF endings still carry a \r, which is
        // dropped here as a blank.
        if ((c == ' ' || c == '\t' || c == '\r') && depth == 0) {
            if (!word.empty()) words.push_back(word);
            word.clear();
            continue;
        }
        word += c;
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

bool CImageRecipe::Load(const std::string& path, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = path + ": cannot read";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return Parse(ss.str(), path, error);
}

// Adds to the members without clearing them, which is what makes includes work. After a failure
// the object keeps whatever was read up to that line.
bool CImageRecipe::Parse(const std::string& text, const std::string& source, std::string* error)
{
    std::vector<Frame> stack;
    // The bottom frame is the top level and is never popped, so a stack size of 1 is the test for
    // "outside any block" throughout.
    stack.push_back({&m_globals, nullptr, false, "top"});
    std::istringstream in(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& message) {
        *error = source + ":" + std::to_string(number) + ": " + message;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        const std::vector<std::string> words = Split(line);
        if (words.empty()) continue;
        const std::string& op = words[0];
        const std::vector<std::string> args(words.begin() + 1, words.end());
        if (op == "image") {
            if (stack.size() != 1) return fail("image inside another block");
            RecipeImage image;
            image.line = number;
            if (args.size() < 3 || !ToInt(args[1], &image.width) ||
                !ToInt(args[2], &image.height) || image.width <= 0 || image.height <= 0)
                return fail("image needs a name, a width and a height");
            image.name = args[0];
            // Each branch steps over its key and that key's values. A missing or unreadable value
            // makes its branch fail, and the key falls through to the error at the end.
            for (size_t i = 3; i < args.size();) {
                const std::string& key = args[i];
                auto need = [&](size_t n) { return i + n < args.size(); };
                if (key == "grid" && need(2) && ToInt(args[i + 1], &image.columns) &&
                    ToInt(args[i + 2], &image.rows)) {
                    i += 3;
                } else if (key == "margin" && need(1) && ToInt(args[i + 1], &image.margin)) {
                    i += 2;
                } else if (key == "cut") {
                    image.cut = true;
                    i += 1;
                } else if (key == "id" && need(1) && ToInt(args[i + 1], &image.id)) {
                    i += 2;
                } else if (key == "jpeg" && need(1) && ToInt(args[i + 1], &image.jpegQuality)) {
                    i += 2;
                } else if (key == "background" && need(3) &&
                           ToDouble(args[i + 1], &image.background[0]) &&
                           ToDouble(args[i + 2], &image.background[1]) &&
                           ToDouble(args[i + 3], &image.background[2])) {
                    i += 4;
                } else {
                    return fail("unknown or incomplete image option " + key);
                }
            }
            // The zero checks stand before the remainders, which would otherwise divide by zero.
            // The grid is checked after all options are read, whatever their order.
            if (image.columns <= 0 || image.rows <= 0 || image.width % image.columns != 0 ||
                image.height % image.rows != 0)
                return fail("the grid does not divide " + image.name);
            // A margin is taken from both sides of a cell: 128 wide in 4 columns gives cells of
            // 32, so 15 passes and 16 fails. 2LL keeps the doubling from overflowing an int.
            if (image.margin < 0 || 2LL * image.margin >= image.width / image.columns ||
                2LL * image.margin >= image.height / image.rows)
                return fail("the margin leaves no cell in " + image.name);
            if (image.jpegQuality < 0 || image.jpegQuality > 100)
                return fail("jpeg quality is 1..100");
            if (image.cut && image.jpegQuality > 0)
                return fail("a JPEG has no transparent middle to cut: " + image.name);
            for (const RecipeImage& other : m_images)
                if (other.name == image.name) return fail("second image named " + image.name);
            m_images.push_back(image);
            // Points into m_images, which grows only at an image line or an include; both demand
            // the top level, so this frame is gone by then.
            stack.push_back({&m_images.back().body, nullptr, false, "image"});
            continue;
        }
        if (op == "include") {
            // Shared defines of another recipe file, named relative to this one.
            if (stack.size() != 1 || args.size() != 1) return fail("include FILE at the top level");
            // "art/slime.txt" including "common.txt" reads "art/common.txt". The included file
            // gets that path as its source, so its own includes are relative to it in turn.
            const size_t slash = source.rfind('/');
            const std::string path =
                (slash == std::string::npos ? std::string() : source.substr(0, slash + 1)) +
                args[0];
            if (++m_includeDepth > kMaxIncludeDepth) return fail("includes nested too deep");
            const bool ok = Load(path, error);
            --m_includeDepth;
            // Load has already named the included file and line in the error; going through fail
            // would overwrite that.
            if (!ok) return false;
            continue;
        }
        if (op == "define") {
            if (stack.size() != 1 || args.size() != 1) return fail("define NAME at the top level");
            std::vector<RecipeStatement>& body = m_defines[args[0]];
            if (!body.empty()) return fail("second define of " + args[0]);
            stack.push_back({&body, nullptr, false, "define"});
            continue;
        }
        if (op == "end") {
            if (stack.size() == 1) return fail("end without a block");
            stack.pop_back();
            continue;
        }
        if (op == "else") {
            Frame& top = stack.back();
            if (top.kind != "if" || top.inElse) return fail("else without if");
            // Only an if reaches this point, so owner is set. Further statements go to its
            // elseBody, and the flag turns away a second else.
            top.inElse = true;
            top.list = &top.owner->elseBody;
            continue;
        }
        RecipeStatement statement;
        statement.line = number;
        statement.op = op;
        statement.args = args;
        std::vector<RecipeStatement>* list = stack.back().list;
        list->push_back(statement);
        if (op == "if" || op == "repeat") {
            if (op == "if" && args.size() != 1) return fail("if takes one condition");
            if (op == "repeat" && args.size() != 2) return fail("repeat takes a name and a count");
            // The owner must be the copy inside the list, not the local statement, which ends with
            // this pass of the loop.
            RecipeStatement* owner = &list->back();
            stack.push_back({&owner->body, owner, false, op});
        }
    }
    // Checked at the end of each file, so a block cannot open in an included file and end in the
    // one that includes it.
    if (stack.size() != 1) return fail("a " + stack.back().kind + " block is not ended");
    return true;
}
