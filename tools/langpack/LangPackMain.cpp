// langpack: makes a language pack from its UTF-8 source.
//
//   langpack SOURCE.txt OUT.tvp [--reference REFERENCE.txt] [--entry NAME]
//
// The pack's one entry (NAME, "lang/text.txt" by default) holds the texts as UTF-16
// little-endian lines ended by CR LF. A source that breaks a rule of the format, or whose
// placeholders differ from the reference's, makes no pack and exits with 1.
#include "tools/langpack/LanguageSource.h"
#include "tools/tvp/TvpPackWriter.h"

#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

bool ReadFile(const std::string& path, std::string* out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "langpack: %s\n", message.c_str());
    return EXIT_FAILURE;
}

bool Load(const std::string& path, CLanguageSource* source, std::string* error)
{
    std::string bytes;
    if (!ReadFile(path, &bytes)) {
        *error = path + ": cannot read";
        return false;
    }
    if (!source->Read(bytes, error)) {
        *error = path + ": " + *error;
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string sourcePath, outPath, referencePath, entry = "lang/text.txt";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--reference" && i + 1 < argc)
            referencePath = argv[++i];
        else if (a == "--entry" && i + 1 < argc)
            entry = argv[++i];
        else if (sourcePath.empty() && a[0] != '-')
            sourcePath = a;
        else if (outPath.empty() && a[0] != '-')
            outPath = a;
        else
            sourcePath.clear(), i = argc; // an unknown argument: show the usage
    }
    if (sourcePath.empty() || outPath.empty()) {
        std::fprintf(stderr, "usage: langpack SOURCE.txt OUT.tvp [--reference REFERENCE.txt] "
                             "[--entry NAME]\n");
        return 2;
    }
    std::string error;
    CLanguageSource source;
    if (!Load(sourcePath, &source, &error)) return Fail(error);
    if (!referencePath.empty()) {
        CLanguageSource reference;
        if (!Load(referencePath, &reference, &error)) return Fail(error);
        if (!source.MatchPlaceholders(reference, &error)) return Fail(sourcePath + ": " + error);
    }
    const std::string textPath = outPath + ".text";
    {
        std::ofstream out(textPath, std::ios::binary | std::ios::trunc);
        out << source.ToPackText();
        if (!out) return Fail("cannot write " + textPath);
    }
    const bool ok = CTvpPackWriter::Write(outPath, {{entry, textPath}}, &error);
    std::remove(textPath.c_str());
    return ok ? EXIT_SUCCESS : Fail(error);
}
