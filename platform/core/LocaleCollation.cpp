// AnsiCompareText and AnsiCompareStr: texts in the order of the package's
// locale, Chinese (PRC), as ICU's collator for "zh" gives it: its default
// collation orders Han characters by pinyin.  Scripts keep the common order
// (punctuation, symbols, digits, Latin, Greek, ..., Han).
//
// AnsiCompareStr compares at tertiary strength, where case is one of the last
// differences weighed.  AnsiCompareText folds the case of both texts first and
// compares the folded texts the same way, so that it ignores case and nothing
// else (a secondary-strength collator would ignore width as well).
//
// A collator is opened once per thread, on the thread's first comparison, and
// keeps the folding buffers beside it, so a comparison allocates nothing once
// the buffers have grown.  Should ICU fail to open one, texts compare by code
// unit (case folded for AnsiCompareText) rather than not at all.
#include <unicode/ucol.h>

#include <algorithm>
#include <climits>
#include <string>

#include "platform/core/Strings.h"

namespace kiv {

namespace {

char16_t foldCase(char16_t c) { return WideLowCase(WideUpCase(c)); }

int ordinal(std::u16string_view a, std::u16string_view b) {
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

class ThreadCollator {
public:
    ThreadCollator() {
        UErrorCode status = U_ZERO_ERROR;
        UCollator* collator = ucol_open("zh", &status);
        if (U_FAILURE(status)) {
            if (collator) ucol_close(collator);
            return;
        }
        ucol_setStrength(collator, UCOL_TERTIARY);
        // The scripts in the common order, Latin before Han, as the system's
        // Chinese locale sorts them (the collator alone would put Han first);
        // Han characters keep their pinyin order among themselves.
        const int32_t rootOrder = UCOL_REORDER_CODE_NONE;
        ucol_setReorderCodes(collator, &rootOrder, 1, &status);
        if (U_FAILURE(status)) {
            ucol_close(collator);
            return;
        }
        FCollator = collator;
    }
    ~ThreadCollator() {
        if (FCollator) ucol_close(FCollator);
    }
    ThreadCollator(const ThreadCollator&) = delete;
    ThreadCollator& operator=(const ThreadCollator&) = delete;

    int Compare(std::u16string_view a, std::u16string_view b) const {
        if (!FCollator || a.size() > INT32_MAX || b.size() > INT32_MAX) return ordinal(a, b);
        // ICU refuses a null pointer even with length 0.
        const UChar* pa = a.empty() ? u"" : a.data();
        const UChar* pb = b.empty() ? u"" : b.data();
        switch (
            ucol_strcoll(FCollator, pa, static_cast<int32_t>(a.size()), pb, static_cast<int32_t>(b.size()))) {
            case UCOL_LESS:
                return -1;
            case UCOL_GREATER:
                return 1;
            default:
                return 0;
        }
    }

    std::u16string_view Fold(std::u16string& buffer, std::u16string_view s) {
        buffer.assign(s);
        std::transform(buffer.begin(), buffer.end(), buffer.begin(), foldCase);
        return buffer;
    }

    std::u16string FoldedA, FoldedB;

private:
    UCollator* FCollator = nullptr;
};

ThreadCollator& threadCollator() {
    thread_local ThreadCollator collator;
    return collator;
}

}  // namespace

int AnsiCompareText(std::u16string_view a, std::u16string_view b) {
    ThreadCollator& collator = threadCollator();
    return collator.Compare(collator.Fold(collator.FoldedA, a), collator.Fold(collator.FoldedB, b));
}

int AnsiCompareStr(std::u16string_view a, std::u16string_view b) { return threadCollator().Compare(a, b); }

}  // namespace kiv
