// Fuzz target: the workbook reader.  The first byte says what the rest is:
// 0 a whole file; 1 to 9 the XML of one part (the worksheet, the shared
// strings, the styles, the workbook, the comments, the drawing, the sheet's
// relationships, the workbook's relationships, the theme), put in place of
// that part in a small valid package, so that mutations reach the XML rather
// than break the zip's checksums.
//
// A refused workbook must raise a package exception.  One that loads must
// hold no overlapping merges, find every merge from its cells, and, when it
// is small, come back the same through the writer: its texts and comments.
// Anything else (crash, leak, sanitizer report) is a finding.
#include <minizip/zip.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/Strings.h"
#include "platform/office/XlsxReader.h"
#include "platform/office/XlsxWriter.h"

namespace {

// Root-element namespace attributes spliced into the template parts; kRel below serves twice: with
// its trailing slash it prefixes each relationship Type (kRel + "worksheet"), and with the slash
// cut off by substr it is the r: namespace of the workbook and the drawing.
const std::string kMain = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";
const std::string kRels = R"(xmlns="http://schemas.openxmlformats.org/package/2006/relationships")";
const std::string kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// A 1 x 1 PNG.
const unsigned char kPng[] = {
    0x89, 'P',  'N',  'G',  0x0D, 0x0A, 0x1A, 0x0A, 0,    0,    0,    0x0D, 'I',  'H',  'D',  'R',  0,
    0,    0,    1,    0,    0,    0,    1,    8,    6,    0,    0,    0,    0x1F, 0x15, 0xC4, 0x89, 0,
    0,    0,    0x0D, 'I',  'D',  'A',  'T',  0x78, 0x9C, 0x63, 0xF8, 0x0F, 0x04, 0,    0x09, 0xFB, 0x03,
    0xFD, 0xE3, 0x55, 0xF2, 0x9C, 0,    0,    0,    0,    'I',  'E',  'N',  'D',  0xAE, 'B',  0x60, 0x82};

// The parts of the package the part modes fill in, in mode order.
std::vector<std::pair<std::string, std::string>> TemplateParts() {
    // The first nine entries are in mode order, so mode n replaces entry n - 1 (mode 3 replaces
    // the styles); the last three (the package relationships, the drawing's relationships and the
    // image) are never replaced. The template covers a shared formula, an inline string, escaped
    // texts, a merge, a comment on A1 and a picture anchored at column 1, row 1.
    return {
        {"xl/worksheets/sheet1.xml",
         "<worksheet " + kMain +
             R"(><cols><col min="2" max="4" width="12"/></cols><sheetData><row r="1" ht="20">)"
             R"(<c r="A1" t="s"><v>0</v></c><c r="B1" s="1"><v>1.5</v></c><c r="C1"><f t="shared" ref="C1:C2" si="0">A1&amp;B1</f></c></row>)"
             R"(<row r="2"><c r="C2"><f t="shared" si="0"/></c><c r="D2" t="inlineStr"><is><t>in_x000D_line</t></is></c></row></sheetData>)"
             R"(<mergeCells><mergeCell ref="A3:B4"/></mergeCells></worksheet>)"},
        {"xl/sharedStrings.xml", "<sst " + kMain + "><si><t>a_x005F_x0041_b</t></si></sst>"},
        {"xl/styles.xml",
         "<styleSheet " + kMain +
             R"(><numFmts><numFmt numFmtId="164" formatCode="0.0"/></numFmts><fonts><font/><font><b/></font></fonts>)"
             R"(<fills><fill/></fills><borders><border/></borders><cellXfs><xf/><xf fontId="1" numFmtId="164"/></cellXfs></styleSheet>)"},
        {"xl/workbook.xml", "<workbook " + kMain + R"( xmlns:r=")" + kRel.substr(0, kRel.size() - 1) +
                                R"("><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
        {"xl/comments1.xml",
         "<comments " + kMain +
             R"(><authors><author>a</author></authors><commentList><comment ref="A1" authorId="0"><text><t>note</t></text></comment></commentList></comments>)"},
        {"xl/drawings/drawing1.xml",
         R"(<xdr:wsDr xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r=")" +
             kRel.substr(0, kRel.size() - 1) +
             R"("><xdr:oneCellAnchor><xdr:from><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from>)"
             R"(<xdr:pic><xdr:blipFill><a:blip r:embed="rId1"/></xdr:blipFill></xdr:pic></xdr:oneCellAnchor></xdr:wsDr>)"},
        {"xl/worksheets/_rels/sheet1.xml.rels",
         "<Relationships " + kRels + R"(><Relationship Id="rId1" Type=")" + kRel +
             R"(comments" Target="../comments1.xml"/><Relationship Id="rId2" Type=")" + kRel +
             R"(drawing" Target="../drawings/drawing1.xml"/></Relationships>)"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships " + kRels + R"(><Relationship Id="rId1" Type=")" + kRel +
             R"(worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type=")" + kRel +
             R"(styles" Target="styles.xml"/><Relationship Id="rId3" Type=")" + kRel +
             R"(sharedStrings" Target="sharedStrings.xml"/><Relationship Id="rId4" Type=")" + kRel +
             R"(theme" Target="theme/theme1.xml"/></Relationships>)"},
        {"xl/theme/theme1.xml",
         R"(<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><a:themeElements><a:clrScheme name="c">)"
         R"(<a:dk1><a:sysClr val="windowText" lastClr="000000"/></a:dk1><a:accent1><a:srgbClr val="4F81BD"/></a:accent1>)"
         R"(</a:clrScheme></a:themeElements></a:theme>)"},
        {"_rels/.rels", "<Relationships " + kRels + R"(><Relationship Id="rId1" Type=")" + kRel +
                            R"(officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
        {"xl/drawings/_rels/drawing1.xml.rels",
         "<Relationships " + kRels + R"(><Relationship Id="rId1" Type=")" + kRel +
             R"(image" Target="../media/image1.png"/></Relationships>)"},
        {"xl/media/image1.png", std::string(reinterpret_cast<const char*>(kPng), sizeof kPng)},
    };
}

// True only when the file opened, every byte went out and the close succeeded; the close runs even
// after a short write, so no handle is left open.
bool WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

// Each part becomes one entry with zeroed file info, no extra fields or comment, and method 0
// (stored).
bool WritePackage(const std::string& path, const std::vector<std::pair<std::string, std::string>>& parts) {
    // Append mode 0 creates the file anew, replacing the previous input's package.
    zipFile zip = zipOpen64(path.c_str(), 0);
    if (!zip) return false;
    bool ok = true;
    for (const auto& [name, data] : parts) {
        zip_fileinfo info{};
        // After the first failing step, short-circuiting skips every later part, but zipClose
        // below still runs; the result is true only if every entry and the close succeeded.
        ok = ok &&
             zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0) == ZIP_OK &&
             zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size())) == ZIP_OK &&
             zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// The checks on a workbook that loaded.
void CheckMerges(const kiv::office::TXlSheet& sheet) {
    const auto& merges = sheet.Merges();
    // The pairwise overlap test is quadratic: 2000 merges already mean about two million
    // Intersects calls, so larger sheets skip these checks.
    if (merges.size() > 2000) return;
    for (std::size_t i = 0; i < merges.size(); ++i) {
        const kiv::office::TXlRange& m = merges[i];
        // Every merge must span more than one cell and have its corners in order.
        if (m.IsSingle() || m.Row1 > m.Row2 || m.Col1 > m.Col2) __builtin_trap();
        for (std::size_t j = i + 1; j < merges.size(); ++j)
            if (m.Intersects(merges[j])) __builtin_trap();
        // Looking the merge up from its top-left and from its bottom-right cell must both give
        // back this same range.
        if (!(sheet.MergeArea(m.Row1, m.Col1) == m) || !(sheet.MergeArea(m.Row2, m.Col2) == m))
            __builtin_trap();
    }
}

// Counts the cells of all sheets by walking each sheet's cell iterator, since only iteration is
// used here.
std::size_t CellCount(const kiv::office::TXlWorkbook& book) {
    std::size_t n = 0;
    for (const auto& sheet : book.Sheets)
        for (auto it = sheet->Cells().begin(); it != sheet->Cells().end(); ++it) ++n;
    return n;
}

// Saves the book to path and loads the file into a fresh workbook; a refusal from either step is
// accepted and ends the check.
void RoundTrip(const kiv::office::TXlWorkbook& book, const std::string& path) {
    using namespace kiv::office;
    const kiv::WideString file = kiv::Utf8ToUtf16(path);
    TXlWorkbook back;
    try {
        SaveWorkbookXlsx(book, file);
        LoadWorkbookXlsx(file, back);
    } catch (const kiv::Exception&) {
        return;  // a text longer than a cell holds, a name the writer refuses
    }
    // The reloaded book must have as many sheets, and each compared cell is found by the row and
    // column unpacked from its key.
    if (back.SheetCount() != book.SheetCount()) __builtin_trap();
    for (int i = 0; i < book.SheetCount(); ++i) {
        for (const auto [key, cell] : book.Sheet(i).Cells()) {
            const TXlCell* other = back.Sheet(i).Find(TXlSheet::KeyRow(key), TXlSheet::KeyCol(key));
            // Only plain, non-empty text cells without a formula must keep their text; numbers,
            // styles and formula cells are not compared.
            const bool text = cell.Kind == TXlValueKind::Text && cell.Formula.empty() && !cell.Text.empty();
            if (text && (!other || other->Text != cell.Text)) __builtin_trap();
            // A non-empty comment must come back with the same text at the same cell.
            if (cell.HasComment && !cell.Comment.empty() &&
                (!other || other->Comment.str() != cell.Comment.str()))
                __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An empty input has no mode byte; from here on size is at least 1.
    if (size == 0) return 0;
    // The process id keeps concurrently running fuzzing processes from writing the same file; the
    // round trip writes to a second path beside it.
    const std::string path = "/tmp/fuzz_xlsx." + std::to_string(::getpid()) + ".xlsx";
    const std::string copy = path + ".back.xlsx";
    // data[0] % 10: byte 10 gives mode 0 (the rest is a whole file), byte 23 gives mode 3 (the
    // rest replaces the styles XML).
    const unsigned mode = data[0] % 10;
    bool written = false;
    if (mode == 0) {
        written = WriteFile(path, data + 1, size - 1);
    } else {
        auto parts = TemplateParts();
        // The raw bytes replace the part as they stand, even when they are not valid XML or UTF-8.
        parts[mode - 1].second.assign(reinterpret_cast<const char*>(data + 1), size - 1);
        written = WritePackage(path, parts);
    }
    // An input that could not be put on disk is skipped rather than counted as a refusal.
    if (!written) return 0;
    kiv::office::TXlWorkbook book;
    try {
        kiv::office::LoadWorkbookXlsx(kiv::Utf8ToUtf16(path), book);
    } catch (const kiv::Exception&) {
        // The temporary file is removed on both paths so that runs do not leave files behind.
        std::remove(path.c_str());
        return 0;
    }
    std::remove(path.c_str());
    for (const auto& sheet : book.Sheets) CheckMerges(*sheet);
    // Only books of at most 2000 cells go through the writer; the copy is removed whether or not
    // RoundTrip got as far as writing it.
    if (CellCount(book) <= 2000) RoundTrip(book, copy);
    std::remove(copy.c_str());
    return 0;
}
