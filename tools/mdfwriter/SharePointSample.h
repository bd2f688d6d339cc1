#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "MdfFormat.h"
#include "MdfWriter.h"

namespace mdfw {

// The SharePoint content-database tables the samples hold, with SharePoint's column types.
// AllDocStreams keeps its content as image in the 2000 format and varbinary(max) later.
std::vector<TableDef> SharePointTables(MdfFormat format);

struct SampleDocument {
    std::string dirName;
    std::string leafName;
    std::uint64_t size;
};

struct SampleSummary {
    std::vector<std::string> siteTree;      // one line per web, list and folder, indented
    std::vector<SampleDocument> documents;  // "AllDocs" rows with DocFlags 0x100 and 0x40
    std::uint64_t allDocsRows = 0;
};

// The content of a generated document version: readable text that depends on its name
// ("DirName/LeafName vN") and length.
Bytes SampleContent(const std::string& name, std::uint64_t size);

// The small sample: a top-level site with two sub-sites, document libraries with nested folders,
// documents of several types and sizes (two over 1 MiB), versions, a recycled and a deleted row.
SampleSummary WriteSharePointSample(MdfFormat format, const std::filesystem::path& path);

// Documents whose names a save must handle: one at the site's root (an empty "DirName"), one
// without a name (an empty "LeafName"), one with a NUL inside its name, a document named as a
// folder that a later document is in, and one named as a folder that an earlier document is in.
SampleSummary WriteAwkwardNamesSample(MdfFormat format, const std::filesystem::path& path);

// Writes the expected site tree and document list of the small sample into folder.
void WriteSampleExpectations(const SampleSummary& summary, const std::filesystem::path& folder);

// How a large content database places its documents:
// spread: 20 sites of one library each, 50 folders directly in every library (1,000 folders);
// deep: the same 1,000 folders nested ten levels deep, five chains a library;
// flat: every document in one folder of one library of the top-level site;
// wide: every document in a folder of its own, all of them in one library of that site.
// Documents go round the folders in turn.
enum class LargeLayout { Spread, Deep, Flat, Wide };
std::optional<LargeLayout> ParseLayout(const std::string& name);

// A large content database for benchmarks: documents placed as the layout says, each with
// documentSize bytes of content. Written page by page in bounded memory.
SampleSummary WriteLargeSharePoint(MdfFormat format, const std::filesystem::path& path,
                                   std::uint64_t documents, std::uint32_t documentSize,
                                   LargeLayout layout = LargeLayout::Spread);

}  // namespace mdfw
