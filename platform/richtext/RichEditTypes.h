// The records, masks and flags of the rich-edit messages, in the platform's
// published layouts, shared by the engine (platform/richtext), its window
// class and every caller that sends those messages:
//   character format   CHARFORMAT2 (84 bytes) with its CFM_ masks and CFE_ effects
//   paragraph format   PARAFORMAT2 (188 bytes) with its PFM_ masks and values
//   ranges and search  CHARRANGE, TEXTRANGE, FINDTEXTEX, word-break codes
//   streaming          EDITSTREAM and the SF_ / SFF_ flags
//   rendering          FORMATRANGE (twips rectangles on any canvas)
//   notifications      EN_ codes, ENM_ event-mask bits and their records
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/Types.h"
#include "platform/windows/FindDialogs.h"
#include "platform/windows/Messages.h"
#include "platform/windows/WinTypes.h"

namespace kiv {

// ---- Character format ----

// The ANSI form: the face name is bytes in the ANSI code page (GBK).
struct CHARFORMAT2 {
    std::uint32_t cbSize = sizeof(CHARFORMAT2);
    std::uint32_t dwMask = 0;
    std::uint32_t dwEffects = 0;
    std::int32_t yHeight = 0;  // twips
    std::int32_t yOffset = 0;  // twips, positive raises
    std::uint32_t crTextColor = 0;
    std::uint8_t bCharSet = 0;
    std::uint8_t bPitchAndFamily = 0;
    char szFaceName[32] = {};
    std::uint16_t wWeight = 0;
    std::int16_t sSpacing = 0;
    std::uint32_t crBackColor = 0;
    std::uint32_t lcid = 0;
    // The engine keeps a linked run's address here: its number in the
    // document's table of link addresses (0: none, the shown text is the address).
    std::uint32_t dwReserved = 0;
    std::int16_t sStyle = 0;
    std::uint16_t wKerning = 0;
    std::uint8_t bUnderlineType = 0;
    std::uint8_t bAnimation = 0;
    std::uint8_t bRevAuthor = 0;
    std::uint8_t bReserved1 = 0;
};
static_assert(sizeof(CHARFORMAT2) == 84);
static_assert(offsetof(CHARFORMAT2, szFaceName) == 26);
static_assert(offsetof(CHARFORMAT2, wWeight) == 58);
static_assert(offsetof(CHARFORMAT2, crBackColor) == 64);
static_assert(offsetof(CHARFORMAT2, bUnderlineType) == 80);
static_assert(offsetof(CHARFORMAT2, bRevAuthor) == 82);
// The size member of the first format record, without the members from wWeight on.
constexpr std::uint32_t CHARFORMAT_SIZE = 60;

constexpr std::uint32_t CFM_BOLD = 0x00000001;
constexpr std::uint32_t CFM_ITALIC = 0x00000002;
constexpr std::uint32_t CFM_UNDERLINE = 0x00000004;
constexpr std::uint32_t CFM_STRIKEOUT = 0x00000008;
constexpr std::uint32_t CFM_PROTECTED = 0x00000010;
constexpr std::uint32_t CFM_LINK = 0x00000020;
constexpr std::uint32_t CFM_HIDDEN = 0x00000100;
constexpr std::uint32_t CFM_DISABLED = 0x00002000;
constexpr std::uint32_t CFM_REVAUTHOR = 0x00008000;
constexpr std::uint32_t CFM_SUBSCRIPT = 0x00010000;
constexpr std::uint32_t CFM_SUPERSCRIPT = 0x00020000;
constexpr std::uint32_t CFM_WEIGHT = 0x00400000;
constexpr std::uint32_t CFM_UNDERLINETYPE = 0x00800000;
constexpr std::uint32_t CFM_BACKCOLOR = 0x04000000;
constexpr std::uint32_t CFM_CHARSET = 0x08000000;
constexpr std::uint32_t CFM_OFFSET = 0x10000000;
constexpr std::uint32_t CFM_FACE = 0x20000000;
constexpr std::uint32_t CFM_COLOR = 0x40000000;
constexpr std::uint32_t CFM_SIZE = 0x80000000;
// Every member the engine keeps.
constexpr std::uint32_t CFM_ALL2 = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED |
                                   CFM_LINK | CFM_HIDDEN | CFM_DISABLED | CFM_REVAUTHOR | CFM_SUBSCRIPT |
                                   CFM_SUPERSCRIPT | CFM_WEIGHT | CFM_UNDERLINETYPE | CFM_BACKCOLOR |
                                   CFM_CHARSET | CFM_OFFSET | CFM_FACE | CFM_COLOR | CFM_SIZE;

constexpr std::uint32_t CFE_BOLD = 0x00000001;
constexpr std::uint32_t CFE_ITALIC = 0x00000002;
constexpr std::uint32_t CFE_UNDERLINE = 0x00000004;
constexpr std::uint32_t CFE_STRIKEOUT = 0x00000008;
constexpr std::uint32_t CFE_PROTECTED = 0x00000010;
constexpr std::uint32_t CFE_LINK = 0x00000020;
constexpr std::uint32_t CFE_HIDDEN = 0x00000100;
constexpr std::uint32_t CFE_DISABLED = 0x00002000;
constexpr std::uint32_t CFE_SUBSCRIPT = 0x00010000;
constexpr std::uint32_t CFE_SUPERSCRIPT = 0x00020000;
constexpr std::uint32_t CFE_AUTOBACKCOLOR = 0x04000000;
constexpr std::uint32_t CFE_AUTOCOLOR = 0x40000000;

constexpr std::uint8_t CFU_UNDERLINENONE = 0;
constexpr std::uint8_t CFU_UNDERLINE = 1;
constexpr std::uint8_t CFU_UNDERLINEWORD = 2;
constexpr std::uint8_t CFU_UNDERLINEDOUBLE = 3;
constexpr std::uint8_t CFU_UNDERLINEDOTTED = 4;
constexpr std::uint8_t CFU_UNDERLINEWAVE = 8;

// wParam of EM_GETCHARFORMAT / EM_SETCHARFORMAT.
constexpr WPARAM SCF_DEFAULT = 0;
constexpr WPARAM SCF_SELECTION = 1;
constexpr WPARAM SCF_WORD = 2;
constexpr WPARAM SCF_ALL = 4;

// ---- Paragraph format ----

struct PARAFORMAT2 {
    std::uint32_t cbSize = sizeof(PARAFORMAT2);
    std::uint32_t dwMask = 0;
    std::uint16_t wNumbering = 0;
    std::uint16_t wEffects = 0;
    std::int32_t dxStartIndent = 0;
    std::int32_t dxRightIndent = 0;
    std::int32_t dxOffset = 0;
    std::uint16_t wAlignment = 0;
    std::int16_t cTabCount = 0;
    std::int32_t rgxTabs[32] = {};
    std::int32_t dySpaceBefore = 0;
    std::int32_t dySpaceAfter = 0;
    std::int32_t dyLineSpacing = 0;
    std::int16_t sStyle = 0;
    std::uint8_t bLineSpacingRule = 0;
    std::uint8_t bOutlineLevel = 0;
    std::uint16_t wShadingWeight = 0;
    std::uint16_t wShadingStyle = 0;
    std::uint16_t wNumberingStart = 0;
    std::uint16_t wNumberingStyle = 0;
    std::uint16_t wNumberingTab = 0;
    std::uint16_t wBorderSpace = 0;
    std::uint16_t wBorderWidth = 0;
    std::uint16_t wBorders = 0;
};
static_assert(sizeof(PARAFORMAT2) == 188);
static_assert(offsetof(PARAFORMAT2, rgxTabs) == 28);
static_assert(offsetof(PARAFORMAT2, dySpaceBefore) == 156);
// The size member of the first paragraph record (up to the tab stops).
constexpr std::uint32_t PARAFORMAT_SIZE = 156;

constexpr std::uint32_t PFM_STARTINDENT = 0x00000001;
constexpr std::uint32_t PFM_RIGHTINDENT = 0x00000002;
constexpr std::uint32_t PFM_OFFSET = 0x00000004;
constexpr std::uint32_t PFM_ALIGNMENT = 0x00000008;
constexpr std::uint32_t PFM_TABSTOPS = 0x00000010;
constexpr std::uint32_t PFM_NUMBERING = 0x00000020;
constexpr std::uint32_t PFM_SPACEBEFORE = 0x00000040;
constexpr std::uint32_t PFM_SPACEAFTER = 0x00000080;
constexpr std::uint32_t PFM_LINESPACING = 0x00000100;
constexpr std::uint32_t PFM_STYLE = 0x00000400;
constexpr std::uint32_t PFM_NUMBERINGSTART = 0x00008000;
constexpr std::uint32_t PFM_NUMBERINGSTYLE = 0x00002000;
constexpr std::uint32_t PFM_NUMBERINGTAB = 0x00004000;
constexpr std::uint32_t PFM_RTLPARA = 0x00010000;
constexpr std::uint32_t PFM_TABLE = 0xC0000000;
// Every member the engine keeps.
constexpr std::uint32_t PFM_ALL2 = PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET | PFM_ALIGNMENT |
                                   PFM_TABSTOPS | PFM_NUMBERING | PFM_SPACEBEFORE | PFM_SPACEAFTER |
                                   PFM_LINESPACING | PFM_STYLE | PFM_NUMBERINGSTART | PFM_NUMBERINGSTYLE |
                                   PFM_NUMBERINGTAB | PFM_RTLPARA | PFM_TABLE;

constexpr std::uint16_t PFA_LEFT = 1;
constexpr std::uint16_t PFA_RIGHT = 2;
constexpr std::uint16_t PFA_CENTER = 3;
constexpr std::uint16_t PFA_JUSTIFY = 4;

constexpr std::uint16_t PFN_BULLET = 1;
constexpr std::uint16_t PFN_ARABIC = 2;
constexpr std::uint16_t PFN_LCLETTER = 3;
constexpr std::uint16_t PFN_UCLETTER = 4;
constexpr std::uint16_t PFN_LCROMAN = 5;
constexpr std::uint16_t PFN_UCROMAN = 6;

// wNumberingStyle: 1) (1) 1. 1
constexpr std::uint16_t PFNS_PAREN = 0x000;
constexpr std::uint16_t PFNS_PARENS = 0x100;
constexpr std::uint16_t PFNS_PERIOD = 0x200;
constexpr std::uint16_t PFNS_PLAIN = 0x300;

constexpr std::uint16_t PFE_RTLPARA = 0x0001;
constexpr std::uint16_t PFE_TABLECELL = 0x4000;
constexpr std::uint16_t PFE_TABLECELLEND = 0x8000;
constexpr std::uint16_t PFE_TABLEROW = 0xC000;

// bLineSpacingRule
constexpr std::uint8_t LS_SINGLE = 0;
constexpr std::uint8_t LS_ONEANDHALF = 1;
constexpr std::uint8_t LS_DOUBLE = 2;
constexpr std::uint8_t LS_ATLEAST = 3;
constexpr std::uint8_t LS_EXACTLY = 4;
constexpr std::uint8_t LS_MULTIPLE = 5;  // dyLineSpacing / 20 lines

// ---- Ranges and search ----

struct CHARRANGE {
    LONG cpMin = 0;
    LONG cpMax = 0;
};

// The A form: the text is bytes in the ANSI code page; the W forms carry UTF-16.
struct TEXTRANGEW {
    CHARRANGE chrg;
    char16_t* lpstrText = nullptr;
};

struct FINDTEXTEXW {
    CHARRANGE chrg;
    const char16_t* lpstrText = nullptr;
    CHARRANGE chrgText;
};

// FR_DOWN, FR_WHOLEWORD and FR_MATCHCASE are the find dialog's flags
// (platform/windows/FindDialogs.h).
constexpr WPARAM FT_DOWN = FR_DOWN;
constexpr WPARAM FT_WHOLEWORD = FR_WHOLEWORD;
constexpr WPARAM FT_MATCHCASE = FR_MATCHCASE;

constexpr WPARAM WB_LEFT = 0;
constexpr WPARAM WB_RIGHT = 1;
constexpr WPARAM WB_ISDELIMITER = 2;
constexpr WPARAM WB_CLASSIFY = 3;
constexpr WPARAM WB_MOVEWORDLEFT = 4;
constexpr WPARAM WB_MOVEWORDRIGHT = 5;
constexpr WPARAM WB_LEFTBREAK = 6;
constexpr WPARAM WB_RIGHTBREAK = 7;

// ---- Streaming ----

// Called for each chunk: reading fills at most cb bytes and sets *pcb to
// the count (0 at the end); writing takes cb bytes and sets *pcb to the
// count taken.  A non-zero result stops the transfer and lands in dwError.
using EDITSTREAMCALLBACK = DWORD (*)(ULONG_PTR dwCookie, std::uint8_t* pbBuff, LONG cb, LONG* pcb);

struct EDITSTREAM {
    ULONG_PTR dwCookie = 0;
    DWORD dwError = 0;
    EDITSTREAMCALLBACK pfnCallback = nullptr;
};

constexpr WPARAM SF_TEXT = 0x0001;
constexpr WPARAM SF_RTF = 0x0002;
constexpr WPARAM SF_RTFNOOBJS = 0x0003;
constexpr WPARAM SF_TEXTIZED = 0x0004;
constexpr WPARAM SF_UNICODE = 0x0010;
constexpr WPARAM SFF_PLAINRTF = 0x4000;
constexpr WPARAM SFF_SELECTION = 0x8000;

// ---- Rendering ----

// rc and rcPage in twips on hdc's device; chrg the range to render (cpMax -1: to the end).
struct FORMATRANGE {
    HDC hdc = nullptr;
    HDC hdcTarget = nullptr;
    TRect rc{};
    TRect rcPage{};
    CHARRANGE chrg;
};

// ---- Selection types ----

constexpr LRESULT SEL_EMPTY = 0;
constexpr LRESULT SEL_TEXT = 1;
constexpr LRESULT SEL_OBJECT = 2;
constexpr LRESULT SEL_MULTICHAR = 4;
constexpr LRESULT SEL_MULTIOBJECT = 8;

// ---- Options, modes, languages ----

constexpr WPARAM ECOOP_SET = 1;
constexpr WPARAM ECOOP_OR = 2;
constexpr WPARAM ECOOP_AND = 3;
constexpr WPARAM ECOOP_XOR = 4;
constexpr LPARAM ECO_AUTOWORDSELECTION = 0x00000001;
constexpr LPARAM ECO_READONLY = 0x00000800;
constexpr LPARAM ECO_SELECTIONBAR = 0x01000000;

constexpr WPARAM TM_PLAINTEXT = 1;
constexpr WPARAM TM_RICHTEXT = 2;
constexpr WPARAM TM_SINGLELEVELUNDO = 4;
constexpr WPARAM TM_MULTILEVELUNDO = 8;

constexpr LRESULT UID_UNKNOWN = 0;
constexpr LRESULT UID_TYPING = 1;
constexpr LRESULT UID_DELETE = 2;
constexpr LRESULT UID_DRAGDROP = 3;
constexpr LRESULT UID_CUT = 4;
constexpr LRESULT UID_PASTE = 5;

constexpr DWORD ES_SELECTIONBAR = 0x01000000;
constexpr DWORD ES_DISABLENOSCROLL = 0x00002000;
constexpr DWORD ES_SAVESEL = 0x00008000;

// ---- Notifications ----

constexpr UINT EN_MSGFILTER = 0x0700;
constexpr UINT EN_REQUESTRESIZE = 0x0701;
constexpr UINT EN_SELCHANGE = 0x0702;
constexpr UINT EN_PROTECTED = 0x0704;
constexpr UINT EN_SAVECLIPBOARD = 0x0708;
constexpr UINT EN_LINK = 0x070B;

constexpr DWORD ENM_CHANGE = 0x00000001;
constexpr DWORD ENM_UPDATE = 0x00000002;
constexpr DWORD ENM_SCROLL = 0x00000004;
constexpr DWORD ENM_REQUESTRESIZE = 0x00040000;
constexpr DWORD ENM_SELCHANGE = 0x00080000;
constexpr DWORD ENM_PROTECTED = 0x00200000;
constexpr DWORD ENM_LINK = 0x04000000;

// The records WM_NOTIFY carries for them.
struct SELCHANGE {
    NMHDR nmhdr;
    CHARRANGE chrg;
    Word seltyp = 0;
};
struct ENPROTECTED {
    NMHDR nmhdr;
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    CHARRANGE chrg;
};
struct ENLINK {
    NMHDR nmhdr;
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    CHARRANGE chrg;
};
struct REQRESIZE {
    NMHDR nmhdr;
    TRect rc{};
};
struct ENSAVECLIPBOARD {
    NMHDR nmhdr;
    LONG cObjectCount = 0;
    LONG cch = 0;
};

}  // namespace kiv
