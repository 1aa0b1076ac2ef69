// The pieces every record reader and writer of the package shares: the text
// record and the font record that sit inside cell, column and print-setting
// records, the version of the grid stream being read, memory streams to and
// from the clipboard under a private format, the clipboard's text, and
// temporary file names.
//
// Text record: int32 byte length L (twice the UTF-16 code units), then the
// UTF-16LE code units.  Before stream version 9 the same length counts GBK
// bytes.  Font record (17 + N bytes): int32 N, N bytes of the face name in
// GBK, int32 size in points, charset byte, int32 colour, then one byte each
// for bold, italic, underline and strike-out.  All little-endian.
//
// Readers check every length against what the stream still holds before
// they allocate: a negative length, one beyond the end of the stream, or an
// odd length in a UTF-16 text raises EReadError with the invalid-data-format
// message.  A stream that ends inside a record raises the stream's read error.
#pragma once

#include "platform/core/Clipboard.h"
#include "platform/core/Streams.h"
#include "platform/core/Types.h"

namespace kiv {

class TFont;

// The version of the grid stream being read, 14 (the current version) at
// rest.  The grid stream reader sets it while it reads and restores it after;
// the cell and column record readers read old texts while it is below 9.
extern int StreamVersion;

void SaveTextToStream(TStream& Stream, const WideString& Text);
WideString LoadTextFromStream(TStream& Stream);
// The GBK form when Version is below 9, else the UTF-16 record.
WideString LoadTextFromStream2(TStream& Stream, int Version);

void SaveFontToStream(const TFont& Font, TStream& Stream);
// The whole record is read before the font changes, so a failed read leaves
// the font as it was.  A name length of 0 keeps the font's name.  A size
// beyond 16384 points either way raises the invalid-data-format error.
void LoadFontFromStream(TFont& Font, TStream& Stream);

// Puts the whole stream on the clipboard under Format (other formats stay).
void CopyToClipbrd(TMemoryStream& Stream, UINT Format);
// Writes the clipboard's data of Format, when there is any, into the stream
// at its position.
void LoadFromClipBoard(TMemoryStream& Stream, UINT Format);
// The clipboard's Unicode text, else its GBK text; empty when it holds neither.
WideString GetClipboardText();

// The temporary folder, a new GUID with braces, and Extension (which carries
// its own dot).  Prefix is not used.  Nothing is created.
WideString GetTempFile(const WideString& Prefix, const WideString& Extension);
// GetTempFile with ".tmp", for grid streams in transit.
WideString GetTempStreamFile();

}  // namespace kiv
