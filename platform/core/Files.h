// File and path helpers with the framework's names, on POSIX paths ('/' is
// the only delimiter), the one routine every save writes a whole file
// through, the temporary folder, and GUIDs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/core/Types.h"

namespace kiv {

constexpr WideChar PathDelim = u'/';

// ---- The file system ----

bool FileExists(const WideString& FileName);  // a file that is not a directory
bool DirectoryExists(const WideString& Directory);
bool DeleteFile(const WideString& FileName);  // false when it could not be removed
bool RenameFile(const WideString& OldName, const WideString& NewName);
// Creates the directory and its missing parents; false when that fails or Dir is empty.
bool ForceDirectories(const WideString& Dir);
// Replaces the file's contents with Count bytes at Data by replace-by-rename:
// the bytes go to a temporary file beside it, are flushed to disk, and that
// file is renamed over FileName only when it is complete.  On any failure the
// temporary file is removed, FileName stays as it was, and EFCreateError
// "Cannot create file \"<name>\". <reason>" is raised.  An existing file keeps
// its permissions; one that may not be written is refused; a symbolic link is
// followed (the file it names is replaced, the link stays).  A target that is
// not a regular file (a device, a FIFO) is written in place, as it cannot be
// replaced.
void WriteFileAtomically(const WideString& FileName, const void* Data, size_t Count);
// The temporary folder: $TMPDIR when set and not empty, else /tmp; always ends in '/'.
WideString GetTempDir();

// ---- Path parts ----

// "/a/b.txt" -> ".txt"; "" without a dot in the name part.
WideString ExtractFileExt(std::u16string_view FileName);
// "/a/b.txt" -> "b.txt"
WideString ExtractFileName(std::u16string_view FileName);
// "/a/b.txt" -> "/a/" (with the trailing delimiter)
WideString ExtractFilePath(std::u16string_view FileName);
// "/a/b.txt" -> "/a" (without it, except for the root "/")
WideString ExtractFileDir(std::u16string_view FileName);
// Replaces (or adds, or with "" removes) the extension; Extension carries its dot.
WideString ChangeFileExt(std::u16string_view FileName, std::u16string_view Extension);
WideString IncludeTrailingPathDelimiter(std::u16string_view S);
WideString ExcludeTrailingPathDelimiter(std::u16string_view S);
// An absolute path: relative names join the current directory; "." and ".."
// steps and repeated delimiters are resolved by text (links are not followed).
WideString ExpandFileName(std::u16string_view FileName);

// ---- GUIDs ----

struct TGUID {
    std::uint32_t D1 = 0;
    std::uint16_t D2 = 0;
    std::uint16_t D3 = 0;
    std::uint8_t D4[8] = {};
    friend bool operator==(const TGUID&, const TGUID&) = default;
};

// A random (version 4) GUID from the system's random source; answers 0 (S_OK).
// Raises EOSError when the system gives no random bytes.
int CreateGUID(TGUID& Guid);
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper-case hexadecimal.
WideString GUIDToString(const TGUID& Guid);

}  // namespace kiv
