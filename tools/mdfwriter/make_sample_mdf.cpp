// Writes the SharePoint sample data files, or a large generated one for benchmarks.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "SharePointSample.h"

namespace {

// Prints the accepted options to stderr; every caller then exits with 2.
void Usage() {
    std::fprintf(
        stderr,
        "usage: make_sample_mdf --format 2000|2005|2008 --output FILE.mdf\n"
        "                       [--expected FOLDER]\n"
        "                       [--documents N [--document-size BYTES] [--layout LAYOUT]]\n"
        "  --expected   also writes the sample's expected site tree and document list\n"
        "  --documents  writes a generated database of N documents instead of the sample\n"
        "  --layout     spread (default): 1,000 folders in 20 libraries; deep: the same\n"
        "               folders nested ten levels; flat: every document in one folder;\n"
        "               wide: every document in a folder of its own, all in one library\n");
}

// True only when from_chars consumes every character, so "12x", " 12" and "-1" are refused and the
// caller marks the command invalid.
bool ParseNumber(const char* text, std::uint64_t& value) {
    const char* end = text + std::strlen(text);
    return std::from_chars(text, end, value).ptr == end;
}

}  // namespace

int main(int argc, char** argv) {
    mdfw::MdfFormat format = mdfw::MdfFormat::Sql2000;
    // A bad value anywhere makes the command invalid, whatever the order of the options.
    bool formatGiven = false, badValue = false;
    std::string output, expected;
    std::uint64_t documents = 0, documentSize = 2200;
    mdfw::LargeLayout layout = mdfw::LargeLayout::Spread;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Every option takes a value: an option in last place, with nothing after it, ends the run
        // with the usage text.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!value) {
            Usage();
            return 2;
        }
        // Steps past the value, so the loop moves by pairs of option and value.
        ++i;
        if (arg == "--format") {
            const auto parsed = mdfw::ParseFormat(value);
            // A format that does not parse leaves formatGiven false, which the check after the
            // loop rejects.
            formatGiven = parsed.has_value();
            if (parsed) format = *parsed;
        } else if (arg == "--output") {
            output = value;
        } else if (arg == "--expected") {
            expected = value;
        } else if (arg == "--documents") {
            if (!ParseNumber(value, documents)) badValue = true;
        } else if (arg == "--document-size") {
            // The cap is 16 MiB (16,777,216 bytes), which fits the 32-bit size passed to
            // WriteLargeSharePoint.
            if (!ParseNumber(value, documentSize) || documentSize > 16 * 1024 * 1024)
                badValue = true;
        } else if (arg == "--layout") {
            const auto parsed = mdfw::ParseLayout(value);
            if (parsed)
                layout = *parsed;
            else
                badValue = true;
        } else {
            Usage();
            return 2;
        }
    }
    // Besides a good value for each option, a run needs a parsed format and an output path.
    if (!formatGiven || badValue || output.empty()) {
        Usage();
        return 2;
    }
    try {
        // A count above zero chooses the generated database; the default of 0 writes the fixed
        // sample, and only that road writes the --expected files.
        if (documents > 0) {
            const auto summary = mdfw::WriteLargeSharePoint(
                format, output, documents, static_cast<std::uint32_t>(documentSize), layout);
            std::printf("%s: %llu AllDocs rows\n", output.c_str(),
                        static_cast<unsigned long long>(summary.allDocsRows));
        } else {
            const auto summary = mdfw::WriteSharePointSample(format, output);
            if (!expected.empty()) mdfw::WriteSampleExpectations(summary, expected);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_sample_mdf: %s\n", e.what());
        return 1;
    }
    return 0;
}
