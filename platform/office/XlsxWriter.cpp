// The .xlsx writer.  libxlsxwriter writes to a path of its own, so the
// workbook goes to a private temporary file first and its bytes then replace
// the target through WriteFileAtomically; a failure anywhere leaves the
// target as it was.
//
// Sheets go row by row (WriteSheet), streamed when the book allows it
// (Streamable).
#include "platform/office/XlsxWriter.h"

#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>

#include "platform/core/Exceptions.h"
#include "platform/core/Files.h"
#include "platform/core/Strings.h"
#include "platform/office/NumberFormat.h"

namespace kiv::office {

namespace {

lxw_color_t LxwColor(std::uint32_t argb) {
    const lxw_color_t rgb = argb & 0xFFFFFFu;
    // libxlsxwriter reads 0 as "no colour": black has its own value.
    return rgb == 0 ? static_cast<lxw_color_t>(LXW_COLOR_BLACK) : rgb;
}

std::uint8_t LxwBorder(TXlBorderStyle s) {
    switch (s) {
        case TXlBorderStyle::None:
            return LXW_BORDER_NONE;
        case TXlBorderStyle::Thin:
            return LXW_BORDER_THIN;
        case TXlBorderStyle::Medium:
            return LXW_BORDER_MEDIUM;
        case TXlBorderStyle::Thick:
            return LXW_BORDER_THICK;
        case TXlBorderStyle::Dashed:
            return LXW_BORDER_DASHED;
        case TXlBorderStyle::MediumDashed:
            return LXW_BORDER_MEDIUM_DASHED;
        case TXlBorderStyle::Dotted:
            return LXW_BORDER_DOTTED;
        case TXlBorderStyle::DashDot:
            return LXW_BORDER_DASH_DOT;
        case TXlBorderStyle::MediumDashDot:
            return LXW_BORDER_MEDIUM_DASH_DOT;
        case TXlBorderStyle::DashDotDot:
            return LXW_BORDER_DASH_DOT_DOT;
        case TXlBorderStyle::MediumDashDotDot:
            return LXW_BORDER_MEDIUM_DASH_DOT_DOT;
        case TXlBorderStyle::Hair:
            return LXW_BORDER_HAIR;
        case TXlBorderStyle::Double:
            return LXW_BORDER_DOUBLE;
        case TXlBorderStyle::SlantDashDot:
            return LXW_BORDER_SLANT_DASH_DOT;
    }
    return LXW_BORDER_NONE;
}

std::uint8_t LxwHAlign(TXlHAlign a) {
    switch (a) {
        case TXlHAlign::General:
            return LXW_ALIGN_NONE;
        case TXlHAlign::Left:
            return LXW_ALIGN_LEFT;
        case TXlHAlign::Center:
            return LXW_ALIGN_CENTER;
        case TXlHAlign::Right:
            return LXW_ALIGN_RIGHT;
        case TXlHAlign::Fill:
            return LXW_ALIGN_FILL;
        case TXlHAlign::Justify:
            return LXW_ALIGN_JUSTIFY;
        case TXlHAlign::CenterContinuous:
            return LXW_ALIGN_CENTER_ACROSS;
        case TXlHAlign::Distributed:
            return LXW_ALIGN_DISTRIBUTED;
    }
    return LXW_ALIGN_NONE;
}

std::uint8_t LxwVAlign(TXlVAlign a) {
    switch (a) {
        case TXlVAlign::Bottom:
            return LXW_ALIGN_NONE;  // the file's default
        case TXlVAlign::Top:
            return LXW_ALIGN_VERTICAL_TOP;
        case TXlVAlign::Center:
            return LXW_ALIGN_VERTICAL_CENTER;
        case TXlVAlign::Justify:
            return LXW_ALIGN_VERTICAL_JUSTIFY;
        case TXlVAlign::Distributed:
            return LXW_ALIGN_VERTICAL_DISTRIBUTED;
    }
    return LXW_ALIGN_NONE;
}

// A text as the file carries it, in UTF-8.  The reader decodes _xHHHH_
// forms, so the underscore that starts a literal one goes as _x005F_; and
// what XML cannot carry goes in that form itself: control characters but tab
// and line feed (a carriage return would be folded into the line feed), the
// non-characters U+FFFE and U+FFFF, and a surrogate without its pair.
std::string FileText(const WideString& text) {
    auto isHex = [](char16_t c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
    };
    auto literalEscape = [&](std::size_t i) {
        return text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_' &&
               std::all_of(text.begin() + i + 2, text.begin() + i + 6, isHex);
    };
    auto unfit = [&](std::size_t i) {
        const char16_t c = text[i];
        if (c < 0x20) return c != u'\t' && c != u'\n';
        if (c == 0xFFFE || c == 0xFFFF) return true;
        if (c >= 0xD800 && c <= 0xDBFF)
            return i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF;
        if (c >= 0xDC00 && c <= 0xDFFF) return i == 0 || text[i - 1] < 0xD800 || text[i - 1] > 0xDBFF;
        return false;
    };
    WideString out;
    bool changed = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool literal = literalEscape(i);
        if (!literal && !unfit(i)) {
            out.push_back(text[i]);
            continue;
        }
        static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
        const char16_t c = text[i];
        out.append(u"_x");
        for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kDigits[(c >> shift) & 0xF]);
        out.push_back(u'_');
        changed = true;
    }
    return Utf16ToUtf8(changed ? out : text);
}

// Owns the libxlsxwriter workbook and the temporary file until the end.
class TWriteSession {
public:
    TWriteSession(const WideString& target, bool streaming) : FTarget(target) {
        FTempPath = Utf16ToUtf8(GetTempDir()).append("kivxlsx-XXXXXX");
        const int fd = mkstemp(FTempPath.data());
        if (fd < 0) Fail("no temporary file");
        close(fd);
        lxw_workbook_options options{};
        options.constant_memory = streaming ? LXW_TRUE : LXW_FALSE;
        FTempDir = Utf16ToUtf8(GetTempDir());
        options.tmpdir = FTempDir.data();
        FBook = workbook_new_opt(FTempPath.c_str(), &options);
        if (!FBook) Fail("the writer could not start");
    }
    ~TWriteSession() {
        // An unfinished workbook is closed to free it; what it writes is discarded.
        if (FBook) workbook_close(FBook);
        std::remove(FTempPath.c_str());
    }
    TWriteSession(const TWriteSession&) = delete;
    TWriteSession& operator=(const TWriteSession&) = delete;

    [[noreturn]] void Fail(const char* reason) const {
        throw EFCreateError(
            WideString(u"Cannot create file \"").append(FTarget).append(u"\". ").append(Utf8ToUtf16(reason)));
    }
    void Check(lxw_error e) const {
        if (e != LXW_NO_ERROR) Fail(lxw_strerror(e));
    }

    lxw_workbook* Book() const { return FBook; }

    // libxlsxwriter writes the file in workbook_close; then the bytes move
    // to the target.
    void Finish() {
        lxw_workbook* book = FBook;
        FBook = nullptr;
        Check(workbook_close(book));
        std::ifstream in(FTempPath, std::ios::binary | std::ios::ate);
        if (!in) Fail("the written workbook could not be read back");
        const std::streamoff size = in.tellg();
        if (size < 0) Fail("the written workbook could not be read back");
        std::vector<char> bytes(static_cast<std::size_t>(size));
        in.seekg(0);
        if (!in.read(bytes.data(), size)) Fail("the written workbook could not be read back");
        WriteFileAtomically(FTarget, bytes.data(), bytes.size());
    }

private:
    WideString FTarget;
    std::string FTempPath;
    std::string FTempDir;
    lxw_workbook* FBook = nullptr;
};

// One libxlsxwriter format per style of the table, made when first used.
class TFormats {
public:
    TFormats(lxw_workbook* book, const TXlStyleTable& styles)
        : FBook(book), FStyles(styles), FFormats(styles.Count(), nullptr), FMade(styles.Count(), false) {}

    lxw_format* For(std::uint32_t id) {
        if (id == 0 || id >= FFormats.size()) return nullptr;
        if (!FMade[id]) {
            FFormats[id] = Make(FStyles.Get(id));
            FMade[id] = true;
        }
        return FFormats[id];
    }

private:
    lxw_format* Make(const TXlStyle& s) {
        lxw_format* f = workbook_add_format(FBook);
        if (!f) return nullptr;
        if (s.NumberFormat != u"General") format_set_num_format(f, Utf16ToUtf8(s.NumberFormat).c_str());
        if (s.FontName != u"Calibri") format_set_font_name(f, Utf16ToUtf8(s.FontName).c_str());
        if (s.FontSize != 11) format_set_font_size(f, s.FontSize);
        if (s.FontColor != kBlack) format_set_font_color(f, LxwColor(s.FontColor));
        if (s.Bold) format_set_bold(f);
        if (s.Italic) format_set_italic(f);
        if (s.Strike) format_set_font_strikeout(f);
        if (s.Underline != TXlUnderline::None)
            format_set_underline(f, static_cast<std::uint8_t>(s.Underline));
        if (s.HasFill) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, LxwColor(s.FillColor));
        }
        if (s.HAlign != TXlHAlign::General) format_set_align(f, LxwHAlign(s.HAlign));
        if (s.VAlign != TXlVAlign::Bottom) format_set_align(f, LxwVAlign(s.VAlign));
        if (s.Wrap) format_set_text_wrap(f);
        if (s.Shrink) format_set_shrink(f);
        using SetStyle = void (*)(lxw_format*, std::uint8_t);
        using SetColor = void (*)(lxw_format*, lxw_color_t);
        static constexpr SetStyle kStyle[4] = {format_set_left, format_set_top, format_set_right,
                                               format_set_bottom};
        static constexpr SetColor kColor[4] = {format_set_left_color, format_set_top_color,
                                               format_set_right_color, format_set_bottom_color};
        for (int side = 0; side < 4; ++side) {
            const TXlBorder& b = s.Borders[side];
            if (b.Style == TXlBorderStyle::None) continue;
            kStyle[side](f, LxwBorder(b.Style));
            if (b.Color != kBlack) kColor[side](f, LxwColor(b.Color));
        }
        return f;
    }

    lxw_workbook* FBook;
    const TXlStyleTable& FStyles;
    std::vector<lxw_format*> FFormats;
    std::vector<bool> FMade;
};

// libxlsxwriter writes the 1900 date system only: a 1904 workbook's dates
// (numbers shown through a date format) move by the 1,462 days between the
// two systems so that they stay the same dates.
constexpr double kDays1904 = 1462;

// Whether libxlsxwriter may stream the book: in its constant-memory mode
// each sheet is written row by row and a row is final once a later one is
// begun, so a merge reaching into later rows (whose covered cells it writes
// at once) cannot be laid down.  Nor can pictures: their anchors are worked
// out when the book is closed, from the heights of the rows they lie on,
// and a streamed row's height is gone by then (every row would count as
// the default 20 pixels, and a picture on taller rows would land rows too
// low and stretch over several).  Streaming keeps no cell in the writer's
// memory and writes texts in place, which saves about a third of its time.
bool Streamable(const TXlWorkbook& book) {
    for (int i = 0; i < book.SheetCount(); ++i) {
        const TXlSheet& sheet = book.Sheet(i);
        if (!sheet.Pictures.empty()) return false;
        for (const TXlRange& m : sheet.Merges())
            if (m.Row2 != m.Row1) return false;
    }
    return true;
}

// The sheet row by row: its height, the merges that begin in it (with no
// format, so the covered cells keep their own), then its cells, which
// overwrite what a merge wrote into its first cell.  The order suits both
// of the writer's modes.
void WriteSheet(TWriteSession& session, TFormats& formats, const TXlSheet& sheet, bool active,
                const TXlWorkbook& book) {
    lxw_worksheet* ws = workbook_add_worksheet(session.Book(), Utf16ToUtf8(sheet.Name).c_str());
    if (!ws) session.Fail("a sheet could not be added");
    if (active) worksheet_activate(ws);

    for (const auto& [first, span] : sheet.Columns) {
        lxw_row_col_options opt{};
        opt.hidden = span.Column.Hidden ? 1 : 0;
        session.Check(worksheet_set_column_opt(ws, static_cast<lxw_col_t>(first - 1),
                                               static_cast<lxw_col_t>(span.Last - 1), span.Column.Width,
                                               nullptr, &opt));
    }
    std::vector<TXlRange> merges = sheet.Merges();
    std::sort(merges.begin(), merges.end(),
              [](const TXlRange& a, const TXlRange& b) { return a.Row1 < b.Row1; });
    auto merge = merges.begin();
    auto size = sheet.Rows.begin();
    const auto cells = sheet.Cells();
    auto cell = cells.begin();
    std::string text;
    for (;;) {
        // The next row that has a height, a merge or a cell.
        int row = std::numeric_limits<int>::max();
        if (merge != merges.end()) row = std::min(row, merge->Row1);
        if (size != sheet.Rows.end()) row = std::min(row, size->first);
        if (cell != cells.end()) row = std::min(row, TXlSheet::KeyRow((*cell).first));
        if (row == std::numeric_limits<int>::max()) break;
        const auto lxwRow = static_cast<lxw_row_t>(row - 1);
        if (size != sheet.Rows.end() && size->first == row) {
            lxw_row_col_options opt{};
            opt.hidden = size->second.Hidden ? 1 : 0;
            session.Check(worksheet_set_row_opt(ws, lxwRow, size->second.Height, nullptr, &opt));
            ++size;
        }
        for (; merge != merges.end() && merge->Row1 == row; ++merge)
            session.Check(worksheet_merge_range(ws, lxwRow, static_cast<lxw_col_t>(merge->Col1 - 1),
                                                static_cast<lxw_row_t>(merge->Row2 - 1),
                                                static_cast<lxw_col_t>(merge->Col2 - 1), "", nullptr));
        for (; cell != cells.end() && TXlSheet::KeyRow((*cell).first) == row; ++cell) {
            const auto [key, c] = *cell;
            const auto col = static_cast<lxw_col_t>(TXlSheet::KeyCol(key) - 1);
            lxw_format* format = formats.For(c.StyleId);
            lxw_error e = LXW_NO_ERROR;
            if (!c.Formula.empty()) {
                text = Utf16ToUtf8(c.Formula);
                // An empty result: no cached value, the reader recalculates.
                e = worksheet_write_formula_str(ws, lxwRow, col, text.c_str(), format, "");
            } else {
                switch (c.Kind) {
                    case TXlValueKind::Number: {
                        double number = c.Number;
                        if (book.Date1904 && IsDateFormat(book.Styles.Get(c.StyleId).NumberFormat))
                            number += kDays1904;
                        e = worksheet_write_number(ws, lxwRow, col, number, format);
                        break;
                    }
                    case TXlValueKind::Boolean:
                        e = worksheet_write_boolean(ws, lxwRow, col, c.Number != 0 ? 1 : 0, format);
                        break;
                    case TXlValueKind::Text:
                    case TXlValueKind::Error:
                        if (c.Text.empty()) {
                            if (format) e = worksheet_write_blank(ws, lxwRow, col, format);
                        } else {
                            text = FileText(c.Text);
                            e = worksheet_write_string(ws, lxwRow, col, text.c_str(), format);
                        }
                        break;
                    case TXlValueKind::Empty:
                        if (format) e = worksheet_write_blank(ws, lxwRow, col, format);
                        break;
                }
            }
            session.Check(e);
            if (c.HasComment && !c.Comment.empty()) {
                lxw_comment_options opt{};
                opt.visible = c.CommentVisible ? LXW_COMMENT_DISPLAY_VISIBLE : LXW_COMMENT_DISPLAY_HIDDEN;
                text = FileText(c.Comment);
                session.Check(worksheet_write_comment_opt(ws, lxwRow, col, text.c_str(), &opt));
            }
        }
    }
    for (const TXlPicture& p : sheet.Pictures) {
        lxw_image_options opt{};
        opt.x_offset = p.OffsetX;
        opt.y_offset = p.OffsetY;
        session.Check(worksheet_insert_image_buffer_opt(ws, static_cast<lxw_row_t>(p.Row - 1),
                                                        static_cast<lxw_col_t>(p.Col - 1), p.Data.data(),
                                                        p.Data.size(), &opt));
    }
}

}  // namespace

void SaveWorkbookXlsx(const TXlWorkbook& book, const WideString& fileName) {
    TWriteSession session(fileName, Streamable(book));
    TFormats formats(session.Book(), book.Styles);
    for (int i = 0; i < book.SheetCount(); ++i)
        WriteSheet(session, formats, book.Sheet(i), i == book.ActiveSheet, book);
    session.Finish();
}

}  // namespace kiv::office
