// File and path helpers, whole-file replacement, the temporary folder and
// GUIDs; see Files.h.
#include "platform/core/Files.h"

#include <fcntl.h>
#include <limits.h>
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

// Every path reaches the system calls as UTF-8.
std::string toPath(const WideString& name) { return Utf16ToUtf8(name); }

// Index just past the last delimiter (0 when there is none).
size_t nameStart(std::u16string_view fileName) {
    // For "/a/b.txt" the last delimiter is at index 2, so the name starts at 3; a bare "b.txt"
    // starts at 0.
    size_t slash = fileName.rfind(PathDelim);
    return slash == std::u16string_view::npos ? 0 : slash + 1;
}

// Index of the extension's dot, or npos.
size_t extDot(std::u16string_view fileName) {
    size_t dot = fileName.rfind(u'.');
    // A dot before the name start belongs to a folder, so "dir.d/file" has no extension, while
    // ".profile" is all extension because its dot sits at the name start.
    if (dot == std::u16string_view::npos || dot < nameStart(fileName)) return std::u16string_view::npos;
    return dot;
}

// Writes all of the bytes to fd; false (errno set) when that fails.
bool writeAll(int fd, const void* data, size_t count) {
    const char* p = static_cast<const char*>(data);
    // write may take fewer bytes than asked, so this loops; an interrupted call is retried, and a
    // zero-byte write is reported as EIO so errno is set on every false return.
    while (count > 0) {
        ssize_t n = ::write(fd, p, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        p += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

// A name for the temporary file beside path, unique enough for O_EXCL to settle the rest.
std::string temporaryName(const std::string& path, unsigned attempt) {
    std::uint32_t random = 0;
    // Non-blocking, so a pool not yet seeded never stalls the caller; on a failed or short read
    // the fallback comes from the process id and the attempt number.
    if (::getrandom(&random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random))
        random = static_cast<std::uint32_t>(::getpid()) * 2654435761u + attempt;
    char suffix[24];
    // XOR with the attempt changes the name on each retry even when the random part repeats;
    // ".tmp" plus eight hex digits and the terminator fit in 24 bytes.
    std::snprintf(suffix, sizeof suffix, ".tmp%08x", random ^ attempt);
    std::string name = path;
    name += suffix;
    return name;
}

}  // namespace

// ---- The file system ----

bool FileExists(const WideString& FileName) {
    struct stat st {};
    // Anything stat reaches that is not a directory counts, devices and followed symlinks
    // included; an empty name is false without a system call.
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

// Regular files and new names are written to a temporary file beside the target, synced and
// renamed over it, so a reader sees the old or the new content, never a mix; existing non-regular
// files are written in place; every failure raises EFCreateError with the system's reason.
void WriteFileAtomically(const WideString& FileName, const void* Data, size_t Count) {
    int error = 0;
    // fail always throws, so code after each call to it runs only when that check passed.
    auto fail = [&FileName](int code) {
        WideString message = u"Cannot create file \"";
        message += FileName;
        message += u"\". ";
        message += Utf8ToUtf16(std::strerror(code));
        throw EFCreateError(message);
    };
    std::string path = toPath(FileName);
    if (path.empty()) fail(ENOENT);
    struct stat link {};
    // A symlink is resolved so the rename replaces its target rather than the link; if realpath
    // fails the link's own path is kept.
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        char target[PATH_MAX];
        if (::realpath(path.c_str(), target)) path = target;
    }
    struct stat old {};
    const bool exists = ::stat(path.c_str(), &old) == 0;
    if (exists) {
        if (S_ISDIR(old.st_mode)) fail(EISDIR);
        // Rename needs only a writable folder, so this keeps a read-only file from being replaced.
        if (::access(path.c_str(), W_OK) != 0) fail(errno);
        // Devices, FIFOs and the like are written in place, truncated first; the first error from
        // write or close is the one reported.
        if (!S_ISREG(old.st_mode)) {
            int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            if (fd < 0) fail(errno);
            if (!writeAll(fd, Data, Count)) error = errno;
            if (::close(fd) != 0 && error == 0) error = errno;
            if (error != 0) fail(error);
            return;
        }
    }

    std::string temp;
    int fd = -1;
    // Up to 100 names are tried; EEXIST moves on to the next name, any other error stops at once
    // and is reported.
    for (unsigned attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = temporaryName(path, attempt);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) fail(errno);
    // A replaced file keeps its permission bits, setuid, setgid and sticky included; a new file
    // gets 0666 less the umask.
    if (exists && ::fchmod(fd, old.st_mode & 07777) != 0) error = errno;
    if (error == 0 && !writeAll(fd, Data, Count)) error = errno;
    // Syncing before the rename puts the new bytes on disk before the name points at them; each
    // step runs only while error is 0, but close always runs.
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && std::rename(temp.c_str(), path.c_str()) != 0) error = errno;
    // The temporary file is removed on failure, leaving the original untouched.
    if (error != 0) {
        ::unlink(temp.c_str());
        fail(error);
    }
    // The rename itself reaches the disk with the folder (best effort: some file systems refuse).
    const size_t slash = path.rfind('/');
    // "/a/f" gives "/a", "/f" gives "/" and a bare "f" gives ".".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

bool ForceDirectories(const WideString& Dir) {
    // Parents are made first by recursion, each with 0777 less the umask; a mkdir that loses a
    // race still succeeds when the folder exists afterwards.
    if (Dir.empty()) return false;
    WideString path = ExcludeTrailingPathDelimiter(ExpandFileName(Dir));
    if (DirectoryExists(path) || path.empty()) return true;
    WideString parent = ExtractFileDir(path);
    // ExtractFileDir("/") returns "/" itself, so parent == path ends the recursion at the root.
    if (parent != path && !ForceDirectories(parent)) return false;
    return ::mkdir(toPath(path).c_str(), 0777) == 0 || (errno == EEXIST && DirectoryExists(path));
}

WideString GetTempDir() {
    // An unset or empty TMPDIR falls back to /tmp; the result always ends in a delimiter.
    const char* dir = std::getenv("TMPDIR");
    WideString result = dir && *dir ? Utf8ToUtf16(dir) : WideString(u"/tmp");
    return IncludeTrailingPathDelimiter(result);
}

// ---- Path parts ----

WideString ExtractFileExt(std::u16string_view FileName) {
    // "a/b.tar.gz" gives ".gz", dot included; no dot in the name gives an empty string.
    size_t dot = extDot(FileName);
    return dot == std::u16string_view::npos ? WideString() : WideString(FileName.substr(dot));
}

WideString ExtractFileName(std::u16string_view FileName) {
    return WideString(FileName.substr(nameStart(FileName)));
}

WideString ExtractFilePath(std::u16string_view FileName) {
    return WideString(FileName.substr(0, nameStart(FileName)));
}

// "/a/b" gives "/a", "/b" gives "/", "b" gives empty; unlike ExtractFilePath the final delimiter
// is dropped except at the root.
WideString ExtractFileDir(std::u16string_view FileName) {
    size_t start = nameStart(FileName);
    if (start == 0) return WideString();
    if (start == 1) return WideString(1, PathDelim);  // the root keeps its delimiter
    return WideString(FileName.substr(0, start - 1));
}

WideString ChangeFileExt(std::u16string_view FileName, std::u16string_view Extension) {
    size_t dot = extDot(FileName);
    // ChangeFileExt("x/n.txt", ".bak") gives "x/n.bak"; without an extension Extension is simply
    // appended, as given.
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
    // Relative names are joined to the working directory; getcwd's buffer doubles from 4096 on
    // ERANGE, and once past 1 MiB, or on any other error, the name comes back unexpanded.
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
    // Empty steps and "." are dropped and ".." removes the step before it, or nothing at the root:
    // "/a/./b//../c" becomes "/a/c".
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
    // Short reads and EINTR are retried; any other failure raises EOSError, so 0 is the only value
    // returned.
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
    // Bytes 0 to 7 go big-endian into D1, D2 and D3 and the rest into D4, so the string form lists
    // all sixteen bytes in order.
    Guid.D1 = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
              (std::uint32_t{bytes[2]} << 8) | bytes[3];
    Guid.D2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
    Guid.D3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
    std::memcpy(Guid.D4, bytes + 8, 8);
    return 0;
}

WideString GUIDToString(const TGUID& Guid) {
    char text[40];
    // Braces, 32 uppercase hex digits and four hyphens make 38 characters, which with the
    // terminator fit in 40.
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", Guid.D1, Guid.D2,
                  Guid.D3, Guid.D4[0], Guid.D4[1], Guid.D4[2], Guid.D4[3], Guid.D4[4], Guid.D4[5], Guid.D4[6],
                  Guid.D4[7]);
    return Utf8ToUtf16(text);
}

}  // namespace kiv
