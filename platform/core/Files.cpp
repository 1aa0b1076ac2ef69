// File and path helpers, the temporary folder and GUIDs; see Files.h.
#include "platform/core/Files.h"

#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/Strings.h"

namespace kiv {

namespace {

std::string toPath(const WideString& name) { return Utf16ToUtf8(name); }

// Index just past the last delimiter (0 when there is none).
size_t nameStart(std::u16string_view fileName) {
    size_t slash = fileName.rfind(PathDelim);
    return slash == std::u16string_view::npos ? 0 : slash + 1;
}

// Index of the extension's dot, or npos.
size_t extDot(std::u16string_view fileName) {
    size_t dot = fileName.rfind(u'.');
    if (dot == std::u16string_view::npos || dot < nameStart(fileName)) return std::u16string_view::npos;
    return dot;
}

}  // namespace

// ---- The file system ----

bool FileExists(const WideString& FileName) {
    struct stat st {};
    return !FileName.empty() && ::stat(toPath(FileName).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const WideString& Directory) {
    struct stat st {};
    return !Directory.empty() && ::stat(toPath(Directory).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DeleteFile(const WideString& FileName) {
    return !FileName.empty() && ::unlink(toPath(FileName).c_str()) == 0;
}

bool RenameFile(const WideString& OldName, const WideString& NewName) {
    return !OldName.empty() && !NewName.empty() &&
           std::rename(toPath(OldName).c_str(), toPath(NewName).c_str()) == 0;
}

bool ForceDirectories(const WideString& Dir) {
    if (Dir.empty()) return false;
    WideString path = ExcludeTrailingPathDelimiter(ExpandFileName(Dir));
    if (DirectoryExists(path) || path.empty()) return true;
    WideString parent = ExtractFileDir(path);
    if (parent != path && !ForceDirectories(parent)) return false;
    return ::mkdir(toPath(path).c_str(), 0777) == 0 || (errno == EEXIST && DirectoryExists(path));
}

WideString GetTempDir() {
    const char* dir = std::getenv("TMPDIR");
    WideString result = dir && *dir ? Utf8ToUtf16(dir) : WideString(u"/tmp");
    return IncludeTrailingPathDelimiter(result);
}

// ---- Path parts ----

WideString ExtractFileExt(std::u16string_view FileName) {
    size_t dot = extDot(FileName);
    return dot == std::u16string_view::npos ? WideString() : WideString(FileName.substr(dot));
}

WideString ExtractFileName(std::u16string_view FileName) {
    return WideString(FileName.substr(nameStart(FileName)));
}

WideString ExtractFilePath(std::u16string_view FileName) {
    return WideString(FileName.substr(0, nameStart(FileName)));
}

WideString ExtractFileDir(std::u16string_view FileName) {
    size_t start = nameStart(FileName);
    if (start == 0) return WideString();
    if (start == 1) return WideString(1, PathDelim);  // the root keeps its delimiter
    return WideString(FileName.substr(0, start - 1));
}

WideString ChangeFileExt(std::u16string_view FileName, std::u16string_view Extension) {
    size_t dot = extDot(FileName);
    WideString result(FileName.substr(0, dot == std::u16string_view::npos ? FileName.size() : dot));
    result += Extension;
    return result;
}

WideString IncludeTrailingPathDelimiter(std::u16string_view S) {
    WideString result(S);
    if (result.empty() || result.back() != PathDelim) result += PathDelim;
    return result;
}

WideString ExcludeTrailingPathDelimiter(std::u16string_view S) {
    WideString result(S);
    while (result.size() > 1 && result.back() == PathDelim) result.pop_back();
    return result;
}

WideString ExpandFileName(std::u16string_view FileName) {
    WideString full;
    if (!FileName.empty() && FileName[0] == PathDelim) {
        full = WideString(FileName);
    } else {
        std::vector<char> cwd(4096);
        while (!::getcwd(cwd.data(), cwd.size())) {
            if (errno != ERANGE || cwd.size() > (1u << 20)) return WideString(FileName);
            cwd.resize(cwd.size() * 2);
        }
        full = IncludeTrailingPathDelimiter(Utf8ToUtf16(cwd.data())) + WideString(FileName);
    }
    // Resolve the steps one by one.
    std::vector<std::u16string_view> parts;
    std::u16string_view rest(full);
    while (!rest.empty()) {
        size_t slash = rest.find(PathDelim);
        std::u16string_view part = rest.substr(0, slash);
        rest = slash == std::u16string_view::npos ? std::u16string_view() : rest.substr(slash + 1);
        if (part.empty() || part == u".") continue;
        if (part == u"..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    WideString result;
    for (auto part : parts) {
        result += PathDelim;
        result += part;
    }
    // A name that ended in a delimiter (a folder) keeps it.
    bool trailing =
        !full.empty() && (full.back() == PathDelim || full.ends_with(u"/.") || full.ends_with(u"/.."));
    if (result.empty() || trailing) result += PathDelim;
    return result;
}

// ---- GUIDs ----

int CreateGUID(TGUID& Guid) {
    std::uint8_t bytes[16];
    size_t got = 0;
    while (got < sizeof bytes) {
        ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw EOSError(u"System error: no random bytes for a GUID. " + Utf8ToUtf16(std::strerror(errno)));
        }
        got += static_cast<size_t>(n);
    }
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    Guid.D1 = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
              (std::uint32_t{bytes[2]} << 8) | bytes[3];
    Guid.D2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
    Guid.D3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
    std::memcpy(Guid.D4, bytes + 8, 8);
    return 0;
}

WideString GUIDToString(const TGUID& Guid) {
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", Guid.D1, Guid.D2,
                  Guid.D3, Guid.D4[0], Guid.D4[1], Guid.D4[2], Guid.D4[3], Guid.D4[4], Guid.D4[5], Guid.D4[6],
                  Guid.D4[7]);
    return Utf8ToUtf16(text);
}

}  // namespace kiv
