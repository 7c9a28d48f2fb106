// Build step after the LV2 bundle is written: mends the parameter descriptions of its
// dsp.ttl in place (see ParameterDescriptionRewrite.h). Runs again harmlessly: a mended
// file is left untouched.
#include "ParameterDescriptionRewrite.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <system_error>

namespace
{
constexpr std::uintmax_t maximumDocumentBytes = 64u * 1024u * 1024u;

int failWith (const std::string& path, const std::string& message)
{
    std::cerr << "rewrite-dsp-ttl: " << path << ": " << message << "\n";
    return 1;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: rewrite-dsp-ttl BUNDLE/dsp.ttl\n";
        return 2;
    }

    const std::filesystem::path path (argv[1]);
    std::error_code error;
    if (! std::filesystem::is_regular_file (path, error))
        return failWith (path.string(), "not a regular file");
    const auto size = std::filesystem::file_size (path, error);
    if (error || size > maximumDocumentBytes)
        return failWith (path.string(), "missing or larger than 64 MiB");

    std::string document;
    {
        std::ifstream in (path, std::ios::binary);
        document.assign (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>());
        if (! in.good() && ! in.eof())
            return failWith (path.string(), "cannot be read");
    }

    std::string mended, message;
    if (! rewriteParameterDescriptions (document, mended, message))
        return failWith (path.string(), message);

    if (mended == document)
        return 0;

    // Written beside the original and moved over it, so a failed write never leaves half a file.
    auto temporary = path;
    temporary += ".rewrite";
    {
        std::ofstream out (temporary, std::ios::binary | std::ios::trunc);
        out.write (mended.data(), (std::streamsize) mended.size());
        out.close();
        if (! out)
        {
            std::filesystem::remove (temporary, error);
            return failWith (temporary.string(), "cannot be written");
        }
    }
    std::filesystem::rename (temporary, path, error);
    if (error)
    {
        std::filesystem::remove (temporary, error);
        return failWith (path.string(), "cannot be replaced");
    }
    return 0;
}
