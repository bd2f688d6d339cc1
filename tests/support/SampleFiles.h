#pragma once

// The sample SharePoint content databases the build writes, one per page format, with the
// format flag each is opened with.
struct SampleFile {
    const char* file;
    bool version2005;
};

inline constexpr SampleFile kSampleFiles[] = {{"sharepoint-sample-2000.mdf", false},
                                              {"sharepoint-sample-2005.mdf", true},
                                              {"sharepoint-sample-2008.mdf", true}};
