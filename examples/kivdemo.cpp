// The package's demonstration program.  It writes what it draws into the
// folder named on the command line (default: the current folder).
#include <cstdio>
#include <string>

#include "platform/core/Streams.h"
#include "platform/core/Strings.h"

int main(int argc, char** argv) {
    std::string outDir = argc > 1 ? argv[1] : ".";
    kiv::TMemoryStream s;
    kiv::WideString hello = u"Kivlib 发票 demo";
    s.WriteBuffer(hello.data(), static_cast<kiv::Int64>(hello.size() * 2));
    kiv::WideString file = kiv::Utf8ToUtf16(outDir + "/hello.txt");
    kiv::TFileStream f(file, kiv::fmCreate);
    std::string utf8 = kiv::Utf16ToUtf8(hello) + "\n";
    f.WriteBuffer(utf8.data(), static_cast<kiv::Int64>(utf8.size()));
    std::printf("kivdemo: wrote %s/hello.txt\n", outDir.c_str());
    return 0;
}
