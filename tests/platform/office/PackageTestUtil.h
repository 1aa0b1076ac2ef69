// Workbook packages made part by part for tests: a zip writer, and the
// parts of a one-sheet workbook around a worksheet's cells.
#pragma once

#include <gtest/gtest.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <string>
#include <utility>
#include <vector>

namespace kiv::test {

using TPackageParts = std::vector<std::pair<std::string, std::string>>;

// A zip package of the given parts, deflated at `level`.
inline void WritePackage(const std::string& path, const TPackageParts& parts, int level = 6) {
    zipFile zip = zipOpen64(path.c_str(), 0);
    ASSERT_NE(zip, nullptr);
    for (const auto& [name, data] : parts) {
        zip_fileinfo info{};
        ASSERT_EQ(
            zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, level),
            ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

// The bytes of one part of a package, empty when it has no such part.
inline std::string ReadPart(const std::string& path, const std::string& name) {
    std::string out;
    unzFile zip = unzOpen64(path.c_str());
    if (!zip) return out;
    if (unzLocateFile(zip, name.c_str(), 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        char buffer[4096];
        for (int n; (n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0;) out.append(buffer, n);
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
    return out;
}

// A one-sheet workbook: `sheet` is what goes inside <worksheet> (columns,
// sheet data, merges), `strings` the <si> items of the shared strings.  Its
// styles have two cell formats, the second a bold font.  With `sheetCount`
// above one, that many sheets read the one worksheet part.
inline TPackageParts OneSheetPackage(const std::string& sheet, const std::string& strings = "",
                                     int sheetCount = 1) {
    const std::string ns = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    std::string sheets;
    for (int i = 1; i <= sheetCount; ++i)
        sheets += R"(<sheet name="Sheet)" + std::to_string(i) + R"(" sheetId=")" + std::to_string(i) +
                  R"(" r:id="rId1"/>)";
    TPackageParts parts = {
        {"_rels/.rels",
         R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type=")" +
             rel + R"(/officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
        {"xl/workbook.xml", R"(<?xml version="1.0" encoding="UTF-8"?><workbook )" + ns + R"( xmlns:r=")" +
                                rel + R"("><sheets>)" + sheets + "</sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type=")" +
             rel +
             R"(/worksheet" Target="worksheets/sheet1.xml"/>)"
             R"(<Relationship Id="rId2" Type=")" +
             rel +
             R"(/styles" Target="styles.xml"/>)"
             R"(<Relationship Id="rId3" Type=")" +
             rel + R"(/sharedStrings" Target="sharedStrings.xml"/></Relationships>)"},
        {"xl/styles.xml",
         R"(<?xml version="1.0" encoding="UTF-8"?><styleSheet )" + ns +
             R"(><fonts><font/><font><b/></font></fonts><fills><fill/></fills><borders><border/></borders>)"
             R"(<cellXfs><xf fontId="0"/><xf fontId="1"/></cellXfs></styleSheet>)"},
        {"xl/sharedStrings.xml",
         R"(<?xml version="1.0" encoding="UTF-8"?><sst )" + ns + ">" + strings + "</sst>"},
        {"xl/worksheets/sheet1.xml",
         R"(<?xml version="1.0" encoding="UTF-8"?><worksheet )" + ns + ">" + sheet + "</worksheet>"},
    };
    return parts;
}

// Adds the sheet's comments part (and the relationship to it) to the parts
// of OneSheetPackage: `comments` is its <comment> elements.
inline void AddComments(TPackageParts& parts, const std::string& comments) {
    parts.emplace_back(
        "xl/worksheets/_rels/sheet1.xml.rels",
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments" Target="../comments1.xml"/></Relationships>)");
    parts.emplace_back("xl/comments1.xml",
                       R"(<comments xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
                       R"(<authors><author>a</author></authors><commentList>)" +
                           comments + "</commentList></comments>");
}

}  // namespace kiv::test
